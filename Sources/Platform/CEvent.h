#pragma once

#include <cstdint>

namespace zyn {

// Auto-reset event: set() lets exactly one wait() through (now or the next
// one), after which the event is clear again.
class CEvent
{
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;

    CEvent();
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // False when the system could not create the event; set and wait then fail.
    bool isValid() const { return m_handle != nullptr; }
    bool set();
    // True when the event was set within timeoutMs milliseconds (kInfinite
    // waits for ever); false on timeout or failure.
    bool wait(uint32_t timeoutMs);

private:
    void* m_handle = nullptr;
};

} // namespace zyn
