#include "Platform/CClipboardHolder.h"

#include <windows.h>

namespace zyn {

bool CClipboardHolder::hold()
{
    if (m_held)
        return true;
    // A message-only window of the system's static class: programs open the
    // clipboard with a window of theirs.
    if (!m_window)
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_held = m_window && OpenClipboard(static_cast<HWND>(m_window));
    return m_held;
}

void CClipboardHolder::release()
{
    if (m_held)
        CloseClipboard();
    m_held = false;
    if (m_window)
        DestroyWindow(static_cast<HWND>(m_window));
    m_window = nullptr;
}

} // namespace zyn
