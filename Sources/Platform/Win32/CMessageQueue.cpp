/*
 * Posts window messages and drains the calling thread's queue; post() is the short form of
 * postMessage() with a zero wparam.
 */
#include "Platform/CMessageQueue.h"

#include "Platform/CSystemError.h"

#include <windows.h>

namespace zyn {

uint32_t CMessageQueue::post(void* window, uint32_t message, int32_t lparam)
{
    return postMessage(window, message, 0, int64_t(lparam));
}

uint32_t CMessageQueue::postMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // WM_QUIT must not be posted like an ordinary message; postQuit() has the system raise it.
    if (message == WM_QUIT)
        return CSystemError::kInvalidParameter;
    if (PostMessageA(static_cast<HWND>(window), message, WPARAM(wparam), LPARAM(lparam)))
        return CSystemError::kSuccess;
    return uint32_t(GetLastError());
}

void CMessageQueue::postQuit(int32_t exitCode)
{
    PostQuitMessage(exitCode);
}

bool CMessageQueue::takeThreadMessage(CPostedMessage& message)
{
    MSG msg;
    // A window handle of -1 selects the messages posted to the thread itself.
    if (!PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE))
        return false;
    message = CPostedMessage{msg.hwnd, msg.message, uint64_t(msg.wParam), int64_t(msg.lParam)};
    return true;
}

int32_t CMessageQueue::pump()
{
    int32_t count = 0;
    MSG msg;
    // PeekMessageW returns at once when the queue is empty, so this does not wait as GetMessageW
    // would. Messages posted during a dispatch are handled and counted too.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

} // namespace zyn
