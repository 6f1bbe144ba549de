// A steady block asks nothing of the system: on a virtual machine one
// system call per block (the process gate asking the thread's id, a lock
// that waits, a clock that leaves the vDSO) costs microseconds, a sizeable
// part of a short block. The instance is warm (resumed, many blocks run on
// the thread); then many blocks go through the module's entry point while
// the kernel counts what the thread asks of it.

#include "Audio/VST/AEffEditor.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"
#include "Tests/WrapperRealtime/Linux/CSystemCallWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeWrapper;
using test::CSystemCallWatch;

constexpr int32_t kWarmBlocks = 64;
constexpr int32_t kSteadyBlocks = 400;

struct SteadyCase
{
    const char* name;
    const char* product;
    bool doubles;
    float rate;
    int32_t frames;
    // The editor open beside the blocks, as while the user looks at it.
    bool editor;
};

void PrintTo(const SteadyCase& c, std::ostream* out)
{
    *out << c.name;
}

// A host's audio side as it calls the record: every channel the instance
// announces, a sine on each input.
class CRecordHost
{
public:
    CRecordHost(CAudioWrapperVST& wrapper, const SteadyCase& c)
        : m_effect(wrapper.getAeffect()), m_case(c),
          m_singles(size_t(wrapper.getNumInputs() + wrapper.getNumOutputs()), std::vector<float>(size_t(c.frames))),
          m_doubles(m_singles.size(), std::vector<double>(size_t(c.frames)))
    {
        const size_t inputs = size_t(wrapper.getNumInputs());
        for (size_t i = 0; i < m_singles.size(); ++i) {
            auto& singles = i < inputs ? m_inSingles : m_outSingles;
            auto& doubles = i < inputs ? m_inDoubles : m_outDoubles;
            singles.push_back(m_singles[i].data());
            doubles.push_back(m_doubles[i].data());
            for (size_t f = 0; f < size_t(c.frames); ++f) {
                m_singles[i][f] = i < inputs ? float(0.25 * std::sin(0.13 * double(f))) : 0.0f;
                m_doubles[i][f] = double(m_singles[i][f]);
            }
        }
    }

    void block()
    {
        if (m_case.doubles)
            m_effect->processDoubleReplacing(m_effect, m_inDoubles.data(), m_outDoubles.data(), m_case.frames);
        else
            m_effect->processReplacing(m_effect, m_inSingles.data(), m_outSingles.data(), m_case.frames);
    }

private:
    AEffect* m_effect;
    SteadyCase m_case;
    std::vector<std::vector<float>> m_singles;
    std::vector<std::vector<double>> m_doubles;
    std::vector<float*> m_inSingles, m_outSingles;
    std::vector<double*> m_inDoubles, m_outDoubles;
};

class SteadyBlockSystemCallTest : public ::testing::TestWithParam<SteadyCase>
{
};

TEST_P(SteadyBlockSystemCallTest, ManySteadyBlocksMakeNoSystemCall)
{
    const SteadyCase& c = GetParam();
    CRealtimeHostState::instance().product = c.product;
    auto wrapper = std::make_unique<CRealtimeWrapper>();
    ASSERT_EQ(wrapper->init(), nullptr);
    wrapper->setSampleRate(c.rate);
    wrapper->setBlockSize(c.frames);
    wrapper->setProcessPrecision(c.doubles ? kVstProcessPrecision64 : kVstProcessPrecision32);
    wrapper->resume();
    CRecordHost host(*wrapper, c);
    if (c.editor) {
        ASSERT_NE(wrapper->getEditor(), nullptr);
        ASSERT_TRUE(wrapper->getEditor()->open(nullptr));
    }

    CSystemCallWatch watch;
    bool watched = false;
    std::thread audio([&] {
        for (int32_t b = 0; b < kWarmBlocks; ++b)
            host.block();
        watched = watch.watchThisThread();
        if (!watched)
            return;
        watch.startCounting();
        for (int32_t b = 0; b < kSteadyBlocks; ++b)
            host.block();
        watch.stopCounting();
    });
    audio.join();
    const std::vector<long> calls = watch.calls();
    if (c.editor)
        wrapper->getEditor()->close();
    wrapper->suspend();
    if (!watched)
        GTEST_SKIP() << "seccomp user notification is unavailable here, so nothing counts the thread's system calls ("
                     << watch.why() << ")";
    ASSERT_TRUE(watch.couldContinue()) << "the kernel cannot let a watched call go on: nothing was counted";
    std::string named;
    for (size_t i = 0; i < calls.size() && i < 16; ++i)
        named += (i ? ", " : "") + CSystemCallWatch::nameOf(calls[i]);
    EXPECT_TRUE(calls.empty()) << calls.size() << " system calls in " << kSteadyBlocks << " steady blocks: " << named;
}

INSTANTIATE_TEST_SUITE_P(Hosts, SteadyBlockSystemCallTest,
                         ::testing::Values(SteadyCase{"AnyHost32Bit48k512", "", false, 48000.0f, 512, false},
                                           SteadyCase{"AnyHost64Bit44k256", "", true, 44100.0f, 256, false},
                                           SteadyCase{"LockingHost32Bit44k256", "WaveLab Pro", false, 44100.0f, 256,
                                                      false},
                                           SteadyCase{"EditorOpen64Bit48k1300", "", true, 48000.0f, 1300, true}),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zyn
