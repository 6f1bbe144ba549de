#include "Audio/CAudioProcessStamp.h"

#include "Platform/CTickCount.h"

namespace zyn {

namespace {
uint32_t g_stamp = CTickCount::now();
}

uint32_t CAudioProcessStamp::next()
{
    return g_stamp++;
}

} // namespace zyn
