/*
 * Answers key state queries and turns virtual keys into characters for the headless desktop, using
 * constant US layout tables. The state queries read the key array that all threads share, under
 * the desktop lock. Translation takes its modifiers from the array the caller passes instead, but
 * still needs the lock, because a pending accent lives in the shared desktop state from one call
 * to the next. A dead key stores its accent there, and the next key that has a character either
 * composes with it or comes out after it.
 */
#include "Platform/CKeyState.h"

#include "Platform/CVirtualKey.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <cstring>

namespace zyn {

namespace {

// The US layout: a key's character unshifted and shifted.
struct CUsKey
{
    uint32_t virtualKey;
    char16_t plain;
    char16_t shifted;
};

// Letters and keypad digits have no rows because usCharacter computes them from the key code.
constexpr CUsKey kUsKeys[] = {
    {'0', u'0', u')'}, {'1', u'1', u'!'}, {'2', u'2', u'@'}, {'3', u'3', u'#'}, {'4', u'4', u'$'},
    {'5', u'5', u'%'}, {'6', u'6', u'^'}, {'7', u'7', u'&'}, {'8', u'8', u'*'}, {'9', u'9', u'('},
    {CVirtualKey::kSpace, u' ', u' '},       {CVirtualKey::kBack, 8, 8},
    {CVirtualKey::kTab, 9, 9},               {CVirtualKey::kReturn, 13, 13},
    {CVirtualKey::kEscape, 27, 27},          {CVirtualKey::kOem1, u';', u':'},
    {CVirtualKey::kOemPlus, u'=', u'+'},     {CVirtualKey::kOemComma, u',', u'<'},
    {CVirtualKey::kOemMinus, u'-', u'_'},    {CVirtualKey::kOemPeriod, u'.', u'>'},
    {CVirtualKey::kOem2, u'/', u'?'},        {CVirtualKey::kOem3, u'`', u'~'},
    {CVirtualKey::kOem4, u'[', u'{'},        {CVirtualKey::kOem5, u'\\', u'|'},
    {CVirtualKey::kOem6, u']', u'}'},        {CVirtualKey::kOem7, u'\'', u'"'},
    {CVirtualKey::kMultiply, u'*', u'*'},    {CVirtualKey::kAdd, u'+', u'+'},
    {CVirtualKey::kSubtract, u'-', u'-'},    {CVirtualKey::kDecimal, u'.', u'.'},
    {CVirtualKey::kDivide, u'/', u'/'},
};

// Control characters of the US layout besides Ctrl+letter.
struct CUsControlKey
{
    uint32_t virtualKey;
    bool shifted;
    char16_t unit;
};

// Shift has to match the row exactly: Ctrl+Shift+6 gives 0x1E, while Ctrl+6 finds no row and gives
// no character.
constexpr CUsControlKey kUsControlKeys[] = {
    {CVirtualKey::kOem4, false, 0x1B}, {CVirtualKey::kOem5, false, 0x1C}, {CVirtualKey::kOem6, false, 0x1D},
    {'6', true, 0x1E},                 {CVirtualKey::kOemMinus, true, 0x1F}, {CVirtualKey::kBack, false, 0x7F},
    {CVirtualKey::kReturn, false, 10}, {CVirtualKey::kSpace, false, u' '},
};

// The dead keys of the US-International layout, which tests switch on, and
// what they make of the next character.
struct CUsDeadKey
{
    uint32_t virtualKey;
    bool shifted;
    char16_t accent;
};

constexpr CUsDeadKey kUsDeadKeys[] = {
    {CVirtualKey::kOem7, false, 0x00B4}, // acute
    {CVirtualKey::kOem7, true, 0x00A8},  // diaeresis
    {CVirtualKey::kOem3, false, u'`'},   // grave
    {CVirtualKey::kOem3, true, u'~'},    // tilde
    {'6', true, u'^'},                   // circumflex
};

struct CUsComposition
{
    char16_t accent;
    // Parallel strings: the character at an index in bases becomes the one at the same index in
    // composed, so both must keep the same length and order.
    const char16_t* bases;
    const char16_t* composed;
};

// Each accent must equal one in kUsDeadKeys, since usCompose finds the row by that value.
constexpr CUsComposition kUsCompositions[] = {
    {0x00B4, u"aeiouyAEIOUYcC", u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD\u00E7\u00C7"},
    {0x00A8, u"aeiouyAEIOU", u"\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF\u00C4\u00CB\u00CF\u00D6\u00DC"},
    {u'`', u"aeiouAEIOU", u"\u00E0\u00E8\u00EC\u00F2\u00F9\u00C0\u00C8\u00CC\u00D2\u00D9"},
    {u'~', u"anoANO", u"\u00E3\u00F1\u00F5\u00C3\u00D1\u00D5"},
    {u'^', u"aeiouAEIOU", u"\u00E2\u00EA\u00EE\u00F4\u00FB\u00C2\u00CA\u00CE\u00D4\u00DB"},
};

// Returns 0 when the pair has no composed form. For 0x00B4 and 'e', the base is found at index 1,
// which gives U+00E9.
char16_t usCompose(char16_t accent, char16_t base)
{
    for (const CUsComposition& row : kUsCompositions) {
        if (row.accent != accent)
            continue;
        for (size_t i = 0; row.bases[i]; ++i)
            if (row.bases[i] == base)
                return row.composed[i];
    }
    return 0;
}

// The character of a key without dead keys; 0 for none.
char16_t usCharacter(uint32_t virtualKey, bool shift, bool ctrl, bool alt, bool caps)
{
    if (ctrl && alt)
        return 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Shift and Caps Lock play no part here: Ctrl+C is 67 - 65 + 1 = 3.
        if (ctrl)
            return char16_t(virtualKey - 'A' + 1);
        // Shift and Caps Lock cancel each other out, so with both on the letter is lower case.
        return char16_t((shift != caps) ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (virtualKey >= CVirtualKey::kNumpad0 && virtualKey <= CVirtualKey::kNumpad0 + 9)
        return ctrl ? 0 : char16_t(u'0' + (virtualKey - CVirtualKey::kNumpad0));
    if (ctrl) {
        for (const CUsControlKey& key : kUsControlKeys)
            if (key.virtualKey == virtualKey && key.shifted == shift)
                return key.unit;
        return 0;
    }
    // Caps Lock is not consulted, so it changes letters only.
    for (const CUsKey& key : kUsKeys)
        if (key.virtualKey == virtualKey)
            return shift ? key.shifted : key.plain;
    return 0;
}

// The caller holds the desktop lock.
int16_t headlessKeyState(uint32_t virtualKey)
{
    if (virtualKey > 255)
        return 0;
    const uint8_t state = CHeadlessWindows::desktop().keys[virtualKey];
    // The down bit 0x80 moves to the sign bit, so a held key reads as negative; bit 0 is the
    // toggle. A stored 0x81 becomes 0x8001.
    return int16_t(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

} // namespace

int16_t CKeyState::keyState(uint32_t virtualKey)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return headlessKeyState(virtualKey);
}

int16_t CKeyState::asyncKeyState(uint32_t virtualKey)
{
    // Headless, the keys injected so far are the hardware's state too.
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return headlessKeyState(virtualKey);
}

bool CKeyState::keyboardState(uint8_t state[256])
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    std::memcpy(state, CHeadlessWindows::desktop().keys, 256);
    return true;
}

// Returns the number of units written, 0 for no character, or -1 for a dead key, whose accent is
// then in the buffer. The buffer gets no terminating zero.
int32_t CKeyState::toUnicode(uint32_t virtualKey, uint32_t, const uint8_t state[256], char16_t* buffer,
                             int32_t capacity, bool keepState)
{
    if (!state || !buffer || capacity <= 0 || virtualKey > 255)
        return 0;
    const bool shift = (state[CVirtualKey::kShift] & 0x80) != 0;
    const bool ctrl = (state[CVirtualKey::kControl] & 0x80) != 0;
    const bool alt = (state[CVirtualKey::kMenu] & 0x80) != 0;
    const bool caps = (state[CVirtualKey::kCapital] & 1) != 0;

    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
    // With Ctrl or Alt down a key is never dead, so Ctrl+Shift+6 still reaches the control table.
    if (desktop.deadKeys && !ctrl && !alt) {
        for (const CUsDeadKey& dead : kUsDeadKeys) {
            if (dead.virtualKey != virtualKey || dead.shifted != shift)
                continue;
            const char16_t pending = desktop.pendingDeadKey;
            // Read only (a key going up): an accent key stays an accent.
            if (pending && !keepState) {
                // A second accent: the first one comes out, alone or twice.
                desktop.pendingDeadKey = 0;
                buffer[0] = pending;
                if (pending == dead.accent || capacity < 2)
                    return 1;
                buffer[1] = dead.accent;
                return 2;
            }
            if (!keepState)
                desktop.pendingDeadKey = dead.accent;
            buffer[0] = dead.accent;
            return -1;
        }
    }
    const char16_t unit = usCharacter(virtualKey, shift, ctrl, alt, caps);
    // A key without a character, such as Shift, leaves the pending accent alone, so Shift can be
    // pressed between the accent and its letter.
    if (!unit)
        return 0;
    const char16_t pending = desktop.pendingDeadKey;
    if (!pending) {
        buffer[0] = unit;
        return 1;
    }
    if (!keepState)
        desktop.pendingDeadKey = 0;
    // Space after an accent gives the accent by itself.
    if (unit == u' ') {
        buffer[0] = pending;
        return 1;
    }
    if (const char16_t composed = usCompose(pending, unit)) {
        buffer[0] = composed;
        return 1;
    }
    // No composed form: acute then 'x' writes U+00B4 and 'x' and returns 2.
    buffer[0] = pending;
    if (capacity < 2)
        return 1;
    buffer[1] = unit;
    return 2;
}

} // namespace zyn
