#include "Tests/Wrapper/CWrapperTestInstance.h"

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::test {
namespace {

// The value of the host parameter's element as the audio side received it
// (one dispatch behind: the next dispatch of pending changes brings it up),
// or as the parameter holds it now.
double receivedValue(const CAudioExtParam& item)
{
    const CAudioParamStorage& values = CAudioParamCollector::audioValues(*item.param());
    return values.values(item.group())[item.elementIndex()];
}

double heldValue(const CAudioExtParam& item)
{
    return item.param()->values().values(item.group())[item.elementIndex()];
}

// Some hosts keep calling an instance they suspended. Changes it gets
// meanwhile stay pending, where they merge, instead of going one by one to
// the processes, which do not run and would keep each until the next resume:
// memory that grows with every change. The resume hands over the last value.
TEST(WrapperSuspendedProcessTest, ChangesWaitForTheResumeWhileASuspendedInstanceIsCalled)
{
    std::unique_ptr<CTestWrapper> wrapper = makeInstance();
    ASSERT_NE(wrapper, nullptr);
    // The first band's gain: a parameter the graph's processes follow.
    CAudioExtParam* item = wrapper->extParamList()->entry(1);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->param(), nullptr);
    const int32_t channels = wrapper->getNumOutputs();
    std::vector<float> samples(size_t(channels) * 64, 0.0f);
    std::vector<float*> buffers;
    for (int32_t c = 0; c < channels; ++c)
        buffers.push_back(samples.data() + size_t(c) * 64);
    auto block = [&] { wrapper->processReplacing(buffers.data(), buffers.data(), 64); };

    wrapper->resume();
    block();
    wrapper->suspend();
    const double before = receivedValue(*item);
    for (int32_t i = 0; i < 100; ++i) {
        wrapper->setParameter(1, i % 2 ? 0.25f : 0.75f);
        block();
    }
    EXPECT_EQ(receivedValue(*item), before);
    EXPECT_NE(heldValue(*item), before);

    wrapper->resume();
    block();
    wrapper->setParameter(2, 0.3f);
    block();
    EXPECT_EQ(receivedValue(*item), heldValue(*item));
}

} // namespace
} // namespace zyn::test
