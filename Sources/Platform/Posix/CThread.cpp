#include "Platform/CThread.h"

#include <unistd.h>

namespace zyn {

uint32_t CThread::currentId()
{
    return uint32_t(gettid());
}

} // namespace zyn
