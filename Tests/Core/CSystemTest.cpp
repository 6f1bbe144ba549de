/*
 * Checks CSystem's error window, module path and event posting by what they leave behind: the
 * texts recorded for the last window, the lines sent to the trace listener, and the message
 * waiting in this thread's queue. The listener, the close-at-once switch and the module path are
 * reached through static calls and outlive a single check, so helpers put the first two back after
 * use, and the path cases depend on their order.
 */
#include "Core/CError.h"
#include "Core/CSystem.h"
#include "Core/CTrace.h"
#include "Core/CTraceListener.h"
#include "Platform/CErrorWindow.h"
#include "Platform/CMessageQueue.h"
#include "Tests/Core/CStringTestSupport.h"
#include "Tests/Core/CWideTextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// Listens to the trace for as long as it lives. The destructor sets the listener to null instead
// of restoring an earlier one, so recorders must not overlap: when an inner one ended, the outer
// one would hear nothing more.
class CTraceRecorder : public CTraceListener
{
public:
    CTraceRecorder() { CTrace::setListener(this); }
    ~CTraceRecorder() override { CTrace::setListener(nullptr); }
    void onTraceLine(const CString& line) override { lines.push_back(units(line)); }
    std::vector<std::u16string> lines;
};

// Shows through the platform's recorder: the window closes at once, and
// without a display the texts only go to stderr.
CErrorWindow::Record showAndRecord(CError* error)
{
    // This has to be set before the window is shown, and it is reset afterwards so that the
    // setting does not leak into later tests.
    CErrorWindow::setCloseAtOnce(true);
    ::testing::internal::CaptureStderr();
    CSystem::showErrorWindow(error);
    ::testing::internal::GetCapturedStderr();
    CErrorWindow::setCloseAtOnce(false);
    CErrorWindow::Record record;
    // ASSERT cannot be used in a function that returns a value, so on failure the caller gets a
    // default record and its own checks fail too.
    EXPECT_TRUE(CErrorWindow::lastShown(record));
    return record;
}

TEST(CSystemTest, ErrorWindowShowsEveryErrorLineAndTracesThem)
{
    // The first entry has a message: its leading @ key is dropped and %1 becomes x, which gives
    // "Broken x." above the location. The second has no message, only a location with "ui.main"
    // after it, so the two entries make three lines.
    CError* error = CError::add(nullptr, CString("Sources/Core/CA"), 1, CString(), CString("@zynstr_A_b_C Broken %1."),
                                CString("x"));
    error = CError::add(error, CString("Sources/Core/CB"), 2, CString("ui.main"));
    CTraceRecorder trace;
    CErrorWindow::Record record = showAndRecord(error);

    EXPECT_EQ(record.title, u"Zynthar Application Message");
    EXPECT_EQ(record.notice,
              u"An issue has happened when executing Zynthar application.\n\nIf this issue persists please contact "
              u"Zynthar support staff as soon as possible. Please copy the following information to the clipboard "
              u"by selecting its text and pressing Ctrl+Insert, and send it via e-mail to support@zynthar.com. Use "
              u"Shift+Insert to insert information from the clipboard into your e-mail message.");
    EXPECT_EQ(record.details, u"Broken x.\r\nSources/Core/CA( 1 )\r\nSources/Core/CB( 2 ) // ui.main\r\n");
    // The trace gets the same lines one at a time, without the line ends used in the window.
    EXPECT_EQ(trace.lines, (std::vector<std::u16string>{u"Broken x.", u"Sources/Core/CA( 1 )",
                                                         u"Sources/Core/CB( 2 ) // ui.main"}));
}

TEST(CSystemTest, ErrorWindowWithoutAnErrorSaysSo)
{
    CTraceRecorder trace;
    CErrorWindow::Record record = showAndRecord(nullptr);
    EXPECT_EQ(record.details, u"<no details>");
    EXPECT_EQ(record.title, u"Zynthar Application Message");
    // The placeholder for a missing error appears only in the window.
    EXPECT_TRUE(trace.lines.empty());
}

TEST(CSystemTest, ModulePathUsesSlashesAndTheFolderKeepsTheLastOne)
{
    struct Case
    {
        const char16_t* systemName;
        const char16_t* path;
        const char16_t* folder;
    };
    // Run in order: a name without a slash, and no name, leave what the
    // cases before them recorded.
    const Case cases[] = {
        {u"C:\\Plug-Ins\\x.dll", u"C:/Plug-Ins/x.dll", u"C:/Plug-Ins/"},
        {u"/usr/lib/vst/m\u00fcnster \u20ac.so", u"/usr/lib/vst/m\u00fcnster \u20ac.so", u"/usr/lib/vst/"},
        {u"\\\\host\\share/y.dll", u"//host/share/y.dll", u"//host/share/"},
        {u"bare.dll", u"bare.dll", u"//host/share/"},
        {u"", u"bare.dll", u"//host/share/"},
    };
    for (const Case& c : cases) {
        CSystem::setModulePath(wideText(c.systemName));
        EXPECT_EQ(units(CSystem::modulePath()), c.path);
        // The folder is the path up to and including its last slash, taken after backslashes are
        // turned round.
        EXPECT_EQ(units(CSystem::moduleFolder()), c.folder);
        // The path is 16-bit even when the name is plain ASCII.
        EXPECT_TRUE(CSystem::modulePath().isWide());
    }

    // The tests are linked into their program, so the module is that program.
    CSystem::initModulePath();
    const std::u16string path = units(CSystem::modulePath());
    const std::u16string folder = units(CSystem::moduleFolder());
    EXPECT_EQ(path.find(u'\\'), std::u16string::npos);
    EXPECT_NE(path.find(u"zyn_core_tests"), std::u16string::npos);
    // back() on an empty string is undefined, so the test must stop here if there is no folder.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    // The folder must be a prefix of the path with no slash after it, which proves that the cut is
    // at the last one.
    EXPECT_EQ(path.compare(0, folder.size(), folder), 0);
    EXPECT_EQ(path.find(u'/', folder.size()), std::u16string::npos);
}

TEST(CSystemTest, SendEventPostsOrSaysWhyItCouldNot)
{
    constexpr uint32_t kMessage = 0x1400;
    CPostedMessage taken;
    // Messages left by earlier code are drained first, so the one taken below is the one sent
    // here.
    while (CMessageQueue::takeThreadMessage(taken)) {
    }
    // With a null target the message goes to the calling thread's own queue, and a null result
    // means success.
    EXPECT_EQ(CSystem::sendEvent(nullptr, kMessage, -7), nullptr);
    ASSERT_TRUE(CMessageQueue::takeThreadMessage(taken));
    EXPECT_EQ(taken.message, kMessage);
    EXPECT_EQ(taken.wparam, 0u);
    EXPECT_EQ(taken.lparam, -7);

    CError* error = CSystem::sendEvent(reinterpret_cast<void*>(uintptr_t(0x1234)), kMessage, 0);
    ASSERT_NE(error, nullptr);
    ASSERT_EQ(error->lineCount(), 2);
    EXPECT_EQ(units(error->line(0)), u"Post message error 1400.");
    // Only the start of the location is compared, so edits that move the line in the source do not
    // break the test.
    EXPECT_EQ(units(error->line(1)).rfind(u"Sources/Core/CSystem( ", 0), 0u);
    // The returned error belongs to the caller, which has to delete it.
    delete error;
}

} // namespace
} // namespace zyn
