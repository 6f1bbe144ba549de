#include "Core/CSharedAttribute.h"

#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObjectEventBridge.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CThread.h"
#include "Tests/Platform/CTempFolder.h"

#include "CObjectTestClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zyn {
namespace {

// Keeps posted events until the owning thread delivers them, the way the
// editor's event bridge hands them to its message loop.
class CQueuedEventBridge : public CObjectEventBridge
{
public:
    CError* post(const CAttrMap& attrs) override
    {
        auto copy = std::make_unique<CAttrMap>();
        for (auto* node = attrs.begin(); node; node = attrs.next(node))
            copy->findOrInsert(node->key)->value = node->value;
        std::lock_guard<std::mutex> hold(m_mutex);
        m_queue.push_back(std::move(copy));
        return nullptr;
    }

    size_t pending()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_queue.size();
    }

    // Delivers what is queued to the listeners below owner that still exist.
    void deliver(CObject* owner)
    {
        std::vector<std::unique_ptr<CAttrMap>> events;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            events.swap(m_queue);
        }
        for (auto& attrs : events) {
            CObject* listener = owner->findObject(attrs->find(CString("listener"))->value.toText());
            if (!listener || listener->getListenerId() != attrs->find(CString("listener-id"))->value.toInt())
                continue;
            CError* error = listener->runEvent(attrs->find(CString("listener-proc"))->value.toText(), *attrs);
            EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
            delete error;
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CAttrMap>> m_queue;
};

// One editor-like tree: a root bound to this thread through its bridge,
// with "ui.local-data" and "ui.global-data" below it.
struct CSettingsTree
{
    CSettingsTree()
    {
        root = new CObject();
        root->initBase();
        root->setThreadBinding(CThread::currentId(), &bridge);
        CObject* ui = nullptr;
        delete root->addChild(ui, "core:object", "ui", false);
        delete ui->addChild(local, "core:object", "local-data", false);
        delete ui->addChild(global, "core:object", "global-data", false);
    }
    ~CSettingsTree() { CObject::destroyTree(root); }

    // Creates a shared attribute from its definition attributes.
    CError* create(CObject* parent, const char* name, std::initializer_list<std::pair<const char*, const char*>> attrs,
                   CSharedAttribute*& shared)
    {
        CAttrMap map;
        for (const auto& attr : attrs)
            map.setText(attr.first, attr.second);
        shared = nullptr;
        return parent->createChild(shared, "core:shared-attribute", name, false, &map, nullptr);
    }

    CQueuedEventBridge bridge;
    CObject* root = nullptr;
    CObject* local = nullptr;
    CObject* global = nullptr;
};

std::string textOf(CObject* object, const char* attr)
{
    return narrowText(object->getAttrString(attr));
}

// The stores' folders point into one temporary folder for the whole suite:
// the stores are process-wide and keep their folders once computed. Every
// test uses item names of its own, since the stores also keep their caches.
class CSharedAttributeTest : public CRecorderFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new CTempFolder();
        const std::u16string user = s_folder->path(u"user");
        const std::u16string common = s_folder->path(u"common");
        CAppDataFolders::setOverride(user.c_str(), common.c_str());
    }
    static void TearDownTestSuite()
    {
        CAppDataFolders::clearOverride();
        delete s_folder;
        s_folder = nullptr;
    }

    static void writeItem(CApplicationData& store, const char* name, const char* text)
    {
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(buffer.writeString(CString(text)), nullptr);
        CMemoryBlock value;
        buffer.getData(value, true);
        CError* error = store.write(CString(name), value, nullptr, CApplicationData::kTypeString);
        ASSERT_EQ(error, nullptr) << narrowText(error->line(0));
    }

    static CTempFolder* s_folder;
};

CTempFolder* CSharedAttributeTest::s_folder = nullptr;

TEST_F(CSharedAttributeTest, InitNeedsTheAttributeName)
{
    CSettingsTree tree;
    CSharedAttribute* shared = nullptr;
    CError* error = tree.create(tree.local, "no-attribute", {{"def-value", "1.0"}, {"data-name", "x"}}, shared);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(narrowText(error->line(0)), "No attached attribute name specified.");
    EXPECT_EQ(narrowText(error->line(1)).rfind("Sources/Core/CSharedAttribute( ", 0), 0u);
    delete error;
}

TEST_F(CSharedAttributeTest, InitialValueFromTheStoreOrTheDefault)
{
    writeItem(CLocalData::instance(), "sa-empty-item", "");
    writeItem(CGlobalData::instance(), "sa-named-item", "global text");
    const struct {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attrs;
        const char* expected;
    } cases[] = {
        {"sa-absent-item", {{"attribute", "scale"}, {"def-value", "1.0"}}, "1.0"},
        {"sa-empty-item", {{"attribute", "scale"}, {"def-value", "1.0"}}, ""},
        // "data-name" names the item instead of the element's name.
        {"any", {{"attribute", "scale"}, {"data-name", "sa-named-item"}, {"is-global", "true"}}, "global text"},
        // The same item in the other store is another item.
        {"sa-named-item", {{"attribute", "scale"}, {"def-value", "local default"}}, "local default"},
    };
    CSettingsTree tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedAttribute* shared = nullptr;
        CError* error = tree.create(tree.local, c.name, c.attrs, shared);
        EXPECT_EQ(error, nullptr) << (error ? narrowText(error->line(0)) : "");
        delete error;
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(textOf(shared, "scale"), c.expected);
        CObject::destroyTree(shared);
    }
}

TEST_F(CSharedAttributeTest, WriteFromAnotherThreadReloadsEveryTreeOnItsOwnThread)
{
    CSettingsTree first;
    CSettingsTree second;
    CSharedAttribute* a = nullptr;
    CSharedAttribute* b = nullptr;
    CSharedAttribute* vendor = nullptr;
    const auto attrs = {std::pair<const char*, const char*>{"attribute", "palette-name"},
                        std::pair<const char*, const char*>{"def-value", "Default"}};
    delete first.create(first.local, "sa-palette", attrs, a);
    delete second.create(second.local, "sa-palette", attrs, b);
    delete second.create(second.global, "sa-palette", {{"attribute", "palette-name"}, {"is-global", "true"},
                                                        {"def-value", "Vendor"}}, vendor);
    ASSERT_TRUE(a && b && vendor);

    CError* error = nullptr;
    std::thread writer([&] { error = a->storeValue(CString("Night")); });
    writer.join();
    EXPECT_EQ(error, nullptr);
    delete error;

    // Nothing changes until each tree's thread takes its events.
    EXPECT_EQ(textOf(a, "palette-name"), "Default");
    EXPECT_EQ(first.bridge.pending(), 1u);
    EXPECT_EQ(second.bridge.pending(), 1u);
    first.bridge.deliver(first.root);
    second.bridge.deliver(second.root);
    EXPECT_EQ(textOf(a, "palette-name"), "Night");
    EXPECT_EQ(textOf(b, "palette-name"), "Night");
    EXPECT_EQ(textOf(vendor, "palette-name"), "Vendor");

    // A destroyed shared attribute no longer follows the item.
    CObject::destroyTree(b);
    EXPECT_EQ(a->storeValue(CString("Day")), nullptr);
    EXPECT_EQ(second.bridge.pending(), 0u);
    first.bridge.deliver(first.root);
    EXPECT_EQ(textOf(a, "palette-name"), "Day");
}

TEST_F(CSharedAttributeTest, StoredTextIsKeptVerbatim)
{
    CSettingsTree tree;
    EXPECT_EQ(tree.local->setAttrValue("secret", CAttrValue::fromString("expanded"), true), nullptr);
    CSharedAttribute* shared = nullptr;
    delete tree.create(tree.local, "sa-verbatim", {{"attribute", "text"}}, shared);
    ASSERT_NE(shared, nullptr);
    // A reference that a user typed, and one that spans the whole text.
    for (const char* text : {"{secret}", "a {/ui.local-data secret} b"}) {
        EXPECT_EQ(shared->storeValue(CString(text)), nullptr);
        tree.bridge.deliver(tree.root);
        EXPECT_EQ(textOf(shared, "text"), text);
        EXPECT_TRUE(shared->findAttr("text")->isVerbatim());
    }
}

TEST_F(CSharedAttributeTest, FailedStoreWriteIsReported)
{
    CSettingsTree tree;
    CSharedAttribute* shared = nullptr;
    delete tree.create(tree.local, "sa-blocked", {{"attribute", "text"}, {"def-value", "old"}}, shared);
    ASSERT_NE(shared, nullptr);
    // Make sure the store's folder exists, then put a folder where the item
    // file must go.
    writeItem(CLocalData::instance(), "sa-folder-probe", "x");
    tree.bridge.deliver(tree.root);
    const std::filesystem::path item = s_folder->root() / "user/Zynthar/Audio Plug-Ins/Brisal BSQ/sa-blocked";
    std::filesystem::create_directories(item / "inside");

    CError* error = shared->storeValue(CString("new"));
    EXPECT_NE(error, nullptr);
    delete error;
    EXPECT_EQ(tree.bridge.pending(), 0u);
    EXPECT_EQ(textOf(shared, "text"), "old");
}

} // namespace
} // namespace zyn
