#pragma once

#include <cstdint>

namespace zyn {

// Recursive lock that spins briefly before it sleeps. Storage is in place so
// that a lock can exist before the framework allocator does.
class CCriticalSection
{
public:
    static constexpr uint32_t kDefaultSpinCount = 4000;

    explicit CCriticalSection(uint32_t spinCount = kDefaultSpinCount);
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void enter();
    bool tryEnter();
    void leave();

private:
    alignas(16) unsigned char m_storage[64];
    uint32_t m_spinCount;
};

// Scoped hold of a critical section.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock(CCriticalSection& cs) : m_cs(cs) { m_cs.enter(); }
    ~CCriticalSectionLock() { m_cs.leave(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_cs;
};

} // namespace zyn
