/*
 * Runs one timer per object through a hidden window whose user data points back to that object.
 * Both attribute handlers turn their value into seconds and end in initTimer, which restarts the
 * timer; its messages come back through windowProc and leave as events. init must have created the
 * window before an attribute is applied, and it takes the class name from CTimerClass, which has
 * to be registered by then.
 */
#include "Core/CTimer.h"

#include "Core/CClassInfo.h"
#include "Core/CTimerClass.h"
#include "Core/Rounding.h"
#include "Platform/CFloatControlGuard.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowTimer.h"

#include <cfloat>
#include <cmath>

namespace zyn {

namespace {

// The tolerance is absolute and smaller than the gap between neighbouring doubles near 30, 40 or
// 60, so a rate such as 59.94 does not match 60.
bool nearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= DBL_EPSILON;
}

// The longest period the system's timers take.
constexpr double kMaximumElapseMs = 2147483647.0;

} // namespace

void CTimer::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("fps", ZYN_ATTR_THUNK(CTimer, setFps));
    info.setAttrHandler("interval", ZYN_ATTR_THUNK(CTimer, setInterval));
}

CError* CTimer::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    uint32_t code = 0;
    m_window = CSysWindow::createHidden(CTimerClass::instance().getClassName().wchars(), code);
    if (!m_window)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CTimer_init_CreateWindow Timer window creation error %1.", CString::fromInt(int32_t(code)));
    CSysWindow::setUserData(m_window, this);
    m_interval = 0.0;
    return nullptr;
}

CError* CTimer::applyAttrs()
{
    if (CError* error = CObject::applyAttrs())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CTimer::deinit()
{
    // The timer stops while its window still exists, and the user data is cleared before the
    // window goes, so messages sent during destruction reach the default procedure instead of this
    // object.
    if (m_active) {
        CWindowTimer::stop(m_window, 0);
        m_active = false;
    }
    if (m_window) {
        CSysWindow::setUserData(m_window, nullptr);
        CSysWindow::destroy(m_window);
        m_window = nullptr;
    }
    CObject::deinit();
}

CError* CTimer::setFps(CAttrValue& value)
{
    double fps = value.toDouble();
    // NaN is taken as a missing rate, like zero.
    if (!(fps > kMinimumValue))
        fps = 30.0;
    // Three rates get a period shorter than their reciprocal: 60 gives 10 ms, not 16.7. Other
    // rates are divided, so 25 gives 40 ms.
    double interval;
    if (nearlyEqual(fps, 60.0))
        interval = 0.010;
    else if (nearlyEqual(fps, 40.0))
        interval = 0.015;
    else if (nearlyEqual(fps, 30.0))
        interval = 0.020;
    else
        interval = std::fabs(1.0 / fps);
    if (CError* error = initTimer(interval))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTimer::setInterval(CAttrValue& value)
{
    double interval = value.toDouble();
    if (!(interval > kMinimumValue))
        interval = 0.03333333333333333;
    if (CError* error = initTimer(interval))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTimer::initTimer(double interval)
{
    // An unchanged interval returns here, so a running timer keeps its phase.
    if (nearlyEqual(interval, m_interval))
        return nullptr;
    m_interval = interval;
    if (m_active) {
        CWindowTimer::stop(m_window, 0);
        m_active = false;
    }
    // The negated test also stops on NaN.
    if (!(interval > 0.0))
        return nullptr;
    // The limit is applied before the cast, since converting a double beyond the range of uint32_t
    // is undefined. 0.0333 s becomes 33 ms; 3000000 s is cut to the limit.
    const double elapse = std::fmin(roundHalfAway(interval * 1000.0), kMaximumElapseMs);
    uint32_t code = 0;
    const uintptr_t id = CWindowTimer::start(m_window, 0, uint32_t(elapse), code);
    if (!id)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CTimer_initTimer_createTimer Timer creation error %1.", CString::fromInt(int32_t(code)));
    m_timerId = id;
    m_active = true;
    return nullptr;
}

int64_t CTimer::windowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    CFloatControlGuard guard;
    auto* timer = static_cast<CTimer*>(CSysWindow::getUserData(window));
    if (!timer || message != CSysWindow::kTimerMessage)
        return CSysWindow::defaultProc(window, message, wparam, lparam);
    // A window procedure has no caller to hand an error to, so it ends in the log.
    if (CError* error = timer->sendEvent("tick"))
        CError::logAndDelete(CError::add(error, ZYN_HERE, timer->getFullName()));
    return 0;
}

} // namespace zyn
