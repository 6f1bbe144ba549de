// A host that keeps the pressure on: hundreds of blocks each preceded by
// many changes from its automation thread (parameters, programs, program
// or bank chunks), at any block size, some hosts adding calls without
// frames in between. Whatever the rate, each block plays the last state set
// before it, exactly as an instance given only each block's last values
// does; the audio thread takes nothing from the heap, and memory does not
// grow with the number of changes.
//
// Changes that end where the block before ended (a program set away and
// back, A then B then A) leave the state as it was, but they are changes:
// the filters are renewed and fade in as after any program change, so that
// for a moment the output is not quite that of an instance that got none.
// Once that fade is over it is again exactly the same. Like any change, they
// hold up what follows: a change that comes while their filters renew waits
// for the renewal's end, and they wait themselves for a fade that runs when
// they come. A program change a block after them then sounds up to one
// renewal (34 ms at 48 kHz) later than in an instance that got none of
// them, and until it has faded in the two outputs differ as the two
// programs' outputs do.

#include "Audio/CAudioParamCollector.h"
#include "Tests/WrapperRealtime/CHeapCalls.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

enum class ChangeKind { Parameter, Program, ProgramChunk, BankChunk };

struct SustainedRate
{
    ChangeKind kind;
    int32_t callsPerBlock;
    int32_t blockFrames;
    // Calls without frames after each block's changes.
    int32_t zeroFrameCalls;
    // Only every so many frames a block gets changes, and they end on the
    // program the block before played.
    bool returning = false;
    // Both instances move to another program this many blocks after the
    // returning changes (-1: the block before them); 0 for no move.
    int32_t move = 0;
};

std::string caseName(const SustainedRate& c)
{
    static const char* const kinds[] = {"Parameters", "Programs", "ProgramChunks", "BankChunks"};
    std::string name = std::string(kinds[int(c.kind)]) + std::to_string(c.callsPerBlock) + "PerBlockOf" +
                       std::to_string(c.blockFrames);
    if (c.zeroFrameCalls > 0)
        name += "With" + std::to_string(c.zeroFrameCalls) + "EmptyCalls";
    if (c.returning)
        name += "ReturningToTheLast";
    if (c.move > 0)
        name += "BeforeAMove";
    else if (c.move < 0)
        name += "AfterAMove";
    return name;
}

void PrintTo(const SustainedRate& c, std::ostream* out)
{
    *out << caseName(c);
}

// The process's resident memory in kilobytes; 0 where the system does not
// tell, and under the sanitizers, whose shadow and quarantine make it say
// nothing of the instance.
long residentKilobytes()
{
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
    return 0;
#else
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

// A thread of the host's that makes changes while the audio thread waits
// between two blocks, as an automation or preset thread does.
class CHostThread
{
public:
    CHostThread() : m_thread([this] { loop(); }) {}
    ~CHostThread()
    {
        run(nullptr);
        m_thread.join();
    }
    CHostThread(const CHostThread&) = delete;
    CHostThread& operator=(const CHostThread&) = delete;

    // Runs the work there and returns when it is done; null ends the thread.
    void run(std::function<void()> work)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_work = std::move(work);
        m_stop = !m_work;
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_asked; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_asked; });
            if (m_stop) {
                m_asked = false;
                m_changed.notify_all();
                return;
            }
            m_work();
            m_asked = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_work;
    bool m_asked = false;
    bool m_stop = false;
    std::thread m_thread;
};

// The changes of one kind a host makes before each block. The last value
// each block sets differs from every earlier block's, so that the
// instance given only the last values changes whenever the other does;
// the values on the way there are anything. Returning changes end on the
// program both instances play: the one they started in, or the last one
// both moved to.
class CChanges
{
public:
    // The program the returning changes end on until both instances move,
    // one whose filters shape the sound; both instances start in it.
    static constexpr int32_t kReturnProgram = 1;

    CChanges(ChangeKind kind, bool returning) : m_kind(kind), m_returning(returning)
    {
        CRealtimeWrapper donor;
        EXPECT_EQ(donor.init(), nullptr);
        m_programs = donor.getNumPrograms();
        m_params = donor.getNumParams();
        EXPECT_GE(m_programs, 3);
        if (kind != ChangeKind::ProgramChunk && kind != ChangeKind::BankChunk)
            return;
        for (int32_t p = 0; p < m_programs; ++p) {
            donor.setProgram(p);
            m_chunks.push_back(donor.chunk(kind == ChangeKind::ProgramChunk));
        }
    }

    // The `calls` changes before block `block`.
    void all(CRealtimeWrapper& wrapper, int32_t block, int32_t calls)
    {
        for (int32_t i = 0; i < calls; ++i)
            one(wrapper, block, i, calls);
    }
    // Another program for both instances to move to, from now on the one
    // the returning changes end on.
    int32_t move()
    {
        m_home = (m_home + 1) % m_programs;
        return m_home;
    }
    // Only what they end as.
    void last(CRealtimeWrapper& wrapper, int32_t block, int32_t calls)
    {
        if (m_kind != ChangeKind::Parameter) {
            one(wrapper, block, calls - 1, calls);
            return;
        }
        for (int32_t i = std::max(0, calls - (m_params - 1)); i < calls; ++i)
            one(wrapper, block, i, calls);
    }

private:
    void one(CRealtimeWrapper& wrapper, int32_t block, int32_t i, int32_t calls)
    {
        // Host parameters after the bypass, in turn from a place that moves
        // with the block: the last calls set each one's last value.
        const int32_t count = m_params - 1;
        const bool last = m_kind == ChangeKind::Parameter ? i >= calls - count : i == calls - 1;
        const double golden = std::fmod(0.6180339887 * (block + 1) + 0.1 * i, 1.0);
        switch (m_kind) {
        case ChangeKind::Parameter: {
            const int32_t param = 1 + (block * 5 + i) % count;
            const float value = last ? float(0.05 + 0.9 * golden) : float((i * 37 + block) % 101) / 100.0f;
            wrapper.setParameter(param, value);
            break;
        }
        case ChangeKind::Program:
        case ChangeKind::ProgramChunk:
        case ChangeKind::BankChunk: {
            // The last program of a block is never the one before it, unless
            // the changes return to it.
            const int32_t program = !last         ? (block + i * 7) % m_programs
                                    : m_returning ? m_home
                                                  : 1 + block % (m_programs - 1);
            if (m_kind == ChangeKind::Program) {
                wrapper.setProgram(program);
            } else {
                std::vector<uint8_t>& bytes = m_chunks[size_t(program)];
                EXPECT_EQ(wrapper.setChunk(bytes.data(), int32_t(bytes.size()), m_kind == ChangeKind::ProgramChunk), 1);
            }
            break;
        }
        }
    }

    ChangeKind m_kind;
    bool m_returning;
    int32_t m_home = kReturnProgram;
    int32_t m_programs = 0;
    int32_t m_params = 0;
    std::vector<std::vector<uint8_t>> m_chunks;
};

class SustainedAutomationTest : public ::testing::TestWithParam<SustainedRate>
{
protected:
    void SetUp() override
    {
        CRealtimeHostState::instance().product = "";
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
    }
};

constexpr int32_t kAutomatedBlocks = 300;
constexpr int32_t kBlocksAfter = 16;
// Both instances take the same designs in the same blocks and fade alike:
// what differs is the rounding of sums taken in another order.
constexpr double kOutputTolerance = 1e-5;
constexpr long kMemoryGrowthKilobytes = 1024;
// Returning changes come this many frames apart, far more than the fade
// of the filters they renew takes to play out.
constexpr int32_t kReturnFrames = 4096;
// That fade, 25 ms at 48 kHz: from the start of the block the changes came
// before, the output may differ this long, and not longer.
constexpr int32_t kRenewalFrames = 1200;
// The whole renewal of the filters at 48 kHz: the fresh filters' latency
// (half their 12 ms and the convolver's first block), while the old ones
// play alone, then the fade. With a move beside the returning changes, one
// renewal waits for the other, and the output may differ for both.
constexpr int32_t kRenewalSpanFrames = 416 + 1200;
constexpr int32_t kMovedRenewalFrames = 2 * kRenewalSpanFrames;

TEST_P(SustainedAutomationTest, EveryBlockPlaysTheLastStateSetBeforeIt)
{
    const SustainedRate& rate = GetParam();
    CRealtimeInstance instance;
    CRealtimeInstance reference;
    ASSERT_TRUE(instance.open(true, rate.blockFrames));
    ASSERT_TRUE(reference.open(true, rate.blockFrames));
    CRealtimeWrapper& wrapper = *instance.wrapper;
    CChanges changes(rate.kind, rate.returning);
    CHostThread host;
    test::CHeapCalls heap;
    if (rate.returning) {
        wrapper.setProgram(CChanges::kReturnProgram);
        reference.wrapper->setProgram(CChanges::kReturnProgram);
    }
    const int32_t period = rate.returning ? std::max(1, kReturnFrames / rate.blockFrames) : 1;
    const int32_t window = rate.move != 0 ? kMovedRenewalFrames : kRenewalFrames;

    double largest = 0.0;
    int32_t firstDiffering = -1;
    // Returning changes: the block they came before, the largest
    // difference while their renewal fades, and the most frames it lasted.
    int32_t returned = -1;
    double renewalLargest = 0.0;
    int32_t renewalFrames = 0;
    auto block = [&](int32_t b) {
        instance.prepareInput();
        reference.prepareInput();
        heap.count([&] { instance.process(); });
        reference.process();
        const double here = instance.largestDifference(reference);
        const int32_t since = returned < 0 ? -1 : (b - returned) * rate.blockFrames;
        if (since >= 0 && since < window) {
            renewalLargest = std::max(renewalLargest, here);
            if (here >= kOutputTolerance)
                renewalFrames = std::max(renewalFrames, since + rate.blockFrames);
            return;
        }
        if (here >= kOutputTolerance && firstDiffering < 0)
            firstDiffering = b;
        largest = std::max(largest, here);
    };
    auto automated = [&](int32_t b) {
        if (b % period == 0) {
            host.run([&] { changes.all(wrapper, b, rate.callsPerBlock); });
            for (int32_t z = 0; z < rate.zeroFrameCalls; ++z)
                heap.count([&] { instance.processAsHost(0); });
            changes.last(*reference.wrapper, b, rate.callsPerBlock);
            if (rate.returning)
                returned = b;
        }
        if (rate.move != 0 && ((b - rate.move) % period + period) % period == 0) {
            const int32_t home = changes.move();
            host.run([&] { wrapper.setProgram(home); });
            reference.wrapper->setProgram(home);
        }
        block(b);
    };

    // Long enough for every pool and queue to take the size it keeps.
    constexpr int32_t kWarmBlocks = 32;
    for (int32_t b = 0; b < kWarmBlocks; ++b)
        automated(b);
    const long residentBefore = residentKilobytes();
    for (int32_t b = kWarmBlocks; b < kAutomatedBlocks; ++b)
        automated(b);
    const long residentAfter = residentKilobytes();
    EXPECT_FALSE(wrapper.paramCollector()->eventsWaiting()) << "changes wait beyond the block after them";
    for (int32_t b = kAutomatedBlocks; b < kAutomatedBlocks + kBlocksAfter; ++b)
        block(b);

    EXPECT_EQ(heap.calls, 0) << "heap calls on the audio thread";
    EXPECT_LT(largest, kOutputTolerance) << "first at block " << firstDiffering;
    if (rate.returning) {
        RecordProperty("renewal_largest_difference", std::to_string(renewalLargest));
        RecordProperty("renewal_frames", std::to_string(renewalFrames));
    }
    EXPECT_EQ(wrapper.getProgram(), reference.wrapper->getProgram());
    for (int32_t p = 0; p < wrapper.getNumParams(); ++p)
        EXPECT_EQ(wrapper.getParameter(p), reference.wrapper->getParameter(p)) << "host parameter " << p;
    if (residentBefore > 0) {
        EXPECT_LE(residentAfter - residentBefore, kMemoryGrowthKilobytes) << "kilobytes resident grew by";
    }
    wrapper.suspend();
    reference.wrapper->suspend();
}

std::vector<SustainedRate> rateCases()
{
    std::vector<SustainedRate> cases;
    for (const int32_t frames : {64, 512, 4096})
        for (const int32_t calls : {4, 64, 1024})
            cases.push_back({ChangeKind::Parameter, calls, frames, 0});
    cases.push_back({ChangeKind::Parameter, 256, 512, 0});
    for (const int32_t frames : {64, 512, 4096})
        cases.push_back({ChangeKind::Program, 16, frames, 0});
    cases.push_back({ChangeKind::Program, 4, 512, 0});
    cases.push_back({ChangeKind::Program, 64, 512, 0});
    cases.push_back({ChangeKind::ProgramChunk, 4, 512, 0});
    cases.push_back({ChangeKind::ProgramChunk, 32, 64, 0});
    cases.push_back({ChangeKind::BankChunk, 4, 512, 0});
    cases.push_back({ChangeKind::BankChunk, 8, 4096, 0});
    // Calls without frames hand the changes over while the processes run
    // nothing and the stream time stands still.
    for (const int32_t empty : {1, 10, 100, 1000})
        cases.push_back({ChangeKind::Parameter, 256, 512, empty});
    cases.push_back({ChangeKind::Program, 16, 512, 10});
    cases.push_back({ChangeKind::ProgramChunk, 4, 512, 100});
    for (const int32_t frames : {64, 512, 4096})
        cases.push_back({ChangeKind::Program, 16, frames, 0, true});
    // Within one renewal of each other: the move waits for the returning
    // changes' renewal, or they for the move's.
    for (const int32_t frames : {64, 512})
        for (const int32_t move : {1, -1})
            cases.push_back({ChangeKind::Program, 16, frames, 0, true, move});
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' checks make every load many times slower: their build
    // keeps the lighter rows of each kind, and the optimised build runs
    // them all.
    std::erase_if(cases, [](const SustainedRate& c) {
        const bool chunks = c.kind == ChangeKind::ProgramChunk || c.kind == ChangeKind::BankChunk;
        return (chunks && c.callsPerBlock > 4) || (c.blockFrames == 4096 && c.callsPerBlock > 16);
    });
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, SustainedAutomationTest, ::testing::ValuesIn(rateCases()),
                         [](const ::testing::TestParamInfo<SustainedRate>& info) { return caseName(info.param); });

// A host that hands each automated change over by itself with a call
// without frames, thousands of times in a row, before the next block: no
// call takes from the heap, and the block plays the last values.
TEST(SustainedEmptyCallsTest, EachChangeFollowedByACallWithoutFramesTouchesNoHeap)
{
    for (const int32_t changes : {1000, 10000, 100000}) {
        SCOPED_TRACE(changes);
        CRealtimeHostState::instance().product = "";
        CRealtimeInstance instance;
        CRealtimeInstance reference;
        ASSERT_TRUE(instance.open());
        ASSERT_TRUE(reference.open());
        CRealtimeWrapper& wrapper = *instance.wrapper;
        const int32_t count = wrapper.getNumParams() - 1;
        auto both = [&] {
            instance.prepareInput();
            reference.prepareInput();
            instance.process();
            reference.process();
        };
        for (int32_t b = 0; b < 8; ++b)
            both();
        test::CHeapCalls heap;
        std::vector<float> last(size_t(count), -1.0f);
        for (int32_t i = 0; i < changes; ++i) {
            const int32_t param = i % count;
            const float value = float((i * 37) % 101) / 100.0f;
            wrapper.setParameter(1 + param, value);
            last[size_t(param)] = value;
            heap.count([&] { instance.processAsHost(0); });
        }
        for (int32_t p = 0; p < count; ++p)
            reference.wrapper->setParameter(1 + p, last[size_t(p)]);
        double largest = 0.0;
        for (int32_t b = 0; b < kBlocksAfter; ++b) {
            instance.prepareInput();
            reference.prepareInput();
            heap.count([&] { instance.process(); });
            reference.process();
            largest = std::max(largest, instance.largestDifference(reference));
        }
        EXPECT_EQ(heap.calls, 0);
        EXPECT_LT(largest, kOutputTolerance);
        wrapper.suspend();
        reference.wrapper->suspend();
    }
}

} // namespace
} // namespace zyn
