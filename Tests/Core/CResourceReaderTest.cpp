/*
 * Tests reading named data either from the program's embedded resources or, when the name is no
 * resource, from a file. CResourceMap::fill enters directory records into a table, find looks
 * payloads up there, and CResourceReader::open picks between the two sources. The fixture fills
 * the map before each of its tests, because the embedded cases need Sample.bin to be in it.
 * CTinyDataSet then takes the same path one level higher, through loadResource into readStream.
 * Failures are checked as lists of lines: the message first, then the source locations the error
 * passed through, innermost first.
 */
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Core/CWideTextSupport.h"
#include "Tests/Platform/CTempFolder.h"

#include "Core/CDataSet.h"
#include "Core/CResourceMap.h"
#include "Core/CResourceReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace zyn {
namespace {

// Must equal the bytes of the embedded Sample.bin. The last test also depends on its first four
// characters, which it reads as a number.
const std::string kSample = "Embedded payload bytes 0123456789";

// True when the line is the location line of that source.
bool isLocationOf(const std::string& line, const std::string& source)
{
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that leaves the line number open.
    return line.rfind(source + "( ", 0) == 0;
}

class CResourceReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), ""); }

    // Reads from the current position but asks for the whole size, so it needs a freshly opened
    // reader. If getSize fails, the size stays 0 and the result is empty.
    static std::string readAll(CResourceReader& reader)
    {
        uint64_t size = 0;
        EXPECT_EQ(reader.getSize(size), nullptr);
        std::string bytes(size_t(size), '\0');
        EXPECT_EQ(reader.read(bytes.data(), int32_t(size)), nullptr);
        return bytes;
    }
};

TEST_F(CResourceReaderTest, EmbeddedNameReadsThePayloadInPlace)
{
    CResourceMap::SPayload payload;
    ASSERT_TRUE(CResourceMap::find(CString("Sample.bin"), payload));
    EXPECT_EQ(payload.size, int32_t(kSample.size()));

    // A 16-bit name finds the same resource.
    CString wide("Sample.bin");
    wide.widen();
    CResourceReader reader;
    ASSERT_EQ(reader.open(wide), nullptr);
    EXPECT_EQ(reader.getDataPtr(), payload.data);
    EXPECT_EQ(readAll(reader), kSample);

    // Past the end: the memory reader's failure with the resource reader's location last.
    char byte = 0;
    // readAll has consumed the whole payload, so even one more byte must fail.
    std::vector<std::string> lines = takeLines(reader.read(&byte, 1));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(isLocationOf(lines[1], "Sources/Core/CMemoryReader")) << lines[1];
    EXPECT_TRUE(isLocationOf(lines.back(), "Sources/Core/CResourceReader")) << lines.back();
}

TEST_F(CResourceReaderTest, OtherNamesAreFiles)
{
    CTempFolder folder;
    std::ofstream(folder.root() / "Sample.bin", std::ios::binary) << "file bytes";
    const CString path = wideText(folder.path(u"Sample.bin"));

    CResourceReader reader;
    ASSERT_EQ(reader.open(path), nullptr);
    // A null data pointer tells a file from an embedded payload, which is lent in place.
    EXPECT_EQ(reader.getDataPtr(), nullptr);
    EXPECT_EQ(readAll(reader), "file bytes");

    // Opening again replaces the file with the embedded payload, and back.
    ASSERT_EQ(reader.open(CString("Sample.bin")), nullptr);
    EXPECT_NE(reader.getDataPtr(), nullptr);
    ASSERT_EQ(reader.open(path), nullptr);
    // The file was already read to its end above; getting the full text again shows that reopening
    // starts from the beginning.
    EXPECT_EQ(readAll(reader), "file bytes");
}

TEST_F(CResourceReaderTest, NameFoundNowhereFailsAsAMissingFile)
{
    // The match is case-sensitive: the lower-case name is no resource.
    for (const char* name : {"Missing.bin", "sample.bin"}) {
        CResourceReader reader;
        std::vector<std::string> lines = takeLines(reader.open(CString(name)));
        ASSERT_EQ(lines.size(), 3u) << name;
        EXPECT_EQ(lines[0], std::string("Unable to open file '") + name + "' for reading (error 2, flags 0).");
        EXPECT_TRUE(isLocationOf(lines[1], "Sources/Core/CFileReader")) << lines[1];
        EXPECT_TRUE(isLocationOf(lines[2], "Sources/Core/CResourceReader")) << lines[2];

        // The closed file reader stays behind and reports its own failures.
        uint64_t size = 0;
        EXPECT_NE(takeMessage(reader.getSize(size)), "");
    }
}

TEST_F(CResourceReaderTest, SlotsBeforeOpenFailInsteadOfCrashing)
{
    CResourceReader reader;
    uint64_t value = 0;
    char byte = 0;
    int32_t count = 1;
    // getDataPtr has no error to return, so an unopened reader answers null, as it does for a
    // file.
    EXPECT_EQ(reader.getDataPtr(), nullptr);
    const std::string message = "The resource reader was used before it was opened.";
    EXPECT_EQ(takeMessage(reader.read(&byte, 1)), message);
    EXPECT_EQ(takeMessage(reader.readStreamed(&byte, count)), message);
    EXPECT_EQ(takeMessage(reader.consume(1)), message);
    EXPECT_EQ(takeMessage(reader.getPosition(value)), message);
    EXPECT_EQ(takeMessage(reader.setPosition(0)), message);
    EXPECT_EQ(takeMessage(reader.getSize(value)), message);
}

// Directory records as the packer lays them out: a 32-bit little-endian count, then the bytes.
const unsigned char kGood[] = "\x03\x00\x00\x00" "abc";
// Differs from kGood in both count and bytes, so a replacement that kept either old part would
// show.
const unsigned char kReplaced[] = "\x02\x00\x00\x00" "xy";
// All bits set is -1 as a signed count; the error message prints the same bits unsigned, as
// 4294967295.
const unsigned char kNegative[] = "\xff\xff\xff\xff";
const unsigned char kEmpty[] = "\x00\x00\x00\x00";

TEST(CResourceMapTest, FillEntersGoodEntriesAndReportsBadOnes)
{
    // The pair of nulls ends the directory, while a null name alone is an error that fill reports
    // before going on. The repeated name comes after the bad entries, so finding its new bytes
    // also proves that filling continued past them.
    const ResourceDirectoryEntry directory[] = {
        {kGood, "map-test/good"},
        {kNegative, "map-test/negative"},
        {kGood, nullptr},
        {kEmpty, "map-test/empty"},
        {kReplaced, "map-test/good"},
        {nullptr, nullptr},
        {kGood, "map-test/after-end"},
    };
    std::vector<std::string> lines = takeLines(CResourceMap::fill(directory));
    // Two bad entries give two lines each, which puts the second message at index 2. The empty
    // entry and the repeated name add none.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Invalid size 4294967295 of resource 'map-test/negative'.");
    EXPECT_EQ(lines[2], "Resource directory entry 2 has no name.");

    CResourceMap::SPayload payload;
    ASSERT_TRUE(CResourceMap::find(CString("map-test/good"), payload));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data), size_t(payload.size)), "xy");
    ASSERT_TRUE(CResourceMap::find(CString("map-test/empty"), payload));
    // A count of 0 is a valid resource that is found with size 0, unlike the negative one, which
    // is not entered.
    EXPECT_EQ(payload.size, 0);
    EXPECT_FALSE(CResourceMap::find(CString("map-test/negative"), payload));
    EXPECT_FALSE(CResourceMap::find(CString("map-test/after-end"), payload));
}

// A data set whose format is a 32-bit version (only 1 is read) and a 32-bit value.
class CTinyDataSet : public CDataSet
{
public:
    uint32_t typeTag() const override { return 0x796E6974; } // "tiny"
    ZYN_MUST_CHECK CError* readStream(CInputStream& stream) override
    {
        // Taken before the version check, so that the pointer is recorded even when the load then
        // fails; the embedded case below relies on this.
        borrowed = stream.getDataPtr();
        int32_t version = 0;
        if (CError* e = stream.readInt(version))
            return CError::add(e, ZYN_HERE);
        // Returning before the value is read leaves it at its initial 0.
        if (version != 1)
            return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_Test_version Unknown version %1."), CString::fromInt(version));
        return stream.readInt(value);
    }
    ZYN_MUST_CHECK CError* writeStream(COutputStream& stream) override
    {
        if (CError* e = stream.writeInt(1))
            return e;
        return stream.writeInt(uint32_t(value));
    }

    // Not owned: it points into the embedded payload, or is null when the stream is a file.
    const uint8_t* borrowed = nullptr;
    int32_t value = 0;
};

TEST_F(CResourceReaderTest, LoadResourceReadsThroughTheDataSet)
{
    CTempFolder folder;
    const struct
    {
        const char* content;
        // The length is given apart because the content holds zero bytes, at which a C string
        // would end. The last row stops at 5 bytes: a complete version, then one byte of the
        // four-byte value.
        size_t size;
        int32_t value;
        // Only the start of the first line is compared, since the read failure goes on with the
        // temporary file's path. An empty message marks a load that must succeed.
        std::string message;
    } cases[] = {
        {"\x01\x00\x00\x00\x2a\x00\x00\x00", 8, 42, ""},
        {"\x02\x00\x00\x00\x2a\x00\x00\x00", 8, 0, "Unknown version 2."},
        {"\x01\x00\x00\x00\x2a", 5, 0, "Unable to read from file '"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before loadResource opens the file.
        std::ofstream(folder.root() / "set.tiny", std::ios::binary).write(c.content, std::streamsize(c.size));
        CTinyDataSet set;
        std::vector<std::string> lines = takeLines(set.loadResource(wideText(folder.path(u"set.tiny"))));
        EXPECT_EQ(set.borrowed, nullptr);
        if (c.message.empty()) {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(set.value, c.value);
            continue;
        }
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << lines[0];
        EXPECT_TRUE(isLocationOf(lines.back(), "Sources/Core/CDataSet")) << lines.back();
    }

    // An embedded payload is lent in place; its text is no version 1.
    CTinyDataSet embedded;
    // The payload starts with "Embe", the bytes 45 6d 62 65, which read as a little-endian number
    // are 0x65626d45, or 1700949317. Changing the start of the sample changes this message.
    EXPECT_EQ(takeMessage(embedded.loadResource(CString("Sample.bin"))), "Unknown version 1700949317.");
    CResourceMap::SPayload payload;
    ASSERT_TRUE(CResourceMap::find(CString("Sample.bin"), payload));
    EXPECT_EQ(embedded.borrowed, payload.data);

    CTinyDataSet missing;
    std::vector<std::string> lines = takeLines(missing.loadResource(CString("Missing.tiny")));
    // The message and three locations: the file reader, the resource reader and, last, the data
    // set.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Unable to open file 'Missing.tiny' for reading (error 2, flags 0).");
    EXPECT_TRUE(isLocationOf(lines[3], "Sources/Core/CDataSet")) << lines[3];
}

} // namespace
} // namespace zyn
