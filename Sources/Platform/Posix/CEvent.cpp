/*
 * Implements an event that a successful wait resets, with a flag guarded by a mutex and a
 * condition variable to sleep on. set raises the flag and wakes a waiter; wait lowers it again, so
 * several sets before a wait count as one. Without its state both return false.
 */
#include "Platform/CEvent.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>

namespace zyn {

namespace {

struct EventState
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool signalled;
};

EventState* stateOf(void* handle)
{
    return static_cast<EventState*>(handle);
}

} // namespace

CEvent::CEvent()
{
    auto* s = new (std::nothrow) EventState;
    if (!s)
        return;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Timeouts follow the steady clock, not the wall clock a user may set.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&s->cond, &attr);
    pthread_condattr_destroy(&attr);
    pthread_mutex_init(&s->mutex, nullptr);
    s->signalled = false;
    m_handle = s;
}

CEvent::~CEvent()
{
    if (auto* s = stateOf(m_handle)) {
        pthread_cond_destroy(&s->cond);
        pthread_mutex_destroy(&s->mutex);
        delete s;
    }
}

bool CEvent::set()
{
    auto* s = stateOf(m_handle);
    if (!s)
        return false;
    pthread_mutex_lock(&s->mutex);
    s->signalled = true;
    pthread_cond_signal(&s->cond);
    pthread_mutex_unlock(&s->mutex);
    return true;
}

bool CEvent::wait(uint32_t timeoutMs)
{
    auto* s = stateOf(m_handle);
    if (!s)
        return false;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    // Carries into the seconds, as tv_nsec must stay below one second: 0.9 s plus 1500 ms gives 1
    // s and 1,400,000,000 ns, then 2 s and 400,000,000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&s->mutex);
    int rc = 0;
    // The flag is checked again after a wake-up because a condition wait can return without a
    // signal; the fixed deadline keeps such wake-ups from prolonging the timeout.
    while (!s->signalled && rc != ETIMEDOUT) {
        rc = timeoutMs == kInfinite ? pthread_cond_wait(&s->cond, &s->mutex)
                                    : pthread_cond_timedwait(&s->cond, &s->mutex, &deadline);
    }
    bool got = s->signalled;
    s->signalled = false;
    pthread_mutex_unlock(&s->mutex);
    return got;
}

} // namespace zyn
