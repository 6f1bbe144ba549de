#include "Platform/CClipboard.h"

#include <windows.h>

#include <cstring>

namespace zyn {

namespace {

// Another program may hold the clipboard open for a moment (clipboard
// managers read every change as it is made): the opening is tried again for
// a few milliseconds before it counts as failed. Only the editor's thread
// copies and pastes.
constexpr int kOpenTries = 10;
constexpr DWORD kOpenPauseMs = 5;

bool openClipboard()
{
    for (int tries = 1;; ++tries) {
        if (OpenClipboard(nullptr))
            return true;
        if (tries == kOpenTries)
            return false;
        Sleep(kOpenPauseMs);
    }
}

} // namespace

bool CClipboard::setText(const char16_t* units, uint32_t count)
{
    if (!openClipboard())
        return false;
    EmptyClipboard();
    bool done = false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (SIZE_T(count) + 1) * sizeof(char16_t));
    if (block) {
        if (auto* dst = static_cast<char16_t*>(GlobalLock(block))) {
            if (count)
                std::memcpy(dst, units, size_t(count) * sizeof(char16_t));
            dst[count] = 0;
            GlobalUnlock(block);
            done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (!done)
            GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

bool CClipboard::getText(std::u16string& text)
{
    text.clear();
    if (!openClipboard())
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // Another program's text need not end in a zero: the read stops at
        // the end of its block.
        const size_t limit = size_t(GlobalSize(data)) / sizeof(char16_t);
        if (auto* src = static_cast<const char16_t*>(GlobalLock(data))) {
            size_t count = 0;
            while (count < limit && src[count])
                ++count;
            text.assign(src, count);
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

} // namespace zyn
