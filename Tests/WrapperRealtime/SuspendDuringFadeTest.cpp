// Hosts suspend and resume an instance when the transport stops, before an
// offline bounce, and to change the precision, the rate or the block size:
// at any moment, also while a change fades in. The suspend ends every fade
// at once, each channel keeping its newest filter. A second change of the
// same group that came during the fade, and was waiting for it to end, must
// not go with it: a few blocks after the resume the instance sounds as it
// does when the same pair comes once every fade has ended, and as an
// instance given only the last values does; its blocks take nothing from
// the heap.

#include "Tests/WrapperRealtime/CHeapCalls.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CRealtimeHostState;
using test::CRealtimeInstance;
using test::CRealtimeWrapper;

using Chunk = std::vector<uint8_t>;

constexpr int32_t kFadeBlock = 512;
constexpr int32_t kFadeChannels = CRealtimeInstance::kChannels;
// Both paths write doubles or floats of the same sums.
constexpr double kPairTolerance = 1e-5;

// An instance as a host drives it, in either precision. The input of a
// block is stereo noise drawn from the seed it is given, so that two hosts
// fed the same seeds hear the same, whichever path they take.
class CPairHost
{
public:
    bool open()
    {
        if (!m_instance.open(true, kFadeBlock))
            return false;
        CRealtimeWrapper& w = wrapper();
        m_inSingles.assign(size_t(w.getNumInputs()), std::vector<float>(kFadeBlock, 0.0f));
        m_outSingles.assign(size_t(w.getNumOutputs()), std::vector<float>(kFadeBlock, 0.0f));
        m_inDoubles.assign(size_t(w.getNumInputs()), std::vector<double>(kFadeBlock, 0.0));
        m_outDoubles.assign(size_t(w.getNumOutputs()), std::vector<double>(kFadeBlock, 0.0));
        for (auto& channel : m_inSingles)
            m_inSinglePointers.push_back(channel.data());
        for (auto& channel : m_outSingles)
            m_outSinglePointers.push_back(channel.data());
        for (auto& channel : m_inDoubles)
            m_inDoublePointers.push_back(channel.data());
        for (auto& channel : m_outDoubles)
            m_outDoublePointers.push_back(channel.data());
        return true;
    }

    CRealtimeWrapper& wrapper() { return *m_instance.wrapper; }
    // Suspended and resumed, as the host does, with `between` in the middle.
    template <class Between>
    void suspendAndResume(Between&& between)
    {
        wrapper().suspend();
        between();
        wrapper().resume();
    }
    // Announces the precision, suspended, and takes its path from then on.
    void setDoubles(bool doubles)
    {
        wrapper().setProcessPrecision(doubles ? kVstProcessPrecision64 : kVstProcessPrecision32);
        m_doubles = doubles;
    }
    // Counts the heap calls of the process calls from now on.
    void countHeapIn(test::CHeapCalls* heap) { m_heap = heap; }

    void process(uint32_t seed)
    {
        std::mt19937 random(seed);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        for (int32_t c = 0; c < kFadeChannels; ++c)
            for (size_t i = 0; i < size_t(kFadeBlock); ++i) {
                const float v = noise(random);
                m_inSingles[size_t(c)][i] = v;
                m_inDoubles[size_t(c)][i] = double(v);
            }
        if (m_doubles)
            call([&] {
                wrapper().processDoubleReplacing(m_inDoublePointers.data(), m_outDoublePointers.data(), kFadeBlock);
            });
        else
            call(
                [&] { wrapper().processReplacing(m_inSinglePointers.data(), m_outSinglePointers.data(), kFadeBlock); });
    }

    double sample(int32_t channel, size_t i) const
    {
        return m_doubles ? m_outDoubles[size_t(channel)][i] : double(m_outSingles[size_t(channel)][i]);
    }

    // The largest difference between this block's output and another host's.
    double largestDifference(const CPairHost& other) const
    {
        double largest = 0.0;
        for (int32_t c = 0; c < kFadeChannels; ++c)
            for (size_t i = 0; i < size_t(kFadeBlock); ++i)
                largest = std::max(largest, std::fabs(sample(c, i) - other.sample(c, i)));
        return largest;
    }

private:
    template <class Call>
    void call(Call&& work)
    {
        if (m_heap)
            m_heap->count(work);
        else
            work();
    }

    CRealtimeInstance m_instance;
    test::CHeapCalls* m_heap = nullptr;
    std::vector<std::vector<float>> m_inSingles, m_outSingles;
    std::vector<std::vector<double>> m_inDoubles, m_outDoubles;
    std::vector<float*> m_inSinglePointers, m_outSinglePointers;
    std::vector<double*> m_inDoublePointers, m_outDoublePointers;
    bool m_doubles = false;
};

// The program chunks of every program, as a host saved them.
std::vector<Chunk> programChunks()
{
    std::vector<Chunk> chunks;
    CRealtimeWrapper donor;
    EXPECT_EQ(donor.init(), nullptr);
    for (int32_t p = 0; p < donor.getNumPrograms(); ++p) {
        donor.setProgram(p);
        chunks.push_back(donor.chunk(true));
    }
    return chunks;
}

void loadChunk(CRealtimeWrapper& wrapper, const Chunk& bytes)
{
    Chunk copy = bytes;
    EXPECT_EQ(wrapper.setChunk(copy.data(), int32_t(copy.size()), true), 1);
}

// What the host changes twice, the second time while the first fades in.
enum class Change { Band, Program, ProgramChunk, SideBand };
// What the host does between its suspend and its resume.
enum class Inside { Nothing, Precision, Rate };

struct PairCase
{
    Change change;
    // Blocks from the second change to the suspend/resume pair.
    int32_t pairAfter;
    Inside inside;
};

std::string caseName(const PairCase& c)
{
    static const char* const changes[] = {"Band", "Program", "ProgramChunk", "SideGroupBand"};
    static const char* const insides[] = {"", "AndPrecision", "AndRate"};
    return std::string(changes[int(c.change)]) + "Pair" + std::to_string(c.pairAfter) + "BlocksAfter" +
           insides[int(c.inside)];
}

void PrintTo(const PairCase& c, std::ostream* out)
{
    *out << caseName(c);
}

// The program whose stereo pair is coded as mid (group 0) and side (group 1).
constexpr int32_t kMidSideProgram = 3;
// The host parameters of a group's bands start here (the first group's
// after the bypass).
constexpr int32_t kFirstGroupBands = 1;
constexpr int32_t kSecondGroupBands = 18;
constexpr int32_t kFirstChange = 8;
constexpr int32_t kSecondChange = kFirstChange + 1;
// Every fade of the two changes has ended by then.
constexpr int32_t kLatePair = 6;
// From this many blocks after the later pair on the two agree: the
// filters' length, which both restart at their resume.
constexpr int32_t kSettleAfterPair = 3;
constexpr int32_t kComparedBlocks = 24;

// The host's calls before block `b`, with the pair `pairAfter` blocks after
// the second change.
void callsBefore(CPairHost& host, const PairCase& c, int32_t pairAfter, const std::vector<Chunk>& chunks, int32_t b)
{
    CRealtimeWrapper& w = host.wrapper();
    if (b == 0 && c.change == Change::SideBand)
        w.setProgram(kMidSideProgram);
    if (b == kFirstChange || b == kSecondChange) {
        const bool second = b == kSecondChange;
        switch (c.change) {
        case Change::Band:
            w.setParameter(kFirstGroupBands + 3, second ? 0.2f : 0.8f);
            if (second)
                w.setParameter(kFirstGroupBands + 8, 0.9f);
            break;
        case Change::Program: w.setProgram(second ? 2 : 1); break;
        case Change::ProgramChunk: loadChunk(w, chunks[second ? 2 : 1]); break;
        case Change::SideBand:
            // Both groups fade in the first change; only the side waits
            // with the second.
            if (!second)
                w.setParameter(kFirstGroupBands + 3, 0.8f);
            w.setParameter(kSecondGroupBands + (second ? 8 : 3), second ? 0.1f : 0.8f);
            break;
        }
    }
    if (b == kSecondChange + pairAfter)
        host.suspendAndResume([&] {
            if (c.inside == Inside::Precision)
                host.setDoubles(true);
            else if (c.inside == Inside::Rate)
                w.setSampleRate(44100.0f);
        });
}

class SuspendDuringFadeTest : public ::testing::TestWithParam<PairCase>
{
protected:
    void SetUp() override
    {
        CRealtimeHostState::instance().product = "";
        CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
    }
};

TEST_P(SuspendDuringFadeTest, TheChangeWaitingForTheFadeIsPlayedAfterTheResume)
{
    const PairCase& c = GetParam();
    const std::vector<Chunk> chunks = c.change == Change::ProgramChunk ? programChunks() : std::vector<Chunk>();
    CPairHost early;
    CPairHost late;
    ASSERT_TRUE(early.open());
    ASSERT_TRUE(late.open());
    test::CHeapCalls heap;
    early.countHeapIn(&heap);
    const int32_t compareFrom = kSecondChange + kLatePair + kSettleAfterPair;
    double largest = 0.0;
    int32_t lastDiffering = -1;
    for (int32_t b = 0; b < compareFrom + kComparedBlocks; ++b) {
        callsBefore(early, c, c.pairAfter, chunks, b);
        callsBefore(late, c, kLatePair, chunks, b);
        early.process(uint32_t(b));
        late.process(uint32_t(b));
        if (b < compareFrom)
            continue;
        const double here = early.largestDifference(late);
        if (here >= kPairTolerance)
            lastDiffering = b;
        largest = std::max(largest, here);
    }
    early.countHeapIn(nullptr);
    EXPECT_LT(largest, kPairTolerance) << "last differing block " << lastDiffering;
    EXPECT_EQ(heap.calls, 0) << "heap calls in the process calls";
    early.wrapper().suspend();
    late.wrapper().suspend();
}

std::vector<PairCase> pairCases()
{
    std::vector<PairCase> cases;
    // Three blocks after the second change the first fade has ended and the
    // second runs, with nothing waiting.
    for (const Change change : {Change::Band, Change::Program, Change::ProgramChunk})
        for (int32_t after = 0; after <= 3; ++after)
            cases.push_back({change, after, Inside::Nothing});
    cases.push_back({Change::Band, 1, Inside::Precision});
    // A new rate takes every value anew, waiting or not.
    cases.push_back({Change::Program, 1, Inside::Rate});
    cases.push_back({Change::SideBand, 1, Inside::Nothing});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pairs, SuspendDuringFadeTest, ::testing::ValuesIn(pairCases()),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return caseName(info.param); });

// Random sequences of host parameters, programs and program chunks, with
// suspend/resume pairs anywhere among them (some changing the precision),
// end as a fresh instance given the subject's own bank plays: the state
// the host reads back is the state the subject plays.
TEST(SuspendDuringFadeRandomTest, RandomChangesAndPairsEndAsTheStateTheyLeave)
{
    CRealtimeHostState::instance().product = "";
    CRealtimeHostState::instance().processLevel = kVstProcessLevelRealtime;
    const std::vector<Chunk> chunks = programChunks();
    const auto programs = int32_t(chunks.size());
#if defined(__SANITIZE_ADDRESS__)
    constexpr int32_t kSequences = 12;
#else
    constexpr int32_t kSequences = 60;
#endif
    constexpr int32_t kSequenceBlocks = 32;
    // Quiet blocks after the sequence for the last fades, one a resume may
    // start after them, and the filters' length; the reference plays them
    // too.
    constexpr int32_t kQuietBlocks = 12;
    constexpr int32_t kCheckedBlocks = 4;
    for (int32_t s = 0; s < kSequences; ++s) {
        SCOPED_TRACE("sequence " + std::to_string(s));
        std::mt19937 random(uint32_t(1000 + s));
        auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
        auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); };

        CPairHost subject;
        ASSERT_TRUE(subject.open());
        CRealtimeWrapper& w = subject.wrapper();
        // The host parameters after the bypass.
        const int32_t params = w.getNumParams() - 1;
        test::CHeapCalls heap;
        subject.countHeapIn(&heap);
        bool doubles = false;
        auto pair = [&] {
            subject.suspendAndResume([&] {
                if (chance(0.3)) {
                    doubles = !doubles;
                    subject.setDoubles(doubles);
                }
            });
        };
        for (int32_t b = 0; b < kSequenceBlocks; ++b) {
            const bool pairFirst = chance(0.5);
            const bool paired = chance(0.3);
            if (paired && pairFirst)
                pair();
            if (chance(0.25)) {
                const int32_t program = pick(programs);
                if (chance(0.5))
                    loadChunk(w, chunks[size_t(program)]);
                else
                    w.setProgram(program);
            }
            for (int32_t n = chance(0.5) ? 1 + pick(3) : 0; n > 0; --n)
                w.setParameter(1 + pick(params), float(pick(101)) / 100.0f);
            if (paired && !pairFirst)
                pair();
            subject.process(uint32_t(b));
        }

        CPairHost reference;
        ASSERT_TRUE(reference.open());
        Chunk bank = w.chunk(false);
        ASSERT_EQ(reference.wrapper().setChunk(bank.data(), int32_t(bank.size()), false), 1);
        double largest = 0.0;
        for (int32_t b = 0; b < kQuietBlocks + kCheckedBlocks; ++b) {
            const auto seed = uint32_t(kSequenceBlocks + b);
            subject.process(seed);
            reference.process(seed);
            if (b >= kQuietBlocks)
                largest = std::max(largest, subject.largestDifference(reference));
        }
        subject.countHeapIn(nullptr);
        EXPECT_EQ(heap.calls, 0) << "heap calls in the process calls";
        EXPECT_LT(largest, kPairTolerance);
        w.suspend();
        reference.wrapper().suspend();
    }
}

} // namespace
} // namespace zyn
