/*
 * Translates keys in two independent steps: fromVirtualKey looks up keys that type no character in
 * a fixed table, and editingCode applies Ctrl and Shift to a code. In both, 0 means there is no
 * code.
 */
#include "UI/CKeyCode.h"

#include "Platform/CVirtualKey.h"

namespace zyn {

namespace {

// Searched from the first pair; a pair with virtual key 0 ends it.
struct CKeyTablePair
{
    uint32_t virtualKey;
    int32_t code;
};

constexpr CKeyTablePair kKeyTable[] = {
    {CVirtualKey::kInsert, CKeyCode::kInsert}, {CVirtualKey::kDelete, CKeyCode::kDelete},
    {CVirtualKey::kHome, CKeyCode::kHome},     {CVirtualKey::kEnd, CKeyCode::kEnd},
    {CVirtualKey::kPrior, CKeyCode::kPageUp},  {CVirtualKey::kNext, CKeyCode::kPageDown},
    {CVirtualKey::kLeft, CKeyCode::kLeft},     {CVirtualKey::kRight, CKeyCode::kRight},
    {CVirtualKey::kUp, CKeyCode::kUp},         {CVirtualKey::kDown, CKeyCode::kDown},
    {CVirtualKey::kMenu, CKeyCode::kAlt},      {CVirtualKey::kControl, CKeyCode::kCtrl},
    {CVirtualKey::kShift, CKeyCode::kShift},   {0, 0},
};

} // namespace

int32_t CKeyCode::fromVirtualKey(uint32_t virtualKey)
{
    // New pairs must stand before the closing {0, 0}, or the search never reaches them.
    for (const CKeyTablePair* pair = kKeyTable; pair->virtualKey; ++pair)
        if (pair->virtualKey == virtualKey)
            return pair->code;
    return 0;
}

int32_t CKeyCode::editingCode(int32_t code, bool ctrl, bool shift)
{
    // Ctrl is applied before Shift, which then sees the shortcut: Ctrl+Shift+Z becomes undo, then
    // redo. Ctrl+Shift+Insert is already copy by then and stays copy.
    if (ctrl) {
        switch (code) {
        case 'A': case 'a': code = kSelectAll; break;
        case 'X': case 'x': code = kCut; break;
        case 'C': case 'c': code = kCopy; break;
        case 'V': case 'v': code = kPaste; break;
        case 'Z': case 'z': code = kUndo; break;
        case 'Y': case 'y': code = kRedo; break;
        case kInsert: code = kCopy; break;
        default: code = 0; break;
        }
    }
    if (shift) {
        if (code == kInsert)
            code = kPaste;
        else if (code == kUndo)
            code = kRedo;
    }
    if (code == kUnused1 || code == kUnused2)
        return 0;
    return code;
}

} // namespace zyn
