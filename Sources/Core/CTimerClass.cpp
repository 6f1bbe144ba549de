/*
 * Builds the name of the timer window class, registers it with CTimer::windowProc as its
 * procedure, and takes it back when the single instance is destroyed.
 */
#include "Core/CTimerClass.h"

#include "Core/CError.h"
#include "Core/CTimer.h"
#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"

namespace zyn {

CTimerClass& CTimerClass::instance()
{
    static CTimerClass timerClass;
    return timerClass;
}

CTimerClass::~CTimerClass()
{
    if (m_registered)
        CSysWindow::unregisterClass(m_className.wchars());
}

CError* CTimerClass::init(const CString& prefix)
{
    m_className = prefix;
    m_className.append(CString("Timer"));
    m_className.widen();
    const uint32_t code = CSysWindow::registerClass(m_className.wchars(), &CTimer::windowProc, 0);
    if (code == CSystemError::kSuccess) {
        m_registered = true;
        return nullptr;
    }
    // m_registered stays false here, so the destructor leaves a class alone that this object did
    // not register.
    if (code == CSystemError::kClassAlreadyExists)
        return nullptr;
    return CError::add(nullptr, ZYN_HERE, CString(),
                       "@zynstr_CTimerClass_init_ClassRegError Unable to register timer window class '%1': error %2.",
                       m_className, CString::fromInt(int32_t(code)));
}

} // namespace zyn
