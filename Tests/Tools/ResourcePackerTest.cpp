/*
 * Runs the resource packer as a child process in its two modes: "record" turns an item's text into
 * a tagged record, and "directory" turns a manifest of names and files into a C++ source. Good
 * items are inflated and compared with the payload expected. Faulty input must give exit code 1
 * and an error text that starts with the location, and leave neither an output nor a .tmp file in
 * the scratch folder.
 */
#include "Tests/Tools/CByteCursor.h"
#include "Tests/Tools/CRecordInflater.h"
#include "Tests/Tools/CScratchFolder.h"
#include "Tests/Tools/CToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// Null when the packer cannot be started from here; SetUp() then skips the test before the path is
// used.
const char* const kRespack = CToolProcess::resourcePacker();

// Byte length, then the bytes: "1.25" becomes u32(4) and four characters.
std::string streamString(const std::string& text)
{
    return u32(static_cast<uint32_t>(text.size())) + text;
}

class ResourcePackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kRespack)
            GTEST_SKIP() << "the resource packer runs on the build machine; a cross-built test cannot start it";
    }

    // The input is always item.txt, the name the error locations are built from, and each call
    // reuses out.bin.
    CToolProcess::Result packRecord(const std::string& tag, const std::string& text)
    {
        const std::string input = scratch.write("item.txt", text);
        return CToolProcess::run(kRespack, {"record", tag, input, scratch.path("out.bin")}, scratch);
    }

    CScratchFolder scratch;
};

struct RecordCase
{
    const char* what;
    const char* tag;
    std::string text;
    // The expected payload after inflating, without the tag.
    std::string content;
};

TEST_F(ResourcePackerTest, ItemTextsBecomeRecordsOfTheirPayload)
{
    // A CR LF pair goes as one line end, and only one is removed: "two\nlines\n\n" keeps its first
    // trailing newline. In the last case the values of one item join into a single block of 18
    // bytes: 4 for -2, stored as 0xFFFFFFFE, 4 for 7, and 4 + 6 for the string a"b\c with its
    // newline.
    const RecordCase cases[] = {
        {"value with a CR LF line end", "dstr", "1.25\r\n", streamString("1.25")},
        {"only the last line end goes", "dstr", "two\nlines\n\n", streamString("two\nlines\n")},
        {"empty value", "dstr", "", streamString("")},
        {"longest value a reader takes", "dstr", std::string(61440, 'x'), streamString(std::string(61440, 'x'))},
        {"empty list", "alst", "# nothing yet\n", u32(0)},
        {"indented values and comments", "alst",
         "bank B\n  # an indented comment\npreset P\nitem k i32 -2\n\tu32 7 str \"a\\\"b\\\\c\\n\"\n",
         u32(1) + streamString("B") + u32(1) + streamString("P") + u32(1) + streamString("k") + u32(18) +
             u32(0xFFFFFFFE) + u32(7) + streamString("a\"b\\c\n")},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CToolProcess::Result result = packRecord(c.tag, c.text);
        // Must end the test on failure, since out.bin could still hold the record of the case
        // before.
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
        const CRecordInflater::Record record = CRecordInflater::inflate(scratch.read("out.bin"));
        EXPECT_EQ(record.tag, c.tag);
        EXPECT_EQ(record.content, c.content);
    }
}

struct MalformedRecordCase
{
    const char* what;
    const char* tag;
    std::string text;
    int line; // 0: the message names no line
    const char* message;
};

TEST_F(ResourcePackerTest, MalformedItemTextFailsWithFileAndLineAndWritesNothing)
{
    const std::string item = "bank\npreset p\nitem k ";
    // Several cases sit one step past a limit: 61441 bytes against the 61440 accepted above,
    // 4294967296 is 2^32 and 2147483648 is 2^31. The last text breaks off a three-byte UTF-8
    // sequence after two bytes.
    const MalformedRecordCase cases[] = {
        {"value too long to read back", "dstr", std::string(61441, 'x'), 0, "at most 61440 can be read back"},
        {"value not UTF-8", "dstr", "ok\n\xFF", 2, "the value is not valid UTF-8"},
        {"tag without a readable form", "abnk", "bank\n", 0, "no readable form is known for records tagged 'abnk'"},
        {"preset before a bank", "alst", "# c\npreset p\n", 2, "'preset' before any 'bank'"},
        {"item before a preset", "alst", "bank\nitem k u32 1\n", 2, "'item' before any 'preset'"},
        {"indented line without an item", "alst", "bank\n  u32 1\n", 2, "no item stands above it"},
        {"unknown entry", "alst", "bank\nfolder x\n", 2, "unknown entry 'folder'"},
        {"item without a key", "alst", "bank\npreset p\nitem\n", 3, "'item' needs a key"},
        {"repeated key", "alst", item + "u32 1\nitem k u32 2\n", 4, "item 'k' appears twice in this preset"},
        {"unknown value type", "alst", item + "u16 1\n", 3, "unknown value type 'u16'"},
        {"missing operand", "alst", item + "u32\n", 3, "'u32' needs a value"},
        {"negative u32", "alst", item + "u32 -1\n", 3, "'-1' is not a valid u32"},
        {"u32 beyond 32 bits", "alst", item + "u32 4294967296\n", 3, "'4294967296' is not a valid u32"},
        {"i32 beyond 32 bits", "alst", item + "i32 2147483648\n", 3, "'2147483648' is not a valid i32"},
        {"trailing garbage", "alst", item + "u32 12ab\n", 3, "'12ab' is not a valid u32"},
        {"NaN", "alst", item + "f64 nan\n", 3, "f64 values must be finite"},
        {"double overflow", "alst", item + "f64 1e999\n", 3, "'1e999' is not a valid f64"},
        {"odd hex digits", "alst", item + "hex 123\n", 3, "hex needs two digits per byte"},
        {"bad hex digit", "alst", item + "hex 0g\n", 3, "'0g' is not a hex byte string"},
        {"unquoted string", "alst", item + "str abc\n", 3, "str needs a text in double quotes"},
        {"unclosed string", "alst", item + "str \"abc\n", 3, "the quoted text is not closed"},
        {"unknown escape", "alst", item + "str \"a\\qb\"\n", 3, "unknown escape"},
        {"text glued to a string", "alst", item + "str \"a\"u32 1\n", 3, "expected a blank after the quoted text"},
        {"string too long to read back", "alst", item + "str \"" + std::string(61441, 'y') + "\"\n", 3,
         "string longer than 61440 bytes"},
        {"file not UTF-8", "alst", "bank \xE2\x82\n", 1, "the file is not valid UTF-8"},
    };
    for (const MalformedRecordCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CToolProcess::Result result = packRecord(c.tag, c.text);
        EXPECT_EQ(result.exitCode, 1);
        const std::string location =
            scratch.path("item.txt") + (c.line ? ":" + std::to_string(c.line) : std::string()) + ": error: ";
        // Searching backwards from position 0 can match only at the very start, so no other output
        // may come before the location.
        EXPECT_EQ(result.errorText.rfind(location, 0), 0u) << result.errorText;
        EXPECT_NE(result.errorText.find(c.message), std::string::npos) << result.errorText;
        EXPECT_FALSE(scratch.exists("out.bin"));
        EXPECT_FALSE(scratch.exists("out.bin.tmp"));
    }
}

TEST_F(ResourcePackerTest, BadManifestFailsWithFileAndLineAndWritesNothing)
{
    // A file that exists, so the manifests that list it fail for the fault they are named after
    // and not for a missing file.
    const std::string blob = scratch.write("blob.bin", "x");
    const struct
    {
        const char* what;
        std::string manifest;
        std::string location;
        const char* message;
    } cases[] = {
        {"line without a tab", "a\t" + blob + "\nb " + blob + "\n", "manifest.txt:2", "expected \"<name><TAB><file>\""},
        {"empty name", "\t" + blob + "\n", "manifest.txt:1", "a resource needs a name"},
        {"name listed twice", "a\t" + blob + "\n\na\t" + blob + "\n", "manifest.txt:3",
         "resource name 'a' is listed twice"},
        {"missing file", "a\t" + scratch.path("absent.bin") + "\n", "absent.bin", "cannot open for reading"},
        {"folder listed as a file", "a\t" + scratch.path(".") + "\n", ".", "is a folder, not a file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string manifest = scratch.write("manifest.txt", c.manifest);
        const CToolProcess::Result result =
            CToolProcess::run(kRespack, {"directory", manifest, scratch.path("out.cpp")}, scratch);
        EXPECT_EQ(result.exitCode, 1);
        // scratch.path() builds the location just as it built the manifest's entries, so
        // "absent.bin" and "." match what the packer was given.
        EXPECT_EQ(result.errorText.rfind(scratch.path(c.location) + ": error: ", 0), 0u) << result.errorText;
        EXPECT_NE(result.errorText.find(c.message), std::string::npos) << result.errorText;
        EXPECT_FALSE(scratch.exists("out.cpp"));
        EXPECT_FALSE(scratch.exists("out.cpp.tmp"));
    }
}

} // namespace
} // namespace zyn
