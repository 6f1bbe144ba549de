/*
 * A last-in, first-out stack over the system's interlocked list, usable from several threads
 * without a lock. Nodes are linked in place, so each must begin with an aligned SLIST_ENTRY;
 * clear() detaches them without freeing their memory.
 */
#include "Platform/CLockFreeStack.h"

#include <windows.h>

namespace zyn {

static_assert(sizeof(SLIST_HEADER) <= 16);

static PSLIST_HEADER headerOf(unsigned char* raw)
{
    return reinterpret_cast<PSLIST_HEADER>(raw);
}

CLockFreeStack::CLockFreeStack()
{
    InitializeSListHead(headerOf(m_head));
}

void CLockFreeStack::push(void* node)
{
    InterlockedPushEntrySList(headerOf(m_head), static_cast<PSLIST_ENTRY>(node));
}

void* CLockFreeStack::pop()
{
    return InterlockedPopEntrySList(headerOf(m_head));
}

void CLockFreeStack::clear()
{
    InterlockedFlushSList(headerOf(m_head));
}

} // namespace zyn
