/*
 * Returns the system's id of the calling thread.
 */
#include "Platform/CThread.h"

#include <windows.h>

namespace zyn {

uint32_t CThread::currentId()
{
    return uint32_t(GetCurrentThreadId());
}

} // namespace zyn
