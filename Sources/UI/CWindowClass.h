#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The library's user-interface window class and the event bridges' window
// class, registered once at start and unregistered at unload when this
// library registered them.
class CWindowClass
{
public:
    ~CWindowClass();

    static CWindowClass& instance();

    // Registers prefix + "UIWindow", then prefix + "Bridge"; a class already
    // registered for this module counts as done.
    ZYN_MUST_CHECK CError* init(const CString& prefix);

    const CString& getWindowClassName() const { return m_windowClassName; }
    const CString& getBridgeClassName() const { return m_bridgeClassName; }

private:
    CWindowClass() = default;

    CString m_windowClassName;
    CString m_bridgeClassName;
    bool m_windowClassRegistered = false;
    bool m_bridgeClassRegistered = false;
};

} // namespace zyn
