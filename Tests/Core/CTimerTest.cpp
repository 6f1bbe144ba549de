/*
 * Exercises timers built below the fixture's "here" object: how a rate or an interval becomes a
 * period, when ticks arrive and what stops them. makeTimer builds a timer and subscribes the
 * listener to its tick event; ticksAfter moves the test clock on, pumps the message queue and
 * counts the logged events. Counting ticks needs that test clock, so the tests skip or leave out
 * those checks where the system's timers run on real time.
 */
#include "Core/CTimer.h"
#include "Core/CTimerClass.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowTimer.h"

#include "Tests/Core/CEventTestClasses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zyn {
namespace {

using Lines = std::vector<std::string>;

class CTimerTest : public CEventTreeFixture
{
protected:
    void SetUp() override
    {
        CEventTreeFixture::SetUp();
        // Timer windows are created from this window class, so it has to be registered before a
        // test builds a timer.
        ASSERT_EQ(CTimerClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        // Messages still queued from earlier would otherwise be delivered in the middle of the
        // test.
        CMessageQueue::pump();
        listener = probe(here, "listener");
    }

    // A timer below "here" with one attribute, built as the loader does.
    CTimer* makeTimer(const char* attr, const char* value)
    {
        auto* timer = static_cast<CTimer*>(add(here, "timer", "core:timer"));
        if (attr) {
            EXPECT_EQ(timer->setAttrValue(attr, textValue(value), false), nullptr);
        }
        EXPECT_EQ(timer->init(), nullptr);
        EXPECT_EQ(timer->applyAttrs(), nullptr);
        EXPECT_EQ(timer->initChilds(), nullptr);
        // The subscription goes by full name, and a tick then logs "plain here.listener".
        listener->listenObject(timer->getFullName(), "tick", "plain");
        return timer;
    }

    static CAttrValue textValue(const char* text)
    {
        CAttrValue value;
        value.setFromText(text);
        return value;
    }

    size_t ticksAfter(uint32_t ms)
    {
        // Clearing the log limits the result to this step, but the clock runs on between calls: 6
        // ms and then 4 ms complete a period of 10 ms.
        eventLog().clear();
        CWindowTimer::advanceTestClock(ms);
        CMessageQueue::pump();
        return eventLog().size();
    }

    CProbe* listener = nullptr;
};

TEST_F(CTimerTest, RatesAndIntervalsGiveTheirPeriods)
{
    struct Case
    {
        const char* attr;
        const char* value;
        double interval;
        uint32_t elapseMs;
    };
    // The period is not simply 1/fps: 60 gives 10 ms instead of 16.7, and 30 gives 20 ms instead
    // of 33.3, while 25 gives its exact 40 ms. Zero, negative and tiny rates get the same 20 ms as
    // 30. Intervals that are zero or too small become 1/30 s. The window timer counts whole
    // milliseconds, so 12.5 ms is rounded to 13.
    const Case cases[] = {
        {"fps", "60", 0.010, 10},        {"fps", "40", 0.015, 15},          {"fps", "30", 0.020, 20},
        {"fps", "25", 0.040, 40},        {"fps", "0", 0.020, 20},           {"fps", "-5", 0.020, 20},
        {"fps", "0.0001", 0.020, 20},    {"fps", "0.5", 2.0, 2000},         {"interval", "0.5", 0.5, 500},
        {"interval", "0", 1.0 / 30, 33}, {"interval", "0.0001", 1.0 / 30, 33}, {"interval", "0.0125", 0.0125, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attr) + "=" + c.value);
        CTimer* timer = makeTimer(c.attr, c.value);
        EXPECT_NEAR(timer->getInterval(), c.interval, 1e-15);
        EXPECT_TRUE(timer->isActive());
        if (CWindowTimer::hasTestClock()) {
            // Nothing may fire one millisecond early. The tick after a further full period shows
            // that the timer repeats.
            EXPECT_EQ(ticksAfter(c.elapseMs - 1), 0u);
            EXPECT_EQ(ticksAfter(1), 1u);
            EXPECT_EQ(eventLog(), Lines{"plain here.listener"});
            EXPECT_EQ(ticksAfter(c.elapseMs), 1u);
        }
        // A timer left alive would go on ticking during the next case and spoil its counts.
        CObject::destroyTree(timer);
    }
}

TEST_F(CTimerTest, AThousandPerSecondAsksForOneMillisecond)
{
    CTimer* timer = makeTimer("fps", "1000");
    EXPECT_DOUBLE_EQ(timer->getInterval(), 0.001);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(CTimerTest, WithoutRateOrIntervalATimerNeverTicks)
{
    CTimer* timer = makeTimer(nullptr, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->getInterval(), 0.0);
    // init creates the window even when no attribute starts the timer.
    EXPECT_NE(timer->getWindow(), nullptr);
    if (CWindowTimer::hasTestClock()) {
        EXPECT_EQ(ticksAfter(5000), 0u);
    }
}

TEST_F(CTimerTest, TheSameRateAgainDoesNotRestartAndANewOneDoes)
{
    if (!CWindowTimer::hasTestClock())
        GTEST_SKIP() << "the system's timers run on real time";
    CTimer* timer = makeTimer("fps", "60");
    EXPECT_EQ(ticksAfter(6), 0u);
    ASSERT_EQ(timer->setAttrValue("fps", textValue("60"), true), nullptr);
    // Not restarted: due 10 ms after the first start.
    EXPECT_EQ(ticksAfter(4), 1u);
    EXPECT_EQ(ticksAfter(6), 0u);
    // A different period counts from the moment of the change: the 6 ms already waited are
    // dropped, and the tick comes 100 ms from here.
    ASSERT_EQ(timer->setAttrValue("interval", textValue("0.1"), true), nullptr);
    EXPECT_EQ(ticksAfter(99), 0u);
    EXPECT_EQ(ticksAfter(1), 1u);
    // A stop (interval 0 from code) and a restart.
    ASSERT_EQ(timer->initTimer(0.0), nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(ticksAfter(1000), 0u);
    ASSERT_EQ(timer->initTimer(0.05), nullptr);
    EXPECT_EQ(ticksAfter(50), 1u);
}

TEST_F(CTimerTest, ADestroyedTimerTicksNoMore)
{
    CTimer* timer = makeTimer("fps", "30");
    // The handle is fetched first because the timer must not be touched after destroyTree.
    void* window = timer->getWindow();
    CObject::destroyTree(timer);
    EXPECT_FALSE(CSysWindow::exists(window));
    if (CWindowTimer::hasTestClock()) {
        EXPECT_EQ(ticksAfter(1000), 0u);
    }
}

TEST_F(CTimerTest, TickErrorsGoToTheTrace)
{
    if (!CWindowTimer::hasTestClock())
        GTEST_SKIP() << "the system's timers run on real time";
    CTimer* timer = makeTimer("fps", "30");
    listener->listenObject(timer->getFullName(), "tick", "fail");
    CTraceCapture trace;
    // The tick is delivered by the message pump and ticksAfter gets no error back, so the trace is
    // where a handler's failure can be seen.
    EXPECT_EQ(ticksAfter(20), 1u);
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines[0], "Handler failed.");
    EXPECT_NE(trace.lines.back().find("Sources/Core/CTimer("), std::string::npos);
}

TEST_F(CTimerTest, AWindowThatCannotBeCreatedFailsTheBuild)
{
    // A timer whose class was never registered under this name.
    auto* timer = static_cast<CTimer*>(add(here, "timer", "core:timer"));
    CSysWindow::unregisterClass(CTimerClass::instance().getClassName().wchars());
    const Lines lines = takeLines(timer->init());
    // Registered again before the results are checked, because a failing assertion below leaves
    // the test at once.
    ASSERT_EQ(CTimerClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Timer window creation error ", 0), 0u) << lines[0];
    EXPECT_NE(lines.back().find(" // here.timer"), std::string::npos);
}

} // namespace
} // namespace zyn
