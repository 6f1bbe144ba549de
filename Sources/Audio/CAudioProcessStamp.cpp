#include "Audio/CAudioProcessStamp.h"

#include "Platform/CTickCount.h"

#include <atomic>

namespace zyn {

namespace {
// Audio threads of several instances take stamps at once: the increment is
// atomic, so none is lost or torn, and it takes no lock.
std::atomic<uint32_t> g_stamp{CAudioProcessStamp::initNoiseSeed()};
} // namespace

uint32_t CAudioProcessStamp::initNoiseSeed()
{
    return CTickCount::now();
}

uint32_t CAudioProcessStamp::next()
{
    return g_stamp.fetch_add(1, std::memory_order_relaxed);
}

} // namespace zyn
