/*
 * Checks how errors collect text lines and how the trace writes them out. An error begins with an
 * optional formatted message line, and each further CError::add appends a location line, with
 * context if given, and returns the error to carry on with. Ownership differs by call: log leaves
 * the error to its caller, while takeText consumes it. The trace tests share a global listener and
 * log path, which their fixture sets and resets.
 */
#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Core/CTraceListener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zyn {
namespace {

// narrow changes the string in place, so it is applied to a copy and the caller's string keeps its
// width.
std::string text(const CString& s)
{
    CString n = s;
    n.narrow();
    return n.chars();
}

// Reads the lines without consuming the error, so the caller still has to delete it.
std::vector<std::string> lines(const CError* e)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < e->lineCount(); ++i)
        out.push_back(text(e->line(i)));
    return out;
}

struct MessageCase
{
    const char* message;
    const char* arg1;
    const char* expected; // nullptr: no message line
};

TEST(CErrorTest, MessageLinesDropTheIdentifierAndFormatFiveArguments)
{
    // The identifier runs from "@" to the first space, so "@abc" without a space is kept as text.
    // An identifier with nothing after it still gives an empty line, whereas an empty message
    // gives none. Only %1 to %5 are arguments; %6 to %9 vanish, and %% gives a single percent
    // sign.
    const MessageCase cases[] = {
        {"@zynstr_X_y_Z Text %1.", "7", "Text 7."},
        {"plain %1 text", "x", "plain x text"},
        {"@abc", "", "@abc"},
        {"@zynstr_X_y_Z ", "", ""},
        {"@id %6%7%8%9|%5", "", "|"},
        {"@id 100%% of %1", "x", "100% of x"},
        {"", "", nullptr},
    };
    for (const MessageCase& c : cases) {
        CError* e = CError::add(nullptr, CString("p"), 123, CString(), CString(c.message), CString(c.arg1));
        std::vector<std::string> expected;
        if (c.expected)
            expected.push_back(c.expected);
        expected.push_back("p( 123 )");
        EXPECT_EQ(lines(e), expected) << c.message;
        delete e;
    }
}

TEST(CErrorTest, ForwardingAddsOnlyLocationLinesWithContext)
{
    CError* e = CError::add(nullptr, CString("Sources/Core/CInputStream"), 10, CString(),
                            CString("@zynstr_C_m_Id Failed %1 of %2."), CString("3"), CString("4"));
    // Passing the existing error adds to it, and the result must replace e. The message was
    // already formatted with its arguments, so forwarding adds a location only.
    e = CError::add(e, CString("Sources/Core/CFileReader"), 20);
    e = CError::add(e, CString("Sources/Core/CObject"), 30, CString("ui.main"));
    EXPECT_EQ(lines(e), (std::vector<std::string>{"Failed 3 of 4.", "Sources/Core/CInputStream( 10 )",
                                                  "Sources/Core/CFileReader( 20 )",
                                                  "Sources/Core/CObject( 30 ) // ui.main"}));
    delete e;
}

TEST(CErrorTest, LineArrayGrowsPastItsInlineRoom)
{
    // Starting from null, the first add creates the error; with no message, each of the 20 calls
    // adds exactly one line.
    CError* e = nullptr;
    for (int i = 0; i < 20; ++i)
        e = CError::add(e, CString("f"), i);
    ASSERT_EQ(e->lineCount(), 20);
    EXPECT_EQ(text(e->line(19)), "f( 19 )");
    delete e;
}

TEST(CErrorTest, CompilerFileNameLosesItsExtension)
{
    CError* e = CError::add(nullptr, ZYN_HERE);
    const std::string line = text(e->line(0));
    EXPECT_EQ(line.rfind("Tests/Core/CErrorTest( ", 0), 0u) << line;
    delete e;
    // The dot belongs to the folder, not to the last path part, so nothing may be cut off.
    EXPECT_EQ(text(CError::sourcePathOf("a.b/c")), "a.b/c");
}

TEST(CErrorTest, WideContextWidensTheLocationLine)
{
    CString context("ui.");
    CString wide;
    // These three UTF-8 bytes encode U+20AC, which does not fit a narrow character. One such
    // character makes the whole line wide and must survive as its last one.
    wide.assignUtf8("\xE2\x82\xAC");
    context.append(wide);
    CError* e = CError::add(nullptr, CString("p"), 1, context);
    EXPECT_TRUE(e->line(0).isWide());
    EXPECT_EQ(e->line(0).at(e->line(0).length() - 1), 0x20AC);
    delete e;
}

TEST(CErrorTest, TakeTextGivesFirstOrAllLinesAndConsumesTheError)
{
    CString out("stale");
    // A null error gives false and also clears out, so no stale text is left behind.
    EXPECT_FALSE(CError::takeText(nullptr, out, true));
    EXPECT_TRUE(out.isEmpty());

    CError* e = CError::add(nullptr, CString("p"), 1, CString(), CString("@id First."));
    // takeText has consumed the error, so there is no delete here. Each line it returns, the last
    // included, ends in CR LF.
    EXPECT_TRUE(CError::takeText(e, out, false));
    EXPECT_EQ(text(out), "First.\r\n");

    e = CError::add(nullptr, CString("p"), 1, CString(), CString("@id First."));
    EXPECT_TRUE(CError::takeText(e, out, true));
    EXPECT_EQ(text(out), "First.\r\np( 1 )\r\n");
}

class RecordingListener : public CTraceListener
{
public:
    void onTraceLine(const CString& line) override { seen.push_back(text(line)); }
    std::vector<std::string> seen;
};

class CTraceTest : public ::testing::Test
{
protected:
    void SetUp() override { CTrace::setListener(&listener); }
    void TearDown() override
    {
        // The listener is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed. The log path is reset too, or later tests would go on
        // writing to this file.
        CTrace::setListener(nullptr);
        CTrace::setLogPath(CString());
    }
    RecordingListener listener;
};

TEST_F(CTraceTest, LogWritesEachLineAndKeepsTheError)
{
    CError* e = CError::add(nullptr, CString("p"), 7, CString("ctx"), CString("@id Broken %1."), CString("x"));
    CError::log(e);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"Broken x.", "p( 7 ) // ctx"}));
    ASSERT_EQ(e->lineCount(), 2);
    // Logging does not take ownership, so the error is still intact above and must be deleted
    // here.
    delete e;
}

TEST_F(CTraceTest, ContextIsJoinedAndLongLinesAreBounded)
{
    CTrace::write(CString("ui.main"), "Color not found: '%s'", "red");
    const std::string huge(5000, 'x');
    CTrace::write(CString(huge.c_str()), "%s", huge.c_str());
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen[0], "Color not found: 'red' // ui.main");
    // The message is cut to 1023 characters, the separator takes 4, and the context gets the
    // remaining 1020, which makes 2047.
    EXPECT_EQ(listener.seen[1].size(), 2047u);
    EXPECT_EQ(listener.seen[1].substr(1023, 4), " // ");
}

TEST_F(CTraceTest, FirstWriteReplacesTheFileLaterLinesAppend)
{
    const std::string path = ::testing::TempDir() + "zyn_trace_test.log";
    {
        // Binary mode, here and when reading back, keeps CR LF untranslated on Windows. The block
        // closes the file before the trace opens it.
        std::ofstream old(path, std::ios::binary);
        old << "old content\r\n";
    }
    CTrace::setLogPath(CString(path.c_str()));
    // The first write after setting the path discards the old content; the second must append to
    // it. An empty context adds no separator.
    CTrace::write(CString(), "first %i", 1);
    CTrace::write(CString(), "second");
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "first 1\r\nsecond\r\n");
    std::remove(path.c_str());
}

} // namespace
} // namespace zyn
