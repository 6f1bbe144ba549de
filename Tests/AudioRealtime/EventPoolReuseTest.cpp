// Parameter events go back to their collector's pool wherever their last
// holder lets go, often on the audio thread, and the audio thread's own
// changes (the host's state: offline rendering, tempo) take events from the
// same pool. An event that last carried a text (a load re-sends the
// instance's names) must not free its items there: they stay until the
// event takes the next text change in, on the thread that writes texts.

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamEvent.h"
#include "Audio/CAudioParamEventPool.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

CAudioParamChange changeOf(const CAudioParamLayout& layout, const double* values, int32_t count,
                           const CAudioParamData* items)
{
    CAudioParamChange change;
    change.elementCount = count;
    change.values = values;
    change.items = items;
    change.layout = layout;
    return change;
}

TEST(EventPoolReuse, AnEventThatCarriedTextsFreesNothingWhenTakenForARealChange)
{
    CAudioParamLayout text;
    text.elementSize = 1;
    text.dataType = CAudioParamLayout::kString;
    CAudioParamLayout real;
    real.elementSize = 1;

    CAudioParamEventPool pool;
    CAudioParamData names;
    // Longer than a text kept inline, as the instance's names may be.
    const double ids[] = {double(names.addString(CString("Left channel of the main input pair"))),
                          double(names.addString(CString("Right channel of the main input pair")))};
    CAudioParamEvent* named = pool.take(nullptr, 0.0);
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(named->assign(changeOf(text, ids, 2, &names)));
    CAudioParamEvent::release(named);
    ASSERT_EQ(pool.count(), 1);

    // The audio thread's change of the offline flag.
    const double offline = 1.0;
    test::startCountingCHeapThisThread();
    test::startCountingThisThread();
    CAudioParamEvent* flag = pool.take(nullptr, 1.0);
    const bool assigned = flag && flag->assign(changeOf(real, &offline, 1, nullptr));
    CAudioParamEvent::release(flag);
    test::stopCounting();
    test::stopCountingCHeap();
    EXPECT_TRUE(assigned);
    EXPECT_EQ(flag, named);
    EXPECT_EQ(test::countedNews() + test::countedDeletes() + test::countedCHeapAllocations() +
                  test::countedCHeapFrees(),
              0);

    // The next text change starts the event's items afresh: one item, id 1.
    CAudioParamEvent* renamed = pool.take(nullptr, 2.0);
    ASSERT_EQ(renamed, named);
    ASSERT_TRUE(renamed->assign(changeOf(text, ids, 1, &names)));
    EXPECT_EQ(renamed->items().itemCount(), 1);
    EXPECT_EQ(renamed->change().values[0], 1.0);
    EXPECT_EQ(renamed->items().getString(1), CString("Left channel of the main input pair"));
    CAudioParamEvent::release(renamed);
}

} // namespace
} // namespace zyn
