#include "Platform/CClipboard.h"

#include <mutex>

namespace zyn {

namespace {
std::mutex g_clipboardMutex;
std::u16string g_clipboardText;
bool g_clipboardHasText = false;
} // namespace

bool CClipboard::setText(const char16_t* units, uint32_t count)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    g_clipboardText.assign(units, count);
    g_clipboardHasText = true;
    return true;
}

bool CClipboard::getText(std::u16string& text)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    if (!g_clipboardHasText)
        return false;
    // Like the system clipboard, the text ends at its first zero unit.
    text = g_clipboardText.substr(0, g_clipboardText.find(u'\0'));
    return true;
}

} // namespace zyn
