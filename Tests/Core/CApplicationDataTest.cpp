/*
 * Checks how application data items are looked up, cached, written and announced, with real files
 * below a temporary folder. Helpers build item files as raw bytes and read them back without a
 * store, so a test can prepare or inspect the disk independently of the code under test. The
 * fixture first fills the resource map and points the user, common and module places into that
 * folder; only then do tests create stores. Stores keep values in memory, so a test that wants to
 * see the files again uses a new store or a forced read. Bridges attached to a store record the
 * notifications that writes send.
 */
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Core/CWideTextSupport.h"
#include "Tests/Platform/CLockProbe.h"
#include "Tests/Platform/CTempFolder.h"

#include "Core/CApplicationData.h"
#include "Core/CBridge.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CRecordFile.h"
#include "Core/CResourceMap.h"
#include "Core/CSystem.h"
#include "Platform/CAppDataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zyn {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kString = CApplicationData::kTypeString;
constexpr uint32_t kList = CApplicationData::kTypeList;

// The size is passed along with the bytes, so a value may hold zero bytes or be empty.
CMemoryBlock blockOf(const std::string& bytes)
{
    CMemoryBlock block;
    block.set(bytes.data(), int32_t(bytes.size()));
    return block;
}

std::string bytesOf(const CMemoryBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
}

// The value of a "dstr" item: one stream string.
std::string stringValue(const char* text)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(buffer.writeString(CString(text)), nullptr);
    CMemoryBlock block;
    buffer.getData(block, true);
    return bytesOf(block);
}

// Builds the complete content of an item file. Tests also damage the result on purpose, by giving
// it another tag or cutting it short.
std::string recordOf(const std::string& value, uint32_t tag)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(buffer.writeCompressedData(blockOf(value), tag), nullptr);
    CMemoryBlock block;
    buffer.getData(block, true);
    return bytesOf(block);
}

void putFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the content is in the file before
    // a store reads it. Opening it this way also replaces whatever the file held before.
    std::ofstream(path, std::ios::binary) << content;
}

std::string fileContent(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so a missing item and an empty one look
    // alike here.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value stored in an item file; empty when it holds no record of the tag.
std::string recordValue(const fs::path& path, uint32_t tag)
{
    const std::string content = fileContent(path);
    CMemoryReader reader(content.data(), int32_t(content.size()));
    CMemoryBlock value;
    // The returned error belongs to the caller and is deleted unseen; deleting null on success
    // does nothing. A failure shows only through the value.
    delete reader.readCompressedData(value, tag);
    return bytesOf(value);
}

// The temporary file a write of this thread uses for the item file.
fs::path temporaryOf(const fs::path& item)
{
    return fs::path(CRecordFile::temporaryFileName(wideText(item.generic_u16string())).wchars());
}

// A store with the folder layout of the product's store and the prefix of
// the test directory's embedded local items.
class CTestStore : public CApplicationData
{
public:
    // The first path is used below both the user and the common root, the second below the folder
    // of the module, and the last is put before an item's name to find its embedded resource.
    // userItem, commonItem and moduleItem must stay in step with these paths.
    CTestStore() : CApplicationData("Vendor/Product/", "Product/", "AppDataLocal_") {}

    // Hides the base class's read, hence the qualified call inside. An empty result means that no
    // value was given, or that the value itself is empty.
    std::string read(const char* name, uint32_t type, bool force = false)
    {
        CMemoryBlock value;
        CApplicationData::read(CString(name), value, type, force);
        return bytesOf(value);
    }
    // Gives the error's message, or an empty string when the write succeeded.
    std::string write(const char* name, const std::string& value, const void* originator = nullptr, uint32_t type = kString)
    {
        return takeMessage(CApplicationData::write(CString(name), blockOf(value), originator, type));
    }

    // Whether another thread could take the store's lock right now.
    bool lockIsFree() { return isFreeForOthers(lock()); }
};

class CStoreBridge : public CBridge
{
public:
    // Detaches while this object is still whole, so no notification can arrive once its vectors
    // are gone. The store must still exist then, which is why tests declare the store before its
    // bridges.
    ~CStoreBridge() override { attach(nullptr, nullptr); }

    void notify(const CBridgeNotification* data) override
    {
        originators.push_back(data->originator);
        keys.push_back(data->channelKey);
        // Has to be sampled inside the notification: after write has returned, the lock would be
        // free in any case. Without a store set, the result stays false.
        lockWasFree = store && store->lockIsFree();
    }

    CTestStore* store = nullptr;
    std::vector<const void*> originators;
    std::vector<int64_t> keys;
    bool lockWasFree = false;
};

// The application-data roots and the module folder redirected into a fresh
// temporary folder.
class CApplicationDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
        redirect(true);
        // Only the folder part matters: the module place becomes "module" in the temporary folder.
        // The plug-in file itself is never created.
        CSystem::setModulePath(wideText(m_folder.path(u"module/plugin.so")));
    }
    // The override is process-wide state, so it must not outlive the test and its temporary
    // folder.
    void TearDown() override { CAppDataFolders::clearOverride(); }

    // A null user root stands for a system where no user folder is known; the common root is set
    // in either case.
    void redirect(bool withUser)
    {
        const std::u16string user = m_folder.path(u"user");
        const std::u16string common = m_folder.path(u"common");
        CAppDataFolders::setOverride(withUser ? user.c_str() : nullptr, common.c_str());
    }

    fs::path userItem(const char* name) const { return m_folder.root() / "user/Vendor/Product" / name; }
    fs::path commonItem(const char* name) const { return m_folder.root() / "common/Vendor/Product" / name; }
    fs::path moduleItem(const char* name) const { return m_folder.root() / "module/Product" / name; }

    CTempFolder m_folder;
};

TEST_F(CApplicationDataTest, ProductStoreWritesItsItemBelowTheVendorFolder)
{
    const fs::path before = fs::current_path();
    CLocalData store;
    // The error text is compared with an empty string, so a failure prints its reason.
    EXPECT_EQ(takeMessage(store.write(CString("ui-scale"), blockOf(stringValue("1.5")), nullptr, kString)), "");

    const fs::path folder = m_folder.root() / "user/Zynthar/Audio Plug-Ins/Brisal BSQ";
    EXPECT_EQ(recordValue(folder / "ui-scale", kString), stringValue("1.5"));
    // The file begins with the four characters of its type tag, readable without unpacking the
    // record.
    EXPECT_EQ(fileContent(folder / "ui-scale").substr(0, 4), "dstr");
    // Nothing else is left in the folder, and the process stayed where it was.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(CApplicationDataTest, VendorStoreReadsItsEmbeddedDefaultUntilTheUserWritesOne)
{
    CGlobalData store;
    CMemoryBlock value;
    store.read(CString("routing-presets"), value, kList, false);
    ASSERT_FALSE(value.isEmpty());
    CResourceMap::SPayload payload;
    ASSERT_TRUE(CResourceMap::find(CString("AppDataGlobal_routing-presets"), payload));
    CMemoryReader embedded(payload.data, payload.size);
    CMemoryBlock expected;
    ASSERT_EQ(embedded.readCompressedData(expected, kList), nullptr);
    EXPECT_EQ(bytesOf(value), bytesOf(expected));

    ASSERT_EQ(takeMessage(store.write(CString("routing-presets"), blockOf("mine"), nullptr, kList)), "");
    EXPECT_TRUE(fs::exists(m_folder.root() / "user/Zynthar/Audio Plug-Ins/routing-presets"));
    // A second store has nothing cached, so it can get "mine" only from the file the first one
    // wrote.
    CGlobalData later;
    later.read(CString("routing-presets"), value, kList, false);
    EXPECT_EQ(bytesOf(value), "mine");
}

TEST_F(CApplicationDataTest, FirstPlaceThatHoldsTheItemWins)
{
    const std::string embedded = stringValue("Embedded default");
    const struct
    {
        bool user, common, module;
        std::string expected;
    } cases[] = {
        {false, false, false, embedded},
        {false, false, true, stringValue("module")},
        {false, true, true, stringValue("common")},
        {true, true, true, stringValue("user")},
        {true, false, false, stringValue("user")},
    };
    // The places are asked in the order user, common, module, embedded. With common and module
    // present but no user file, for example, the common value is expected. All three folders are
    // emptied each round, or a file from an earlier case could win.
    for (const auto& c : cases) {
        fs::remove_all(m_folder.root() / "user");
        fs::remove_all(m_folder.root() / "common");
        fs::remove_all(m_folder.root() / "module");
        if (c.user)
            putFile(userItem("text"), recordOf(stringValue("user"), kString));
        if (c.common)
            putFile(commonItem("text"), recordOf(stringValue("common"), kString));
        if (c.module)
            putFile(moduleItem("text"), recordOf(stringValue("module"), kString));
        // Made anew for each case, since a cached value would hide the change of files.
        CTestStore store;
        EXPECT_EQ(store.read("text", kString), c.expected) << c.user << c.common << c.module;
    }
}

TEST_F(CApplicationDataTest, DamagedItemInTheFirstPlaceThatOpensGivesNothing)
{
    // A damaged copy is not skipped for a good one further down.
    const struct
    {
        const char* name;
        std::string userFile;
    } cases[] = {
        {"text", "not a record"},
        {"text", recordOf(stringValue("user"), kList)}, // wrong tag
        {"text", recordOf(stringValue("user"), kString).substr(0, 20)},
        {"damaged", ""}, // the embedded default itself is no record
    };
    for (const auto& c : cases) {
        fs::remove_all(m_folder.root() / "user");
        putFile(commonItem(c.name), recordOf(stringValue("common"), kString));
        // For the first three cases a good common copy stays in place, so an empty result shows
        // that the search ended at the damaged user file. The last case removes the common copy
        // too, which leaves only the embedded resource to be opened.
        if (!c.userFile.empty())
            putFile(userItem(c.name), c.userFile);
        else
            fs::remove_all(m_folder.root() / "common");
        CTestStore store;
        EXPECT_EQ(store.read(c.name, kString), "") << c.name << " " << c.userFile.size();
    }
}

TEST_F(CApplicationDataTest, CacheServesTypesAndForcedReads)
{
    // One store serves the whole test, because its cache is what is being examined.
    CTestStore store;
    putFile(userItem("item"), recordOf("first", kList));
    EXPECT_EQ(store.read("item", kList), "first");

    putFile(userItem("item"), recordOf("second", kList));
    EXPECT_EQ(store.read("item", kList), "first");       // from the cache
    EXPECT_EQ(store.read("item", kString), "");          // another type: nothing, files untouched
    EXPECT_EQ(store.read("item", kList, true), "second"); // forced: the file again

    // A forced read that fails keeps and returns the cached value, whatever its type.
    fs::remove(userItem("item"));
    EXPECT_EQ(store.read("item", kList, true), "second");
    // Compare the unforced read with the wrong type above, which gives nothing: only a forced read
    // that fails ignores the type.
    EXPECT_EQ(store.read("item", kString, true), "second");
    EXPECT_EQ(store.read("item", kList), "second");

    // An item found nowhere is looked for again at the next read.
    EXPECT_EQ(store.read("late", kList), "");
    putFile(userItem("late"), recordOf("now", kList));
    EXPECT_EQ(store.read("late", kList), "now");
}

TEST_F(CApplicationDataTest, ItemIdsNumberNamesInTheOrderFirstMet)
{
    CTestStore store;
    const CString first("first"), second("second");
    // The item exists nowhere, yet asking for it is enough to give it number 1. The channelKey
    // query then numbers "second" as 2 and the write numbers "third" as 3; asking for "first"
    // again still gives 1. Zero is left for a null key.
    store.read("first", kString);
    EXPECT_EQ(store.itemId(first), 1);
    EXPECT_EQ(store.channelKey(&second), 2);
    EXPECT_EQ(store.write("third", "x"), "");
    EXPECT_EQ(store.itemId(CString("third")), 3);
    EXPECT_EQ(store.channelKey(&first), 1);
    EXPECT_EQ(store.channelKey(nullptr), 0);
}

TEST_F(CApplicationDataTest, WriteNotifiesTheItemsBridgesAfterLeavingTheLock)
{
    CTestStore store;
    CStoreBridge a, b;
    a.store = b.store = &store;
    const CString nameA("a"), nameB("b");
    a.attach(&store, &nameA);
    b.attach(&store, &nameB);

    // Only the address counts: it identifies the writer, and the bridge must receive the same
    // pointer.
    const int writer = 0;
    ASSERT_EQ(store.write("a", "value", &writer), "");
    ASSERT_EQ(a.keys.size(), 1u);
    EXPECT_EQ(a.keys[0], store.itemId(nameA));
    EXPECT_EQ(a.originators[0], &writer);
    EXPECT_TRUE(a.lockWasFree);
    EXPECT_TRUE(b.keys.empty());
    EXPECT_EQ(store.read("a", kString), "value");
    EXPECT_EQ(recordValue(userItem("a"), kString), "value");
}

TEST_F(CApplicationDataTest, FailedWriteReportsAnErrorAndKeepsTheOldFile)
{
    CTestStore store;
    CStoreBridge bridge;
    const CString name("a");
    bridge.attach(&store, &name);
    ASSERT_EQ(store.write("a", "old"), "");
    ASSERT_EQ(bridge.keys.size(), 1u);

    // The temporary file cannot be made: the old file stays.
    const fs::path item = userItem("a");
    const fs::path temporary = temporaryOf(item);
    // A folder under the temporary file's name cannot be opened as a file, and the entry inside
    // keeps it from being removed as an empty folder.
    fs::create_directories(temporary / "occupied");
    // A match at position 0 means the message starts with this text; the path that follows differs
    // from run to run.
    EXPECT_EQ(store.write("a", "new").rfind("Unable to open file '", 0), 0u);
    EXPECT_EQ(recordValue(item, kString), "old");
    // Still the one notification from the first write: a failed write announces nothing, although
    // the cached value changes.
    EXPECT_EQ(bridge.keys.size(), 1u);
    // This process goes on with the value it was given.
    EXPECT_EQ(store.read("a", kString), "new");
    fs::remove_all(temporary);

    // The item's name is taken by a folder: the replacement fails and the
    // temporary file is removed again.
    fs::create_directories(userItem("b") / "occupied");
    // The temporary file can be written this time, so the failure comes one step later, when it
    // should take the place of a folder that is not empty.
    EXPECT_EQ(store.write("b", "new").rfind("Unable to replace file '", 0), 0u);
    EXPECT_FALSE(fs::exists(temporaryOf(userItem("b"))));
    EXPECT_TRUE(fs::is_directory(userItem("b")));
}

TEST_F(CApplicationDataTest, WithoutAUserFolderReadsGoOnAndWritesFail)
{
    putFile(commonItem("shared"), recordOf(stringValue("common"), kString));
    const struct
    {
        bool knownUser;
        const char* userRootFile; // a file where the user root should be
    } cases[] = {{false, nullptr}, {true, "user"}};
    // In the first case no user root is known. In the second it is known, but a plain file sits at
    // its path, so no folders can be made below it. Both must end in the same error.
    for (const auto& c : cases) {
        redirect(c.knownUser);
        if (c.userRootFile)
            putFile(m_folder.root() / c.userRootFile, "x");
        CTestStore store;
        CStoreBridge bridge;
        const CString name("text");
        bridge.attach(&store, &name);
        EXPECT_EQ(store.read("text", kString), stringValue("Embedded default"));
        EXPECT_EQ(store.read("shared", kString), stringValue("common"));
        EXPECT_EQ(store.write("text", "x").rfind("Unable to store application data item 'text'", 0), 0u);
        // Repeated to show that the first failure leaves nothing behind that would let a second
        // write pass as done.
        EXPECT_EQ(store.write("text", "x").rfind("Unable to store application data item 'text'", 0), 0u);
        EXPECT_TRUE(bridge.keys.empty());
    }
}

TEST_F(CApplicationDataTest, ReadStringFallsBackToTheDefault)
{
    CTestStore store;
    putFile(userItem("good"), recordOf(stringValue("1.25"), kString));
    putFile(userItem("empty"), recordOf("", kString));
    // Five bytes are too few for the stored string but still a value, so the result is an empty
    // text, not the default. The default stands in only when the item is missing or its value has
    // no bytes.
    putFile(userItem("cut"), recordOf(stringValue("1.25").substr(0, 5), kString));
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {{"good", "1.25"}, {"missing", "default"}, {"empty", "default"}, {"cut", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(narrowText(CApplicationData::readString(store, CString(c.name), CString("default"))), c.expected) << c.name;
}

} // namespace
} // namespace zyn
