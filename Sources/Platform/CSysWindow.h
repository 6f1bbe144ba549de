#pragma once

#include "Platform/CWindowProc.h"
#include "Platform/CWindowSpec.h"

#include <cstdint>
#include <string>

namespace zyn {

// Window classes, windows and hidden message windows. A window belongs to the
// thread that created it: messages posted to it are dispatched by that
// thread's pump (CMessageQueue::pump). The Posix backend is headless: a
// window is a record (rectangle, kind, parent or owner, Z order, visibility,
// title) with an offscreen surface of its client size, and the test control
// of CHeadlessDesktop injects input into it.
class CSysWindow
{
public:
    static constexpr uint32_t kTimerMessage = 0x0113;
    static constexpr uint32_t kUserMessage = 0x0400;

    // Class styles of registerClass.
    static constexpr uint32_t kStyleDoubleClicks = 1;
    static constexpr uint32_t kStyleRedrawOnResize = 2;
    static constexpr uint32_t kStyleArrowCursor = 4;

    // Registers a class of this module: 0 or the system error code
    // (CSystemError::kClassAlreadyExists for a name already registered).
    static uint32_t registerClass(const char16_t* name, CWindowProc proc, uint32_t styles);
    static bool unregisterClass(const char16_t* name);

    // A hidden message-only tool window of the class (no title, size 0)
    // owned by the calling thread; null with errorCode set on failure.
    // Message-only, so that it needs no desktop (hosts without a display).
    static void* createHidden(const char16_t* className, uint32_t& errorCode);
    // A child window or a popup of the class, hidden; null with errorCode set
    // on failure (no display, unknown class, a child without parent).
    static void* create(const CWindowSpec& spec, uint32_t& errorCode);
    // Destroys the window, its child windows and the popups it owns, with
    // their timers; their posted messages are dropped.
    static void destroy(void* window);
    static bool exists(void* window);

    // The pointer-sized user data of the window (null until set).
    static void setUserData(void* window, void* data);
    static void* getUserData(void* window);

    static bool setTitle(void* window, const char16_t* title);
    static std::u16string getTitle(void* window);

    // Runs the window's procedure with the message now and returns its
    // result (0 for a window that does not exist).
    static int64_t send(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

    // What the system does with a message the class does not handle.
    static int64_t defaultProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
};

} // namespace zyn
