/*
 * Checks the resource directory linked into this test program against the data it was built from.
 * directoryEntries() walks g_resourceDirectory up to its null entry and splits each record into a
 * four-byte size and a payload; the tests pick an entry by name and compare its payload with a
 * data file, inflate it, or dump it as a compiled definition.
 */
#include "Tests/Tools/CByteCursor.h"
#include "Tests/Tools/CCompiledDefinitionDump.h"
#include "Tests/Tools/CRecordInflater.h"

#include "Core/ResourceDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zyn {
namespace {

// The name combines quotes, a backslash and a trigraph sequence, which need escaping when a name
// is written as a C++ literal.
const char kBlobName[] = "../../../Gfx/Test/blob \"1\"?\?=\\.bin"; // "?\?" keeps a trigraph out

// The name is a copy, but the payload points into the directory's own data and is not owned, so an
// Entry may outlive the vector it came from.
struct Entry
{
    std::string name;
    const unsigned char* payload;
    uint32_t size;
};

std::vector<Entry> directoryEntries()
{
    std::vector<Entry> entries;
    // The directory carries no count; the entry with a null record is its only end mark.
    for (const ResourceDirectoryEntry* entry = g_resourceDirectory; entry->record; ++entry)
    {
        // The cursor gets just the four size bytes, and the payload starts right behind them.
        const uint32_t size = CByteCursor(entry->record, 4).u32();
        entries.push_back({entry->name, entry->record + 4, size});
    }
    return entries;
}

// Returns a copy because callers pass a temporary vector. An unknown name throws, which fails the
// test with that name in the message.
Entry entryNamed(const std::vector<Entry>& entries, const std::string& name)
{
    for (const Entry& entry : entries)
        if (entry.name == name)
            return entry;
    throw std::runtime_error("no resource named " + name);
}

std::string readDataFile(const std::string& relative)
{
    // Binary mode keeps line ends and control bytes unchanged on Windows. A file that cannot be
    // opened reads as an empty string, so the caller checks for that.
    std::ifstream in(std::string(ZYN_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ResourceDirectoryTest, ListsTheEntriesInOrderAndEndsWithANullEntry)
{
    const std::vector<Entry> entries = directoryEntries();
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{kBlobName, "Fixture.xml", "AppDataLocal_greeting",
                                               "AppDataGlobal_routing-presets"}));
    EXPECT_EQ(g_resourceDirectory[entries.size()].record, nullptr);
}

TEST(ResourceDirectoryTest, EmbedsAFileByteForByte)
{
    // The fixture holds every byte value and sequences that a careless literal
    // writer mangles: trigraphs, digits after NUL and backslash, quotes.
    const std::string expected = readDataFile("Resources/Blob.bin");
    ASSERT_FALSE(expected.empty());
    const Entry blob = entryNamed(directoryEntries(), kBlobName);
    // The sizes must agree first, because the comparison below reads expected.size() bytes from
    // the payload.
    ASSERT_EQ(blob.size, expected.size());
    EXPECT_EQ(std::memcmp(blob.payload, expected.data(), expected.size()), 0);
}

TEST(ResourceDirectoryTest, StringItemRecordInflatesToItsValueWithoutTheFinalNewline)
{
    const Entry entry = entryNamed(directoryEntries(), "AppDataLocal_greeting");
    const CRecordInflater::Record record = CRecordInflater::inflate(entry.payload, entry.size);
    EXPECT_EQ(record.tag, "dstr");
    CByteCursor content(reinterpret_cast<const unsigned char*>(record.content.data()), record.content.size());
    // The length prefix counts UTF-8 bytes, so each é, written \xC3\xA9, counts as two.
    EXPECT_EQ(content.string(), "Hello, \xC3\xA9t\xC3\xA9 \"world\"");
    EXPECT_TRUE(content.atEnd());
}

TEST(ResourceDirectoryTest, ListItemRecordHoldsTheBanksWithItemsInKeyOrder)
{
    const Entry entry = entryNamed(directoryEntries(), "AppDataGlobal_routing-presets");
    const CRecordInflater::Record record = CRecordInflater::inflate(entry.payload, entry.size);
    EXPECT_EQ(record.tag, "alst");

    CByteCursor list(reinterpret_cast<const unsigned char*>(record.content.data()), record.content.size());
    ASSERT_EQ(list.u32(), 2u);

    EXPECT_EQ(list.string(), "");
    ASSERT_EQ(list.u32(), 2u);
    EXPECT_EQ(list.string(), "ZYIO:Default Stereo");
    ASSERT_EQ(list.u32(), 2u);
    EXPECT_EQ(list.string(), "io-params.grouping");
    // The explicit length of 3 is needed: without it the string would end at the leading NUL and
    // be empty.
    EXPECT_EQ(list.string(), std::string("\x00\xFF\x10", 3));
    EXPECT_EQ(list.string(), "io-params.ms-pairs");
    // The state block is length-prefixed like a string, so it can be read as one and compared
    // whole.
    const std::string state = list.string();
    // -1.5 has the bits 0xBFF8000000000000, listed here with the low byte first.
    const unsigned char minusOneAndHalf[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0xBF};
    // 0x20 is 32, the length of the path that follows.
    std::string expected = std::string("\x20\0\0\0", 4) + "audio.modMain.io-params.ms-pairs";
    // Each value becomes a four-byte word, low byte first; the last, 2, counts the doubles
    // appended below.
    for (const uint8_t value : {1, 1, 0, 1, 2})
        expected += std::string(1, static_cast<char>(value)) + std::string(3, '\0');
    // Eight zero bytes are the double 0.0, the first of the two elements.
    expected += std::string(8, '\0') + std::string(reinterpret_cast<const char*>(minusOneAndHalf), 8);
    EXPECT_EQ(state, expected);
    EXPECT_EQ(list.string(), "ZYIO:Empty");
    EXPECT_EQ(list.u32(), 0u);

    EXPECT_EQ(list.string(), "Second bank");
    EXPECT_EQ(list.u32(), 0u);
    EXPECT_TRUE(list.atEnd());
}

// The dump is compared as one text, so an extra, missing or reordered element fails the test as
// surely as a wrong value.
TEST(ResourceDirectoryTest, CompiledDefinitionHoldsEveryElementAttributeAndTemplate)
{
    const Entry entry = entryNamed(directoryEntries(), "Fixture.xml");
    const CCompiledDefinitionDump document(entry.payload, entry.size);
    ASSERT_FALSE(document.strings().empty());
    EXPECT_EQ(document.strings()[0], "");
    EXPECT_EQ(document.rootTag(), 0u);
    // The namespace declarations of the root are gone; each child's "name" is
    // its entry name; texts are decoded as XML reads them.
    EXPECT_EQ(document.text(), R"(element
  child core:object "project"
    element
      attr app-name = "Brisal BSQ"
      attr window-width = "800"
      attr is-hidden = "false"
      attr label = ""
  child core:object "texts"
    element
      child content "content"
        element
          attr value = "a < b && c > d, "quoted" 'single'"
      child content "content"
        element
          attr value = "say "hi""
      child content "unicode"
        element
          attr value = "φφ 🎵 ü"
      child content "lines"
        element
          attr value = "first second\nthird\ttab"
  child core:object ""
    element
  child template "plugin"
    template core:object
      element
        attr level = "1"
        child audio:param "gain"
          element
            attr def-values = "0,0"
        child template "core:timer"
          template core:timer
            element
              attr interval = "100"
)");
}

} // namespace
} // namespace zyn
