// A host sets a parameter on one thread while another thread loads a
// program or a chunk. A load writes the parameters one by one and hands
// their changes to the audio side together at its end; the host's value may
// land anywhere in between. Whichever of the two the parameter's values end
// on, the audio ends on it too: some blocks after the calls the instance
// plays exactly as an instance given the state it holds (its own program
// chunk, which replaces every stored value) does. The calls come at a
// spread of delays, and in the one order that shows it every time: the load
// held after it wrote the bands, the host's value in, then the load let go.
//
// A program switch (or an A/B exchange) first keeps the state it leaves: a
// value set after that and before the switch writes the parameter stays
// with the state left, not lost to both.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Tests/WrapperRealtime/CParkingPlace.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;
using Clock = std::chrono::steady_clock;
using Chunk = std::vector<uint8_t>;

// Both instances take the same designs and fade alike once the reference has
// its state: what differs is the rounding of sums taken in another order.
constexpr double kSettledTolerance = 1e-5;
// Enough for every fade the calls start to end, in the subject and in the
// reference.
constexpr int32_t kSettleBlocks = 8;

enum class Load { Program, ProgramChunk, BankChunk };

const char* loadName(Load load)
{
    static const char* const names[] = {"Program", "ProgramChunk", "BankChunk"};
    return names[int(load)];
}

void PrintTo(Load load, std::ostream* out)
{
    *out << loadName(load);
}

// The instance under test and its reference, fed the same input.
class CInstancePair
{
public:
    bool open()
    {
        CRealtimeHostState::instance().product = "";
        return subject.open() && reference.open();
    }

    // One block of the same noise through both; the largest difference of
    // their outputs.
    double block()
    {
        for (int32_t c = 0; c < subject.hostChannels(); ++c)
            for (size_t i = 0; i < size_t(subject.block()); ++i)
                subject.input(c)[i] = reference.input(c)[i] = m_noise(m_random);
        subject.process();
        reference.process();
        return subject.largestDifference(reference);
    }

    // The reference takes the subject's program chunk; the difference once
    // both have settled.
    double differenceFromOwnState()
    {
        Chunk state = subject.wrapper->chunk(true);
        EXPECT_EQ(reference.wrapper->setChunk(state.data(), int32_t(state.size()), true), 1);
        double difference = 0.0;
        for (int32_t b = 0; b < kSettleBlocks; ++b)
            difference = block();
        return difference;
    }

    CRealtimeInstance subject;
    CRealtimeInstance reference;

private:
    std::mt19937 m_random{23};
    std::normal_distribution<float> m_noise{0.0f, 0.3f};
};

// The loads of one kind, from a donor instance's programs.
class CLoader
{
public:
    explicit CLoader(Load load) : m_load(load)
    {
        CRealtimeWrapper donor;
        EXPECT_EQ(donor.init(), nullptr);
        m_programs = donor.getNumPrograms();
        EXPECT_GE(m_programs, 3);
        for (int32_t p = 0; p < m_programs && load != Load::Program; ++p) {
            donor.setProgram(p);
            m_chunks.push_back(donor.chunk(load == Load::ProgramChunk));
        }
    }

    void load(CRealtimeWrapper& wrapper, int32_t program)
    {
        if (m_load == Load::Program) {
            wrapper.setProgram(program);
            return;
        }
        Chunk bytes = m_chunks[size_t(program)];
        EXPECT_EQ(wrapper.setChunk(bytes.data(), int32_t(bytes.size()), m_load == Load::ProgramChunk), 1);
    }

    int32_t programs() const { return m_programs; }

private:
    Load m_load;
    int32_t m_programs = 0;
    std::vector<Chunk> m_chunks;
};

void spinUntil(Clock::time_point when)
{
    while (Clock::now() < when) {
    }
}

// A thread of the host's, made once: starting one per call would cost more
// than the calls, the more so under wine.
class CSetterThread
{
public:
    CSetterThread() : m_thread([this] { loop(); }) {}
    ~CSetterThread()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    CSetterThread(const CSetterThread&) = delete;
    CSetterThread& operator=(const CSetterThread&) = delete;

    // Starts the work there and returns at once.
    void run(std::function<void()> work)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_work = std::move(work);
        m_changed.notify_all();
    }
    // Returns when the work has ended.
    void wait()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [this] { return !m_work; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            m_changed.wait(hold, [this] { return m_stop || m_work; });
            if (m_stop)
                return;
            hold.unlock();
            m_work();
            hold.lock();
            m_work = nullptr;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_work;
    bool m_stop = false;
    std::thread m_thread;
};

// Once armed, holds the next thread that writes its parameter until let go.
// A load held at the output gain has written the bands before it (members
// go in key order) and handed nothing over yet.
class CParkingFilter : public CAudioParamFilter
{
public:
    CParkingFilter(CRealtimeWrapper& wrapper, const char* name)
        : m_param(wrapper.paramCollector()->findParam(CString(name)))
    {
        if (!m_param)
            return;
        CCriticalSectionLock hold(m_param->lock());
        m_param->attachFilter(this, 0.0);
    }
    ~CParkingFilter() override
    {
        if (!m_param)
            return;
        CCriticalSectionLock hold(m_param->lock());
        m_param->detachFilter(this);
    }

    bool attached() const { return m_param != nullptr; }
    // Runs `operation` on a thread of its own; while it is held here, sets
    // the wrapper's parameter to `value` from this thread. False when the
    // operation never wrote this filter's parameter (nothing was set).
    template <typename TOperation>
    bool setWhileHeld(TOperation operation, CRealtimeWrapper& wrapper, int32_t index, float value)
    {
        m_armed = true;
        std::thread running(operation);
        const bool parked = m_place.waitParked();
        if (parked)
            wrapper.setParameter(index, value);
        m_place.release();
        running.join();
        return parked;
    }

protected:
    void onSourceChange(CAudioParam*, const CAudioParamChange&, const CAudioParamChangeContext&) override
    {
        if (m_armed.exchange(false))
            (void)m_place.park();
    }

private:
    CAudioParam* m_param;
    std::atomic<bool> m_armed{false};
    test::CParkingPlace m_place;
};

class SetterDuringLoadTest : public ::testing::TestWithParam<Load>
{
};

TEST_P(SetterDuringLoadTest, AValueSetAfterTheLoadWroteTheBandsIsHeard)
{
    CInstancePair pair;
    ASSERT_TRUE(pair.open());
    CRealtimeWrapper& wrapper = *pair.subject.wrapper;
    CLoader loader(GetParam());
    wrapper.setProgram(0);
    pair.block();

    CParkingFilter filter(wrapper, "plugin.modMain.modOutGain.gain");
    ASSERT_TRUE(filter.attached());
    // The third band of the first group, raised far from every program's.
    ASSERT_TRUE(filter.setWhileHeld([&] { loader.load(wrapper, 2); }, wrapper, 3, 0.95f))
        << "the load wrote no output gain";

    pair.block();
    EXPECT_EQ(wrapper.getParameter(3), 0.95f);
    EXPECT_LT(pair.differenceFromOwnState(), kSettledTolerance);
    wrapper.suspend();
    pair.reference.wrapper->suspend();
}

// The setter starts anywhere from a third into the load to its end (the
// load reads and checks its state first, then writes), in 50 steps of the
// load's own length as measured here; with every band of both groups and
// the output gains in turn, and other programs to load from and to.
TEST_P(SetterDuringLoadTest, TheAudioEndsOnTheValueTheParameterKeeps)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int32_t kTrials = 100;
#else
    constexpr int32_t kTrials = 400;
#endif
    CInstancePair pair;
    ASSERT_TRUE(pair.open());
    CRealtimeWrapper& wrapper = *pair.subject.wrapper;
    CLoader loader(GetParam());
    const int32_t programs = loader.programs();
    const int32_t params = wrapper.getNumParams();

    const Clock::time_point measured = Clock::now();
    for (int32_t i = 0; i < 20; ++i)
        loader.load(wrapper, i % programs);
    const Clock::duration loadLength = (Clock::now() - measured) / 20;

    CSetterThread setter;
    int32_t differing = 0;
    double largest = 0.0;
    for (int32_t t = 0; t < kTrials; ++t) {
        const int32_t from = t % programs;
        const int32_t to = (from + 1 + t / programs % (programs - 1)) % programs;
        wrapper.setProgram(from);
        pair.block();
        // Host parameters after the bypass; a value no program holds.
        const int32_t param = 1 + t % (params - 1);
        const float value = float((t * 37) % 97) / 100.0f + 0.015f;
        const Clock::duration delay = loadLength / 3 + loadLength * 2 * (t % 50) / 150;

        const Clock::time_point start = Clock::now() + std::chrono::microseconds(200);
        setter.run([&] {
            spinUntil(start + delay);
            wrapper.setParameter(param, value);
        });
        spinUntil(start);
        loader.load(wrapper, to);
        setter.wait();

        pair.block();
        const double difference = pair.differenceFromOwnState();
        if (difference >= kSettledTolerance)
            ++differing;
        largest = std::max(largest, difference);
    }
    EXPECT_EQ(differing, 0) << "of " << kTrials << " trials the audio differs, by up to " << largest;
    wrapper.suspend();
    pair.reference.wrapper->suspend();
}

// A switch to another program, or to the other A/B state, keeps the state
// it leaves and loads the other. A value the host sets while the switch
// runs belongs to one of the two: set after the switch took the state it
// leaves and before it wrote that parameter, it stays with the state left,
// and is there when the host switches back.
struct SwitchCase
{
    const char* name;
    std::function<void(CRealtimeWrapper&)> prepare;
    std::function<void(CRealtimeWrapper&)> leave;
    std::function<void(CRealtimeWrapper&)> back;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetterDuringSwitchTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(SetterDuringSwitchTest, AValueSetWhileTheSwitchRunsStaysWithTheStateLeft)
{
    const SwitchCase& c = GetParam();
    CRealtimeHostState::instance().product = "";
    CRealtimeInstance instance;
    ASSERT_TRUE(instance.open());
    CRealtimeWrapper& wrapper = *instance.wrapper;
    c.prepare(wrapper);

    // The routing comes before the bands (members go in key order): held
    // there, the switch has taken the state it leaves and written no band.
    CParkingFilter filter(wrapper, "plugin.modMain.io-params.grouping");
    ASSERT_TRUE(filter.attached());
    ASSERT_TRUE(filter.setWhileHeld([&] { c.leave(wrapper); }, wrapper, 3, 0.95f)) << "the switch wrote no routing";
    EXPECT_NE(wrapper.getParameter(3), 0.95f) << "the state switched to keeps its own band";

    c.back(wrapper);
    EXPECT_EQ(wrapper.getParameter(3), 0.95f) << "the state left keeps the value set on it";
    wrapper.suspend();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SetterDuringSwitchTest,
    ::testing::Values(SwitchCase{"Program", [](CRealtimeWrapper& w) { w.setProgram(0); },
                                 [](CRealtimeWrapper& w) { w.setProgram(2); },
                                 [](CRealtimeWrapper& w) { w.setProgram(0); }},
                      // B starts as a copy of A; a band of its own makes
                      // the exchange write something.
                      SwitchCase{"ABState",
                                 [](CRealtimeWrapper& w) {
                                     w.setProgram(2);
                                     w.paramRegistry()->exchangeShadowPreset();
                                     w.setParameter(5, 0.1f);
                                 },
                                 [](CRealtimeWrapper& w) { w.paramRegistry()->exchangeShadowPreset(); },
                                 [](CRealtimeWrapper& w) { w.paramRegistry()->exchangeShadowPreset(); }},
                      // A bank of fewer programs than the session, with
                      // the current program beyond it: the bank's program
                      // 0 becomes current and the one left stays.
                      SwitchCase{"ShortBank", [](CRealtimeWrapper& w) { w.setProgram(5); },
                                 [](CRealtimeWrapper& w) {
                                     CAudioParamRegistry& registry = *w.paramRegistry();
                                     CAudioPresetBank bank;
                                     for (int32_t i = 0; i < 2; ++i)
                                         bank.addPreset()->assign(*registry.sessionBank()->preset(i));
                                     EXPECT_EQ(registry.activateBank(bank, true, 0), nullptr);
                                 },
                                 [](CRealtimeWrapper& w) { w.setProgram(5); }}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Loads, SetterDuringLoadTest,
                         ::testing::Values(Load::Program, Load::ProgramChunk, Load::BankChunk),
                         [](const ::testing::TestParamInfo<Load>& info) { return std::string(loadName(info.param)); });

} // namespace
} // namespace zyn
