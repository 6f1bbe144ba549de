/*
 * Checks how UTF-8 text is split into lines and decoded, from a file and from memory. readAll
 * drives one reader to the end of its data and returns the lines, which the tests compare with the
 * expected ones through the equality of Line. The table cases and the buffer boundary cases run
 * from both sources, so a difference between the two shows as a failure. Errors come back as
 * objects that the caller deletes; a null pointer means success.
 */
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CTextReaderLine.h"
#include "Tests/Core/CStringTestSupport.h"
#include "Tests/Core/CWideTextSupport.h"
#include "Tests/Platform/CTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zyn {
namespace {

struct Line
{
    std::u16string text;
    bool wide;
    // The character that ended the line: 10 for a line feed, 0 when the data ended.
    int32_t last;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line)
{
    out << '"';
    for (char16_t c : line.text) {
        if (c >= 0x20 && c < 0x7F)
            out << char(c);
        else
            out << "\\u" << std::hex << int(c) << std::dec;
    }
    return out << '"' << (line.wide ? " wide" : "") << " last " << line.last;
}

// Every line of the bytes, read until the last character is 0: from a file
// holding them, or from memory, which must read the same.
std::vector<Line> readAll(const CTempFolder& temp, const std::string& bytes, bool fromMemory = false)
{
    CTextReaderLine reader;
    if (fromMemory) {
        reader.openMemory(bytes.data(), int32_t(bytes.size()), CTextReaderLine::kUtf8);
    } else {
        const std::u16string path = temp.path(u"lines.txt");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it.
        std::ofstream(temp.root() / "lines.txt", std::ios::binary) << bytes;
        CError* error = reader.open(wideText(path), CTextReaderLine::kUtf8);
        EXPECT_EQ(error, nullptr);
        delete error;
    }
    CError* error = nullptr;
    std::vector<Line> lines;
    // The 10 only gets the loop started. If a reader never reported 0, the cap would end the loop
    // at 100 lines.
    for (int32_t last = 10; last != 0 && lines.size() < 100;) {
        CString line;
        error = reader.readLine(line, last);
        EXPECT_EQ(error, nullptr);
        delete error;
        lines.push_back({units(line), line.isWide(), last});
    }
    return lines;
}

TEST(CTextReaderLineTest, SplitsLinesAndDecodesUtf8)
{
    const std::u16string longLine(100, u'q');
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<Line> lines;
    };
    // A line feed at the very end leaves one more, empty line: "a\n" gives "a" with 10, then ""
    // with 0. A CR is dropped wherever it stands. U+1F3B5 loses its upper bits and becomes U+F3B5,
    // not a surrogate pair.
    const Case cases[] = {
        {"no final line feed", "1,2\n3,4", {{u"1,2", false, 10}, {u"3,4", false, 0}}},
        {"final line feed", "a\n", {{u"a", false, 10}, {u"", false, 0}}},
        {"empty file", "", {{u"", false, 0}}},
        {"CR LF and a lone CR", "a\r\nb\rc\r\n", {{u"a", false, 10}, {u"bc", false, 10}, {u"", false, 0}}},
        {"byte-order mark", "\xEF\xBB\xBFx\ny", {{u"\uFEFFx", true, 10}, {u"y", false, 0}}},
        {"Latin-1 stays 8-bit", "caf\xC3\xA9", {{u"caf\u00E9", false, 0}}},
        {"above U+FFFF keeps 16 bits", "\xF0\x9F\x8E\xB5!", {{u"\uF3B5!", true, 0}}},
        {"stray and impossible bytes skipped", "a\x80" "b\xBF\xF8\xFF" "c", {{u"abc", false, 0}}},
        {"data ends inside a character", "ab\xE2\x82", {{u"ab", false, 0}}},
        {"a zero character ends the data", std::string("a\0b\n", 4), {{u"a", false, 0}}},
        {"lines outgrow their first room", std::string(100, 'q') + "\n", {{longLine, false, 10}, {u"", false, 0}}},
    };
    CTempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(temp, c.bytes), c.lines);
        EXPECT_EQ(readAll(temp, c.bytes, true), c.lines) << "from memory";
    }
}

// A three-byte character ending the first buffer exactly, then split across
// its end after its first and after its second byte.
TEST(CTextReaderLineTest, ACharacterAcrossTheBufferBoundaryDecodesWhole)
{
    CTempFolder temp;
    for (int32_t before : {CTextReaderLine::kBufferBytes - 3, CTextReaderLine::kBufferBytes - 2,
                           CTextReaderLine::kBufferBytes - 1}) {
        SCOPED_TRACE(before);
        std::string bytes(size_t(before), 'x');
        bytes += "\xE2\x82\xAC\r\nend";
        for (bool fromMemory : {false, true}) {
            SCOPED_TRACE(fromMemory ? "from memory" : "from a file");
            const std::vector<Line> lines = readAll(temp, bytes, fromMemory);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].text, std::u16string(size_t(before), u'x') + u"\u20AC");
            // One character above U+00FF makes the whole line wide, including the thousands of x's
            // read before it.
            EXPECT_TRUE(lines[0].wide);
            EXPECT_EQ(lines[1], (Line{u"end", false, 0}));
        }
    }
}

TEST(CTextReaderLineTest, AFileThatCannotBeOpenedIsAnError)
{
    CTempFolder temp;
    CTextReaderLine reader;
    CError* error = reader.open(wideText(temp.path(u"missing.csv")), CTextReaderLine::kUtf8);
    ASSERT_NE(error, nullptr);
    const std::u16string last = units(error->line(error->lineCount() - 1));
    // The last line of an error names a source place. Searching backwards from position 0 can
    // match only at the start, so this is a prefix test.
    EXPECT_EQ(last.rfind(u"Sources/Core/CTextReaderLine( ", 0), 0u);
    delete error;
}

} // namespace
} // namespace zyn
