/*
 * Feeds raw window messages to translateWindowMessage and checks the translation it fills in: the
 * action, the focus and mouse-leave flags, and the named events with their attributes. The inputs
 * are a message with its two parameters, a context with the window's position and update
 * rectangle, and a scripted keyboard in place of the real one, so no window is needed. Most tests
 * walk a table of rows through the translate helper and compare attributes by position, which
 * makes their order part of what is tested. The last test covers the step from key codes to
 * editing shortcuts.
 */
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "UI/CKeyCode.h"
#include "UI/CKeyStateProvider.h"
#include "UI/CWindowTranslation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using Msg = CWindowMessageId;
using Action = CWindowTranslation::Action;

// A keyboard given by the test: keys held down and what the next
// translation returns.
class CTableKeys : public CKeyStateProvider
{
public:
    std::vector<uint32_t> down;
    std::u16string units;
    // Set apart from the units, because a translation can return something other than the number
    // of units written: -1 for a dead key, or 12 when only eight units are given.
    int32_t result = 0;
    int32_t translations = 0;
    bool lastKeyUp = false;

    bool isKeyDown(uint32_t virtualKey) override
    {
        for (uint32_t key : down)
            if (key == virtualKey)
                return true;
        return false;
    }
    // Ignores which key is asked about and plays back the scripted answer. The copy stops at the
    // buffer's capacity, but the result is returned as it was set, so the caller can be told of
    // more units than it received.
    int32_t translateKey(uint32_t, bool keyUp, char16_t* buffer, int32_t capacity) override
    {
        ++translations;
        lastKeyUp = keyUp;
        for (int32_t i = 0; i < int32_t(units.size()) && i < capacity; ++i)
            buffer[i] = units[size_t(i)];
        return result;
    }
};

using CExpectedAttrs = std::vector<std::pair<const char*, int32_t>>;

// The event carries exactly these attributes, in this order.
void expectAttrs(const CWindowEvent& event, const CExpectedAttrs& expected, const char* label)
{
    // A failed ASSERT leaves only this helper, not the test that called it. It has to come before
    // the loop, which would otherwise read attributes the event doesn't have.
    ASSERT_EQ(event.attrCount, int32_t(expected.size())) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(event.attrs[i].name, expected[i].first) << label << " #" << i;
        EXPECT_EQ(event.attrs[i].value, expected[i].second) << label << " " << expected[i].first;
    }
}

// Starts every call from a fresh result, so no flag or event is carried over from an earlier
// message. Tests that leave out the context rely on its defaults: the window at 0, 0 and clicks
// taking the focus.
CWindowTranslation translate(uint32_t message, uint64_t wparam, int64_t lparam, CKeyStateProvider& keys,
                             const CWindowMessageContext& context = CWindowMessageContext{})
{
    CWindowTranslation out;
    translateWindowMessage(message, wparam, lparam, context, keys, out);
    return out;
}

TEST(CWindowTranslationTest, ButtonMessagesGiveTheirButtonPressAndDoubleClick)
{
    struct Row
    {
        uint32_t message;
        int32_t button;
        int32_t down;
        int32_t doubleClick;
    };
    // A double click counts as a press too: its rows expect both "is-button-down" and
    // "is-double-click" to be 1.
    const Row rows[] = {
        {Msg::kLButtonDown, 'L', 1, 0}, {Msg::kLButtonUp, 'L', 0, 0}, {Msg::kLButtonDoubleClick, 'L', 1, 1},
        {Msg::kRButtonDown, 'R', 1, 0}, {Msg::kRButtonUp, 'R', 0, 0}, {Msg::kRButtonDoubleClick, 'R', 1, 1},
        {Msg::kMButtonDown, 'M', 1, 0}, {Msg::kMButtonUp, 'M', 0, 0}, {Msg::kMButtonDoubleClick, 'M', 1, 1},
    };
    CTableKeys keys;
    // Mouse messages carry Shift and Ctrl in wparam but not Alt, so "is-alt" can only come from
    // the keyboard.
    keys.down = {CVirtualKey::kMenu};
    CWindowMessageContext context;
    // Button positions arrive relative to the window and are reported in screen pixels: 100 + 7
    // gives x 107, and 50 + 9 gives y 59.
    context.windowLeft = 100;
    context.windowTop = 50;
    // The same held buttons go with every row, so "is-button-l" stays 1 even for the release of L
    // or a press of R. It tells what wparam says is held, while "button" names the one that
    // changed.
    const uint64_t wparam = Msg::kMouseLeft | Msg::kMouseShift | Msg::kMouseControl;
    for (const Row& row : rows) {
        const std::string label = "message " + std::to_string(row.message);
        const CWindowTranslation out = translate(row.message, wparam, Msg::packPoint(7, 9), keys, context);
        EXPECT_EQ(out.action, Action::kHandled) << label;
        EXPECT_EQ(out.setFocusFirst, row.down == 1) << label;
        ASSERT_EQ(out.eventCount, 1) << label;
        EXPECT_STREQ(out.events[0].name, "mouse-button") << label;
        expectAttrs(out.events[0],
                    {{"x", 107}, {"y", 59}, {"is-button-l", 1}, {"is-button-r", 0}, {"is-alt", 1}, {"is-ctrl", 1},
                     {"is-shift", 1}, {"button", row.button}, {"is-button-down", row.down},
                     {"is-double-click", row.doubleClick}},
                    label.c_str());
    }
}

TEST(CWindowTranslationTest, PressTakesTheFocusOnlyWhereTheHostLetsClicksTakeIt)
{
    CTableKeys keys;
    CWindowMessageContext context;
    context.clickTakesFocus = false;
    EXPECT_FALSE(translate(Msg::kLButtonDown, 0, 0, keys, context).setFocusFirst);
    // The default context lets an ordinary press take the focus, as the test above shows, but an
    // extended button doesn't take it even then.
    EXPECT_FALSE(translate(Msg::kXButtonDown, uint64_t(Msg::kXButton1) << 16, 0, keys).setFocusFirst);
}

TEST(CWindowTranslationTest, ExtendedButtonsAreNumberedOppositeToTheSystemNames)
{
    struct Row
    {
        uint32_t message;
        uint32_t which;
        uint64_t flags;
        int32_t xbutton; // 0: absent
        int32_t down;
        int32_t doubleClick;
    };
    // The system's first extended button is reported as 2 and its second as 1, and the held flags
    // are swapped in the same way. The last row has a button number that is neither: the event is
    // still sent, but without "xbutton".
    const Row rows[] = {
        {Msg::kXButtonDown, Msg::kXButton1, Msg::kMouseX1, 2, 1, 0},
        {Msg::kXButtonUp, Msg::kXButton2, Msg::kMouseX2, 1, 0, 0},
        {Msg::kXButtonDoubleClick, Msg::kXButton2, Msg::kMouseX2 | Msg::kMouseControl, 1, 1, 1},
        {Msg::kXButtonDown, 3, 0, 0, 1, 0},
    };
    CTableKeys keys;
    keys.down = {CVirtualKey::kMenu};
    for (const Row& row : rows) {
        const std::string label = "xbutton message " + std::to_string(row.message) + "/" + std::to_string(row.which);
        // The high word of wparam says which extended button changed, and the low word holds the
        // flags for what is held down.
        const CWindowTranslation out =
            translate(row.message, (uint64_t(row.which) << 16) | row.flags, Msg::packPoint(3, 4), keys);
        ASSERT_EQ(out.eventCount, 1) << label;
        EXPECT_STREQ(out.events[0].name, "mouse-xbutton") << label;
        CExpectedAttrs attrs = {{"x", 3},
                                {"y", 4},
                                {"is-ctrl", (row.flags & Msg::kMouseControl) ? 1 : 0},
                                {"is-shift", 0},
                                {"is-xbutton1", (row.flags & Msg::kMouseX2) ? 1 : 0},
                                {"is-xbutton2", (row.flags & Msg::kMouseX1) ? 1 : 0}};
        // Has to be added at this point, between the held flags and "button", because expectAttrs
        // compares by position. For button number 3 it is left out and nine attributes remain
        // instead of ten.
        if (row.xbutton)
            attrs.push_back({"xbutton", row.xbutton});
        attrs.push_back({"button", 'X'});
        attrs.push_back({"is-button-down", row.down});
        attrs.push_back({"is-double-click", row.doubleClick});
        expectAttrs(out.events[0], attrs, label.c_str());
        // Alt is held down for this whole test, so the attribute is missing because these events
        // don't report it, not because the key is up.
        EXPECT_EQ(out.events[0].find("is-alt"), nullptr) << label;
    }
}

TEST(CWindowTranslationTest, WheelGivesOneStepOfItsSignInScreenPixels)
{
    struct Row
    {
        int16_t distance;
        int32_t delta;
    };
    // A distance of 0 is no turn: no step either way.
    const Row rows[] = {{120, 1}, {1, 1}, {360, 1}, {0, 0}, {-120, -1}, {-1, -1}};
    CTableKeys keys;
    CWindowMessageContext context;
    context.windowLeft = 500; // ignored: the wheel's position is in screen pixels
    for (const Row& row : rows) {
        // The cast to uint16_t keeps the sign of a negative distance inside its own word: -120
        // becomes 0xFF88 and lands in bits 16 to 31. Widened directly, it would fill all the bits
        // above as well.
        const uint64_t wparam = (uint64_t(uint16_t(row.distance)) << 16) | Msg::kMouseRight;
        // Each coordinate travels in 16 bits and has to be read back as signed, or -300 would come
        // out as 65236. If the window's offset were added, x would be 200.
        const CWindowTranslation out = translate(Msg::kMouseWheel, wparam, Msg::packPoint(-300, -20), keys, context);
        ASSERT_EQ(out.eventCount, 1) << row.distance;
        EXPECT_STREQ(out.events[0].name, "mouse-wheel");
        expectAttrs(out.events[0],
                    {{"delta", row.delta}, {"x", -300}, {"y", -20}, {"is-button-l", 0}, {"is-button-r", 1},
                     {"is-alt", 0}, {"is-ctrl", 0}, {"is-shift", 0}},
                    "wheel");
    }
}

TEST(CWindowTranslationTest, MovesOnAMonitorLeftOfThePrimaryOneReportNegativePositions)
{
    CTableKeys keys;
    CWindowMessageContext context;
    // A window on such a monitor has a negative origin, so the sums stay below zero: -1500 + 20
    // gives -1480, and -200 + 30 gives -170.
    context.windowLeft = -1500;
    context.windowTop = -200;
    const CWindowTranslation move = translate(Msg::kMouseMove, 0, Msg::packPoint(20, 30), keys, context);
    // Windows reports the mouse leaving only after it has been asked to, so a move has to request
    // the tracking.
    EXPECT_TRUE(move.trackLeave);
    ASSERT_EQ(move.eventCount, 1);
    EXPECT_STREQ(move.events[0].name, "mouse-move");
    expectAttrs(move.events[0],
                {{"x", -1480}, {"y", -170}, {"is-button-l", 0}, {"is-button-r", 0}, {"is-alt", 0}, {"is-ctrl", 0},
                 {"is-shift", 0}},
                "move");
    // A press goes through the same conversion to screen pixels as a move.
    const CWindowTranslation press = translate(Msg::kRButtonDown, 0, Msg::packPoint(20, 30), keys, context);
    EXPECT_EQ(press.events[0].find("x")->value, -1480);
}

TEST(CWindowTranslationTest, WindowMessagesWithoutData)
{
    struct Row
    {
        uint32_t message;
        uint64_t wparam;
        Action action;
        const char* event; // null: none
        // Compared only in rows that name an event; in the others it is a filler.
        CWindowEvent::Target target;
    };
    // Only the low word of wparam decides about activation, so the row with 0x10000 added still
    // deactivates. Losing the application closes popups, while gaining it is handled without an
    // event. A plain key press is left to the default handling, since keys are translated from the
    // hook's messages instead.
    const Row rows[] = {
        {Msg::kActivate, Msg::kActive, Action::kHandled, "activate-window", CWindowEvent::Target::kWindow},
        {Msg::kActivate, 2, Action::kHandled, "activate-window", CWindowEvent::Target::kWindow},
        {Msg::kActivate, Msg::kInactive | 0x10000, Action::kHandled, "deactivate-window",
         CWindowEvent::Target::kWindow},
        {Msg::kActivateApp, 0, Action::kHandled, "close-window", CWindowEvent::Target::kPopup},
        {Msg::kActivateApp, 1, Action::kHandled, nullptr, CWindowEvent::Target::kWindow},
        {Msg::kClose, 0, Action::kHandled, "close-app", CWindowEvent::Target::kWindow},
        {Msg::kKillFocus, 0, Action::kFocusLost, "focus-lost", CWindowEvent::Target::kWindow},
        {Msg::kMouseLeave, 0, Action::kHandled, "mouse-exit", CWindowEvent::Target::kWindow},
        {Msg::kEraseBackground, 0, Action::kHandled, nullptr, CWindowEvent::Target::kWindow},
        {Msg::kKeyDown, 'A', Action::kDefault, nullptr, CWindowEvent::Target::kWindow},
        {Msg::kTimer, 1, Action::kDefault, nullptr, CWindowEvent::Target::kWindow},
        {Msg::kDestroy, 0, Action::kDefault, nullptr, CWindowEvent::Target::kWindow},
    };
    CTableKeys keys;
    for (const Row& row : rows) {
        // The label needs wparam as well, because several rows share a message: three use
        // kActivate and two use kActivateApp.
        const std::string label = "message " + std::to_string(row.message) + " wparam " + std::to_string(row.wparam);
        const CWindowTranslation out = translate(row.message, row.wparam, 0, keys);
        EXPECT_EQ(out.action, row.action) << label;
        if (!row.event) {
            EXPECT_EQ(out.eventCount, 0) << label;
            continue;
        }
        ASSERT_EQ(out.eventCount, 1) << label;
        EXPECT_STREQ(out.events[0].name, row.event) << label;
        EXPECT_EQ(out.events[0].target, row.target) << label;
        EXPECT_EQ(out.events[0].attrCount, 0) << label;
    }
    // The counterpart of trackLeave: once the mouse has left, the tracking is over and the next
    // move has to ask for it again.
    EXPECT_TRUE(translate(Msg::kMouseLeave, 0, 0, keys).leaveEnded);
}

TEST(CWindowTranslationTest, PaintOnlyWithAnUpdateRectangle)
{
    CTableKeys keys;
    CWindowMessageContext context;
    // Without an update rectangle the message still counts as handled, but the action isn't kPaint
    // and there is nothing to draw.
    const CWindowTranslation none = translate(Msg::kPaint, 0, 0, keys, context);
    EXPECT_EQ(none.action, Action::kHandled);
    EXPECT_EQ(none.eventCount, 0);

    context.hasUpdate = true;
    // The rectangle is given by its edges and the event by its size: 50 - 10 gives width 40, and
    // 320 - 20 gives height 300.
    context.update = CScreenRect{10, 20, 50, 320};
    const CWindowTranslation paint = translate(Msg::kPaint, 0, 0, keys, context);
    EXPECT_EQ(paint.action, Action::kPaint);
    ASSERT_EQ(paint.eventCount, 1);
    EXPECT_STREQ(paint.events[0].name, "paint");
    expectAttrs(paint.events[0], {{"x", 10}, {"y", 20}, {"width", 40}, {"height", 300}}, "paint");
}

// Keys diverted by the keyboard hook, with what the keyboard translates them
// to and which modifiers are down.
TEST(CWindowTranslationTest, DivertedKeysGiveTheirCodes)
{
    struct Row
    {
        const char* label;
        uint32_t virtualKey;
        std::vector<uint32_t> down;
        std::u16string units;
        // What translateKey returns: the number of units typed, 0 for a key that types nothing, or
        // -1 for a dead key, whose unit must not become an event.
        int32_t result;
        std::vector<int32_t> codes; // one event each
        bool typed = false;         // a character of the layout: sent without Ctrl and Alt
    };
    // Keys that type nothing get their code from the virtual key, or no event at all, as with F1.
    // Typed units give one event each, so an accent followed by a letter gives two. With Ctrl
    // held, a control unit is turned back into its letter, 0x03 into 'C', but backspace and enter
    // win over H and M. Without Ctrl, 0x11 stays as it is.
    const Row rows[] = {
        {"letter", 'A', {}, u"a", 1, {'a'}},
        {"shift alone", CVirtualKey::kShift, {CVirtualKey::kShift}, u"", 0, {CKeyCode::kShift}},
        {"ctrl alone", CVirtualKey::kControl, {CVirtualKey::kControl}, u"", 0, {CKeyCode::kCtrl}},
        {"alt alone", CVirtualKey::kMenu, {CVirtualKey::kMenu}, u"", 0, {CKeyCode::kAlt}},
        {"insert", CVirtualKey::kInsert, {}, u"", 0, {CKeyCode::kInsert}},
        {"delete", CVirtualKey::kDelete, {}, u"", 0, {CKeyCode::kDelete}},
        {"home", CVirtualKey::kHome, {}, u"", 0, {CKeyCode::kHome}},
        {"end", CVirtualKey::kEnd, {}, u"", 0, {CKeyCode::kEnd}},
        {"page up", CVirtualKey::kPrior, {}, u"", 0, {CKeyCode::kPageUp}},
        {"page down", CVirtualKey::kNext, {}, u"", 0, {CKeyCode::kPageDown}},
        {"left", CVirtualKey::kLeft, {}, u"", 0, {CKeyCode::kLeft}},
        {"right", CVirtualKey::kRight, {}, u"", 0, {CKeyCode::kRight}},
        {"up", CVirtualKey::kUp, {}, u"", 0, {CKeyCode::kUp}},
        {"down", CVirtualKey::kDown, {}, u"", 0, {CKeyCode::kDown}},
        {"F1 types nothing", CVirtualKey::kF1, {}, u"", 0, {}},
        {"dead key", CVirtualKey::kOem7, {}, u"\u00B4", -1, {}},
        {"composed", 'E', {}, u"\u00E9", 1, {0xE9}},
        {"accent and letter", 'X', {}, u"\u00B4x", 2, {0xB4, 'x'}},
        {"backspace", CVirtualKey::kBack, {}, u"\b", 1, {CKeyCode::kBackspace}},
        {"tab", CVirtualKey::kTab, {}, u"\t", 1, {CKeyCode::kTab}},
        {"enter", CVirtualKey::kReturn, {}, u"\r", 1, {CKeyCode::kEnter}},
        {"escape", CVirtualKey::kEscape, {}, u"\x1B", 1, {CKeyCode::kEscape}},
        {"ctrl+c", 'C', {CVirtualKey::kControl}, u"\x03", 1, {'C'}},
        {"ctrl+z", 'Z', {CVirtualKey::kControl}, u"\x1A", 1, {'Z'}},
        {"ctrl+h is backspace", 'H', {CVirtualKey::kControl}, u"\b", 1, {CKeyCode::kBackspace}},
        {"ctrl+m is enter", 'M', {CVirtualKey::kControl}, u"\r", 1, {CKeyCode::kEnter}},
        {"control unit without ctrl", 'Q', {}, u"\x11", 1, {0x11}},
        {"more units than the buffer", 'Q', {}, u"abcdefgh", 12, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        // AltGr holds Ctrl and Alt; what the layout types with it is text.
        {"altgr+q types @", 'Q', {CVirtualKey::kControl, CVirtualKey::kMenu}, u"@", 1, {'@'}, true},
        {"altgr+e types the euro sign", 'E', {CVirtualKey::kControl, CVirtualKey::kMenu}, u"\u20AC", 1, {0x20AC}, true},
        {"altgr+a types a Polish letter", 'A', {CVirtualKey::kControl, CVirtualKey::kMenu, CVirtualKey::kShift},
         u"\u0104", 1, {0x104}, true},
        {"ctrl+alt+c types nothing", 'C', {CVirtualKey::kControl, CVirtualKey::kMenu}, u"", 0, {}},
        {"ctrl+alt with a control unit", 'C', {CVirtualKey::kControl, CVirtualKey::kMenu}, u"\x03", 1, {'C'}},
        {"ctrl+alt+insert", CVirtualKey::kInsert, {CVirtualKey::kControl, CVirtualKey::kMenu}, u"", 0,
         {CKeyCode::kInsert}},
    };
    // Every row runs as a press and as a release, and the release must give the same codes, so a
    // listener can pair the two.
    for (const bool up : {false, true}) {
        for (const Row& row : rows) {
            const std::string label = std::string(row.label) + (up ? " up" : " down");
            // A new keyboard for each row, so lastKeyUp starts as false and can't be left over
            // from the row before.
            CTableKeys keys;
            keys.down = row.down;
            keys.units = row.units;
            keys.result = row.result;
            const CWindowTranslation out =
                translate(up ? kHookKeyUpMessage : kHookKeyDownMessage, row.virtualKey, 0x001E0001, keys);
            EXPECT_EQ(out.action, Action::kHandled) << label;
            // In the release pass this also proves that the keyboard was asked at all, even for
            // keys such as insert that type nothing, because the flag becomes true only inside
            // translateKey.
            EXPECT_EQ(keys.lastKeyUp, up) << label;
            ASSERT_EQ(out.eventCount, int32_t(row.codes.size())) << label;
            for (size_t i = 0; i < row.codes.size(); ++i) {
                EXPECT_STREQ(out.events[i].name, up ? "key-release" : "key-press") << label;
                // For typed characters Ctrl and Alt are reported as 0 although both are down, so
                // AltGr+Q arrives as a plain '@' and not as a shortcut. Shift is still reported,
                // as in the row with the Polish letter. Ctrl+Alt with a control unit isn't text
                // and keeps both flags.
                expectAttrs(out.events[i],
                            {{"is-alt", !row.typed && keys.isKeyDown(CVirtualKey::kMenu)},
                             {"is-ctrl", !row.typed && keys.isKeyDown(CVirtualKey::kControl)},
                             {"is-shift", keys.isKeyDown(CVirtualKey::kShift)},
                             {"keycode", row.codes[i]}},
                            label.c_str());
            }
        }
    }
}

// With Ctrl held, a code becomes an editing command or 0, so Ctrl+Q and Ctrl+Left give nothing to
// act on. Without Ctrl, ordinary codes pass through unchanged.
TEST(CKeyCodeTest, EditingShortcutsFromCtrlAndShift)
{
    struct Row
    {
        int32_t code;
        bool ctrl;
        bool shift;
        int32_t expected;
    };
    // Letters match in either case, as both rows for select all show. Shift turns Ctrl+Z from undo
    // into redo, which Ctrl+Y gives as well. Insert copies with Ctrl and pastes with Shift, and
    // stays itself with neither. The two unused codes give 0 even without Ctrl.
    const Row rows[] = {
        {'a', false, false, 'a'},
        {'A', true, false, CKeyCode::kSelectAll},
        {'a', true, false, CKeyCode::kSelectAll},
        {'X', true, false, CKeyCode::kCut},
        {'C', true, false, CKeyCode::kCopy},
        {'V', true, false, CKeyCode::kPaste},
        {'Z', true, false, CKeyCode::kUndo},
        {'Z', true, true, CKeyCode::kRedo},
        {'Y', true, false, CKeyCode::kRedo},
        {'Q', true, false, 0},
        {CKeyCode::kLeft, true, false, 0},
        {CKeyCode::kInsert, true, false, CKeyCode::kCopy},
        {CKeyCode::kInsert, false, true, CKeyCode::kPaste},
        {CKeyCode::kInsert, false, false, CKeyCode::kInsert},
        {CKeyCode::kLeft, false, true, CKeyCode::kLeft},
        {'A', false, true, 'A'},
        {CKeyCode::kUnused1, false, false, 0},
        {CKeyCode::kUnused2, false, true, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CKeyCode::editingCode(row.code, row.ctrl, row.shift), row.expected)
            << row.code << " ctrl " << row.ctrl << " shift " << row.shift;
    // A letter key has no code of its own, because its character depends on the layout and comes
    // from the keyboard's translation. 0 stands for no code.
    EXPECT_EQ(CKeyCode::fromVirtualKey('A'), 0);
    EXPECT_EQ(CKeyCode::fromVirtualKey(0), 0);
}

} // namespace
} // namespace zyn
