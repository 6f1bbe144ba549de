#pragma once

// Messages that another thread hands to an editor's thread arrive at the
// next tick of the editor's event bridge (CUIEventBridge::kSignalTickMs):
// this lets that tick come and runs the thread's messages, on the headless
// test clock at once, on the system's clock by waiting for it.

#include "Core/CUIEventBridge.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowTimer.h"

#include <chrono>
#include <thread>

namespace zyn::test {

inline void pumpSignalTick()
{
    if (CWindowTimer::hasTestClock()) {
        CWindowTimer::advanceTestClock(CUIEventBridge::kSignalTickMs);
        CMessageQueue::pump();
        return;
    }
    // The system's timers run late by up to a scheduler period: a few
    // periods make sure one came.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(CUIEventBridge::kSignalTickMs));
        CMessageQueue::pump();
    }
}

} // namespace zyn::test
