/*
 * Builds a lock that its owning thread may enter again, from a pthread mutex kept in the object's
 * own bytes.
 */
#include "Platform/CCriticalSection.h"

#include <pthread.h>

namespace zyn {

static_assert(sizeof(pthread_mutex_t) <= 64);

static pthread_mutex_t* mutexOf(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

CCriticalSection::CCriticalSection(uint32_t spinCount) : m_spinCount(spinCount)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Without the recursive type a thread that enters twice would block on itself; each enter
    // needs its own leave.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutexOf(m_storage), &attr);
    pthread_mutexattr_destroy(&attr);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(mutexOf(m_storage));
}

void CCriticalSection::enter()
{
    // Tries m_spinCount times before it may sleep; a count of 0 goes straight to the blocking
    // lock.
    for (uint32_t i = 0; i < m_spinCount; ++i) {
        if (pthread_mutex_trylock(mutexOf(m_storage)) == 0)
            return;
        __builtin_ia32_pause();
    }
    pthread_mutex_lock(mutexOf(m_storage));
}

bool CCriticalSection::tryEnter()
{
    return pthread_mutex_trylock(mutexOf(m_storage)) == 0;
}

void CCriticalSection::leave()
{
    pthread_mutex_unlock(mutexOf(m_storage));
}

} // namespace zyn
