#pragma once

#include <cstdint>

namespace zyn {

// The user-interface clock: seconds since the first render pass of the
// process, advanced at the start of every render pass and standing still in
// between. Animations read it as the current time. User-interface thread
// only.
class CUIClock
{
public:
    static double now();
    // The render pass: tick count in milliseconds; the first call sets the
    // base, so the clock starts at 0.
    static void advance(uint32_t tickMs);
    // The same from a tick count that does not wrap, so the clock never
    // jumps back after 49.7 days of uptime.
    static void advance64(uint64_t tickMs);
    // For test clocks that drive render passes themselves.
    static void set(double seconds);
    // Tests and benchmarks that choose the time of a render pass: until
    // release, passes set the clock to these seconds instead of the tick
    // count's.
    static void hold(double seconds);
    static void release();
};

} // namespace zyn
