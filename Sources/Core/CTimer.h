#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAttrValue;
class CClassInfo;

// The element "core:timer": raises the event "tick" on the thread that
// created it, at the rate its attribute "fps" or "interval" sets, from the
// timer messages of a hidden window of the timer window class.
class CTimer : public CObject
{
public:
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* applyAttrs() override;
    void deinit() override;

    ZYN_MUST_CHECK CError* setFps(CAttrValue& value);
    ZYN_MUST_CHECK CError* setInterval(CAttrValue& value);
    // Restarts the timer at a new interval in seconds; 0 or less stops it.
    ZYN_MUST_CHECK CError* initTimer(double interval);

    static int64_t windowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static void registerHandlers(CClassInfo& info);

    double getInterval() const { return m_interval; }
    bool isActive() const { return m_active; }
    void* getWindow() const { return m_window; }

    // The period of a value of "fps" or "interval" at or below this one.
    static constexpr double kMinimumValue = 0.0001;

private:
    uintptr_t m_timerId = 0;
    void* m_window = nullptr;
    double m_interval = 0.0;
    bool m_active = false;
};

} // namespace zyn
