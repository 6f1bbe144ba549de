/*
 * Sends simulated key strokes through the headless desktop to a hidden window holding the keyboard
 * hook, and compares the resulting key events with expected lists. The window procedure translates
 * hook messages and appends the events to a log shared with the tests. Ordinary key messages are
 * logged under a different prefix, so a key that bypasses the hook spoils the comparison.
 */
#include "Platform/CKeyState.h"
#include "Platform/CSysWindow.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CSystemKeyState.h"
#include "UI/CWindowTranslation.h"
#include "UI/KeyboardHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// What an editor window made of the keys that reached it, as
// "key-press:97" lines; window messages of the ordinary key path as "WM:...".
std::vector<std::string>& keyPathLog()
{
    // Shared because the window procedure is a plain function with no access to the fixture; SetUp
    // empties it so that no test sees another's keys.
    static std::vector<std::string> log;
    return log;
}

int64_t keyPathWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == CWindowMessageId::kKeyDown || message == CWindowMessageId::kKeyUp) {
        keyPathLog().push_back("WM:" + std::to_string(wparam));
        return 0;
    }
    if (message != kHookKeyDownMessage && message != kHookKeyUpMessage)
        return CSysWindow::defaultProc(window, message, wparam, lparam);
    CSystemKeyState keys;
    CWindowTranslation out;
    translateWindowMessage(message, wparam, lparam, CWindowMessageContext{}, keys, out);
    // One message can yield no event at all, and then nothing is logged.
    for (int32_t i = 0; i < out.eventCount; ++i)
        keyPathLog().push_back(std::string(out.events[i].name) + ":" +
                               std::to_string(out.events[i].find("keycode")->value));
    return 0;
}

const char16_t* const kKeyPathClass = u"ZynHeadlessKeyPathWindow";

class CHeadlessKeyPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CHeadlessDesktop::reset();
        keyPathLog().clear();
        // The class must exist before a window can be created from it; 0 means success.
        ASSERT_EQ(CSysWindow::registerClass(kKeyPathClass, &keyPathWindowProc, 0), 0u);
        uint32_t code = 0;
        window = CSysWindow::createHidden(kKeyPathClass, code);
        ASSERT_NE(window, nullptr);
    }
    // Undoes SetUp in reverse: the hook lets go of the window before it is destroyed, and the
    // class goes last because a window still uses it. GoogleTest also runs this after a failed
    // SetUp, when window may still be null.
    void TearDown() override
    {
        detachKeyboardHook(window);
        CSysWindow::destroy(window);
        CSysWindow::unregisterClass(kKeyPathClass);
        CHeadlessDesktop::reset();
    }

    void type(uint32_t virtualKey)
    {
        CHeadlessDesktop::key(virtualKey, true);
        CHeadlessDesktop::key(virtualKey, false);
    }

    void* window = nullptr;
};

TEST_F(CHeadlessKeyPathTest, KeysTakeTheHookPathWhileAWindowHoldsIt)
{
    attachKeyboardHook(window);
    CHeadlessDesktop::key(CVirtualKey::kShift, true);
    type('A');
    CHeadlessDesktop::key(CVirtualKey::kShift, false);
    type(CVirtualKey::kLeft);
    type(CVirtualKey::kF1);
    // F1 leaves no line here, neither as a key event nor as "WM:".
    const std::vector<std::string> expected = {
        "key-press:" + std::to_string(0x7F13), "key-press:65", "key-release:65",
        "key-release:" + std::to_string(0x7F13), "key-press:" + std::to_string(0x7F0B),
        "key-release:" + std::to_string(0x7F0B),
    };
    EXPECT_EQ(keyPathLog(), expected);
}

TEST_F(CHeadlessKeyPathTest, ControlLettersComeBackAsCapitals)
{
    attachKeyboardHook(window);
    CHeadlessDesktop::key(CVirtualKey::kControl, true);
    type('C');
    CHeadlessDesktop::key(CVirtualKey::kControl, false);
    // Control with C ordinarily produces control character 3; the log must show the letter, 67,
    // for both press and release.
    const std::vector<std::string> expected = {"key-press:" + std::to_string(0x7F12), "key-press:67",
                                               "key-release:67", "key-release:" + std::to_string(0x7F12)};
    EXPECT_EQ(keyPathLog(), expected);
}

// The release of the accent key is translated too; it must leave the accent
// waiting for the letter.
TEST_F(CHeadlessKeyPathTest, AnAccentReleasedBeforeItsLetterStillComposes)
{
    CHeadlessDesktop::setDeadKeys(true);
    attachKeyboardHook(window);
    type(CVirtualKey::kOem7);
    type('E');
    // Stops the test before front() is called on an empty log, which would be undefined.
    ASSERT_FALSE(keyPathLog().empty());
    // The first line is already the composed letter, 0xE9 (233), so the accent key's own press and
    // release must log nothing.
    EXPECT_EQ(keyPathLog().front(), "key-press:" + std::to_string(0xE9));
}

} // namespace
} // namespace zyn
