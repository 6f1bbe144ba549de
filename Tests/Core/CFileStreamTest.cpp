/*
 * Runs the file reader and writer against real files in a temporary folder. Where one class alone
 * is under test, plain standard streams prepare the input or check the result, so the other class
 * cannot hide its mistakes; one test writes and reads back through both. Failures are compared by
 * their full message, which names the file as the caller spelled it, the system's error number and
 * the open flags or byte counts.
 */
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Platform/CTempFolder.h"

#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zyn {
namespace {

// Copies the path one UTF-16 unit at a time. The string has to be wide and already resized before
// wchars() is written, since std::copy makes no room of its own.
CString nameOf(const std::u16string& path)
{
    CString s;
    s.widen();
    s.resize(int32_t(path.size()), false);
    std::copy(path.begin(), path.end(), s.wchars());
    return s;
}

std::string contentOf(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as stored, without any newline translation.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before a test opens it.
    std::ofstream(path, std::ios::binary) << content;
}

class CFileStreamTest : public ::testing::Test
{
protected:
    // The test framework makes a new fixture object for each test, so each test starts with its
    // own folder.
    CTempFolder m_folder;

    CString file(const char16_t* name) const { return nameOf(m_folder.path(name)); }
    std::string text(const char16_t* name) const { return narrowText(file(name)); }
};

TEST_F(CFileStreamTest, OpenFailuresNameTheFileAndTheSystemError)
{
    writeFile(m_folder.root() / "plain", "x");
    std::filesystem::create_directories(m_folder.root() / "folder");
    struct Case
    {
        const char16_t* name;
        uint32_t error;
    };
    // Three different reasons give three different numbers: a missing file in an existing folder
    // gives 2, a missing folder on the way gives 3, and a folder opened as if it were a file gives
    // 5.
    const Case cases[] = {{u"missing", 2}, {u"no-folder/file", 3}, {u"folder", 5}};
    for (const Case& c : cases) {
        CFileReader reader;
        EXPECT_EQ(takeMessage(reader.open(file(c.name), 0)),
                  "Unable to open file '" + text(c.name) + "' for reading (error " + std::to_string(c.error) + ", flags 0).");
        // A failed open leaves the reader closed and without a name, although the message could
        // still quote the path.
        EXPECT_FALSE(reader.isOpen());
        EXPECT_TRUE(reader.name().isEmpty());
    }
    CFileWriter writer;
    const std::vector<std::string> lines = takeLines(writer.open(file(u"no-folder/file"), 0, false));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unable to open file '" + text(u"no-folder/file") + "' for rewriting (error 3, flags 0).");
    // rfind() with position 0 can match just at the start, so this is a prefix check that leaves
    // the line number in the location open.
    EXPECT_EQ(lines[1].rfind("Sources/Core/CFileWriter( ", 0), 0u);
    // The same writer is tried again after its first failure. The wording follows the last
    // argument: "rewriting" for false, "appending" for true.
    EXPECT_EQ(takeMessage(writer.open(file(u"folder"), 2, true)),
              "Unable to open file '" + text(u"folder") + "' for appending (error 5, flags 2).");
}

TEST_F(CFileStreamTest, WrittenRecordsReadBack)
{
    {
        // No close() is called here. Leaving the scope destroys the writer, and the reader below
        // must then find the complete file.
        CFileWriter writer;
        ASSERT_EQ(writer.open(file(u"data.bin"), 0, false), nullptr);
        ASSERT_EQ(writer.writeInt(0xCAFEF00D), nullptr);
        // The text mixes letters below U+0100 with the euro sign, U+20AC, which does not fit into
        // one byte, so the string has to survive as wide text.
        ASSERT_EQ(writer.writeString(nameOf(u"Gr\u00FC\u00DFe \u20AC")), nullptr);
        ASSERT_EQ(writer.writeDouble(-2.5), nullptr);
        uint64_t position = 0, size = 0;
        ASSERT_EQ(writer.getPosition(position), nullptr);
        ASSERT_EQ(writer.getSize(size), nullptr);
        // After nothing but sequential writes the position stands at the end, so it equals the
        // size.
        EXPECT_EQ(position, size);
    }
    CFileReader reader;
    ASSERT_EQ(reader.open(file(u"data.bin"), 0), nullptr);
    uint32_t tag = 0;
    CString text;
    double value = 0;
    ASSERT_EQ(reader.readInt(tag), nullptr);
    ASSERT_EQ(reader.readString(text), nullptr);
    ASSERT_EQ(reader.readDouble(value), nullptr);
    EXPECT_EQ(tag, 0xCAFEF00Du);
    EXPECT_TRUE(text == nameOf(u"Gr\u00FC\u00DFe \u20AC"));
    EXPECT_EQ(value, -2.5);
    EXPECT_EQ(reader.getDataPtr(), nullptr);
    int32_t count = 8;
    uint8_t rest[8];
    // At the end of the file readStreamed() succeeds and lowers count from 8 to 0, where read()
    // would fail. It also proves that the three reads above used up every byte written.
    ASSERT_EQ(reader.readStreamed(rest, count), nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(reader.close(), nullptr);
    // Closing a reader that is already closed succeeds.
    ASSERT_EQ(reader.close(), nullptr);
}

TEST_F(CFileStreamTest, RewritingTruncatesAndAppendingContinuesAtTheEnd)
{
    writeFile(m_folder.root() / "f", "0123456789");
    {
        CFileWriter writer;
        // With true as the last argument the content is kept and the position starts at the end,
        // here 10, so "ab" lands behind the "9".
        ASSERT_EQ(writer.open(file(u"f"), 0, true), nullptr);
        uint64_t position = 0;
        ASSERT_EQ(writer.getPosition(position), nullptr);
        EXPECT_EQ(position, 10u);
        ASSERT_EQ(writer.write("ab", 2), nullptr);
    }
    EXPECT_EQ(contentOf(m_folder.root() / "f"), "0123456789ab");
    {
        CFileWriter writer;
        ASSERT_EQ(writer.open(file(u"f"), 0, false), nullptr);
        ASSERT_EQ(writer.write("xyz", 3), nullptr);
        // Opening with false has dropped the twelve old bytes. Going back to 1 and writing "Y"
        // replaces the "y" of "xyz" and leaves the length at 3. The refused count of -1 changes
        // nothing, as the content check at the end shows.
        ASSERT_EQ(writer.setPosition(1), nullptr);
        ASSERT_EQ(writer.write("Y", 1), nullptr);
        EXPECT_EQ(takeMessage(writer.write("Y", -1)), "Unable to write to file '" + text(u"f") + "' (invalid count -1).");
        ASSERT_EQ(writer.close(), nullptr);
    }
    EXPECT_EQ(contentOf(m_folder.root() / "f"), "xYz");
}

TEST_F(CFileStreamTest, ReadingPastTheEndFailsWithWhatWasRead)
{
    writeFile(m_folder.root() / "f", "0123456789");
    CFileReader reader;
    ASSERT_EQ(reader.open(file(u"f"), 0), nullptr);
    uint64_t size = 0;
    ASSERT_EQ(reader.getSize(size), nullptr);
    EXPECT_EQ(size, 10u);

    // Four bytes remain from position 6. The read of 10 fails, yet those four are in the buffer
    // and the position has moved to 10, so a caller must not expect a failed file read to leave
    // the position alone.
    ASSERT_EQ(reader.setPosition(6), nullptr);
    char buffer[10] = {};
    EXPECT_EQ(takeMessage(reader.read(buffer, 10)), "Unable to read from file '" + text(u"f") + "' (required 10 bytes, read 4 bytes).");
    EXPECT_EQ(std::string(buffer, 4), "6789");
    uint64_t position = 0;
    ASSERT_EQ(reader.getPosition(position), nullptr);
    EXPECT_EQ(position, 10u);

    // Moving past the end is no error in itself: the position becomes 10 + 5 = 15, and it is the
    // next read that fails, with 0 bytes.
    ASSERT_EQ(reader.consume(5), nullptr);
    EXPECT_EQ(takeMessage(reader.read(buffer, 1)), "Unable to read from file '" + text(u"f") + "' (required 1 bytes, read 0 bytes).");
    // 15 - 13 = 2, so the following two bytes are "23" and the position is then 4. Going back by
    // 100 from there would end below zero, which is refused.
    ASSERT_EQ(reader.consume(-13), nullptr);
    ASSERT_EQ(reader.read(buffer, 2), nullptr);
    EXPECT_EQ(std::string(buffer, 2), "23");
    EXPECT_EQ(takeMessage(reader.consume(-100)),
              "Unable to increment file's '" + text(u"f") + "' consume position by -100 (error 131).");
    EXPECT_EQ(takeMessage(reader.read(buffer, -1)), "Unable to read from file '" + text(u"f") + "' (invalid count -1).");
    // A refused count stays as the caller set it, while a successful streamed read replaces it
    // with the number of bytes read.
    int32_t count = -2;
    EXPECT_EQ(takeMessage(reader.readStreamed(buffer, count)), "Unable to read from file '" + text(u"f") + "' (invalid count -2).");
    EXPECT_EQ(count, -2);
}

TEST_F(CFileStreamTest, BackslashesReachTheSystemAsSlashesAndMessagesKeepThem)
{
    writeFile(m_folder.root() / "f", "abc");
    std::u16string back = m_folder.path(u"f");
    // Every separator is turned round, including those of the temporary folder itself. The file
    // must still be found, while name() keeps the spelling it was given.
    for (char16_t& c : back)
        if (c == u'/')
            c = u'\\';
    CFileReader reader;
    ASSERT_EQ(reader.open(nameOf(back), 0), nullptr);
    EXPECT_TRUE(reader.name() == nameOf(back));

    // The extra "x" names a missing file in the same folder. Error 2 rather than 3 shows that the
    // folder part of the path was still resolved.
    std::u16string missing = back + u"x";
    CFileReader other;
    const std::string message = takeMessage(other.open(nameOf(missing), 0));
    EXPECT_NE(message.find('\\'), std::string::npos);
    EXPECT_EQ(message, "Unable to open file '" + narrowText(nameOf(missing)) + "' for reading (error 2, flags 0).");
}

TEST_F(CFileStreamTest, ExclusiveFlagsKeepOtherOpensOut)
{
    writeFile(m_folder.root() / "f", "abc");
    // Each of these flag values must shut out a second reader, even one that asks for no flags
    // itself. After the first reader closes, the second gets in. Both readers live inside the loop
    // body, so the file is free again before the next round.
    for (const int32_t flags : {1, 2, 3}) {
        SCOPED_TRACE(flags);
        CFileReader first;
        ASSERT_EQ(first.open(file(u"f"), flags), nullptr);
        CFileReader second;
        EXPECT_EQ(takeMessage(second.open(file(u"f"), 0)), "Unable to open file '" + text(u"f") + "' for reading (error 32, flags 0).");
        ASSERT_EQ(first.close(), nullptr);
        ASSERT_EQ(second.open(file(u"f"), 0), nullptr);
    }
}

} // namespace
} // namespace zyn
