#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;

// The window class of the timers' hidden windows, registered once at start
// and unregistered at unload when this library registered it.
class CTimerClass
{
public:
    ~CTimerClass();

    static CTimerClass& instance();

    // Registers the class prefix + "Timer"; a class of that name already
    // registered for this module counts as done.
    ZYN_MUST_CHECK CError* init(const CString& prefix);

    const CString& getClassName() const { return m_className; }
    bool isRegistered() const { return m_registered; }

private:
    CTimerClass() = default;

    bool m_registered = false;
    CString m_className;
};

} // namespace zyn
