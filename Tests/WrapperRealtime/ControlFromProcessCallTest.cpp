// A host may answer what a process call asks of it (the process level, the
// time) by calling back into the instance on that same thread: switching it
// off and on, changing the precision or the program. The call must come
// back to the host, the change must take effect, and the sound must be back
// after it: the instance goes on exactly as one whose host made the same
// change from outside, right after that block. Neither may hang when
// another thread's suspend waits meanwhile for the call to leave, nor may a
// suspend the host answers inside a resume let a process call run on what
// the resume still rebuilds. A watchdog turns a hang into a failure.

#include "Tests/WrapperRealtime/CHostAudio.h"
#include "Tests/WrapperRealtime/CRealtimeInstance.h"
#include "Tests/WrapperRealtime/RunWatched.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using test::CHostAudio;
using test::CRealtimeHostState;
using test::CRealtimeWrapper;

constexpr int32_t kCallbackFrames = 512;
constexpr int32_t kCallbackBlocksBefore = 8;
// Long enough for the filters' latency and fades after a restart.
constexpr int32_t kCallbackBlocksAfter = 40;
// A factory program other than the first.
constexpr int32_t kCallbackProgram = 2;
// One block, or one resume, sanitizer build included.
constexpr auto kCallbackWatchdog = std::chrono::seconds(120);

enum class ECallbackAsk { SuspendResume, Precision, Program, Mono };

// As a host calls: through the record's dispatcher.
intptr_t dispatchAsHost(CAudioWrapperVST& wrapper, int32_t opcode, intptr_t value, void* ptr = nullptr)
{
    AEffect* effect = wrapper.getAeffect();
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

// The change; a precision change asks for doubles or floats.
void askChange(CAudioWrapperVST& wrapper, ECallbackAsk what, bool doubles)
{
    switch (what) {
    case ECallbackAsk::SuspendResume:
        dispatchAsHost(wrapper, effMainsChanged, 0);
        dispatchAsHost(wrapper, effMainsChanged, 1);
        break;
    case ECallbackAsk::Precision:
        EXPECT_EQ(dispatchAsHost(wrapper, effSetProcessPrecision,
                                 doubles ? kVstProcessPrecision64 : kVstProcessPrecision32),
                  1);
        break;
    case ECallbackAsk::Program: dispatchAsHost(wrapper, effSetProgram, kCallbackProgram); break;
    case ECallbackAsk::Mono: {
        VstSpeakerArrangement mono{};
        mono.type = kSpeakerArrMono;
        mono.numChannels = 1;
        EXPECT_EQ(dispatchAsHost(wrapper, effSetSpeakerArrangement, reinterpret_cast<intptr_t>(&mono), &mono), 1);
        break;
    }
    }
}

// While it lives, the host answers one instance's next call of a kind (by
// default the process level it is asked), once armed, by running an action
// first, on the calling thread. It counts the instance's questions and
// latency reports.
class CCallingBackHost
{
public:
    explicit CCallingBackHost(CAudioWrapperVST& wrapper) : m_effect(wrapper.getAeffect())
    {
        CRealtimeHostState::instance().onAsked = [this](AEffect* effect, int32_t opcode) { answer(effect, opcode); };
    }
    ~CCallingBackHost() { CRealtimeHostState::instance().onAsked = nullptr; }
    CCallingBackHost(const CCallingBackHost&) = delete;
    CCallingBackHost& operator=(const CCallingBackHost&) = delete;

    void arm(std::function<void()> action, int32_t opcode = audioMasterGetCurrentProcessLevel)
    {
        m_action = std::move(action);
        m_armedFor = opcode;
        m_armed.store(true);
    }
    bool isArmed() const { return m_armed.load(); }
    int64_t questions() const { return m_questions.load(); }
    int64_t reports() const { return m_reports.load(); }

private:
    void answer(AEffect* effect, int32_t opcode)
    {
        if (effect != m_effect)
            return;
        ++(opcode == audioMasterIOChanged ? m_reports : m_questions);
        if (m_armed.load() && opcode == m_armedFor && m_armed.exchange(false))
            m_action();
    }

    AEffect* m_effect;
    std::function<void()> m_action;
    int32_t m_armedFor = audioMasterGetCurrentProcessLevel;
    std::atomic<bool> m_armed{false};
    std::atomic<int64_t> m_questions{0};
    std::atomic<int64_t> m_reports{0};
};

// Stereo at 48 kHz in blocks of 512 frames of the given sample type,
// running unless the host has yet to resume it.
std::unique_ptr<CRealtimeWrapper> openCallbackInstance(bool doubles, bool resumed = true)
{
    auto wrapper = std::make_unique<CRealtimeWrapper>();
    if (CError* error = wrapper->init()) {
        CString text;
        CError::takeText(error, text, true);
        text.narrow();
        ADD_FAILURE() << text.chars();
        return nullptr;
    }
    wrapper->setSampleRate(48000.0f);
    wrapper->setBlockSize(kCallbackFrames);
    wrapper->setProcessPrecision(doubles ? kVstProcessPrecision64 : kVstProcessPrecision32);
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    if (!wrapper->setSpeakerArrangement(&stereo, &stereo)) {
        ADD_FAILURE() << "stereo refused";
        return nullptr;
    }
    if (resumed)
        wrapper->resume();
    return wrapper;
}

// Another thread suspends and resumes the instance; returns once that
// thread holds the control lock, where it waits for a call inside the
// process gate to leave, or for the wrapper lock.
std::thread startSuspendElsewhere(CAudioWrapperVST& wrapper, std::atomic<bool>& done)
{
    std::thread other([&wrapper, &done] {
        dispatchAsHost(wrapper, effMainsChanged, 0);
        dispatchAsHost(wrapper, effMainsChanged, 1);
        done.store(true);
    });
    while (!wrapper.isControlCallRunning() && !done.load())
        std::this_thread::yield();
    return other;
}

// The samples of the first two outputs in which the last blocks of a and b
// differ.
int32_t differences(const CHostAudio& a, const CHostAudio& b)
{
    int32_t count = 0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < size_t(a.frames()); ++i)
            count += a.sample(c, i) != b.sample(c, i) ? 1 : 0;
    return count;
}

// The sine through the blocks after a change: every block finite, and the
// last one at the sine's level again.
void expectSoundBack(CHostAudio& audio, bool doubles)
{
    double peak = 0.0;
    for (int32_t b = 0; b < kCallbackBlocksAfter; ++b) {
        peak = audio.process(kCallbackFrames, doubles);
        ASSERT_GE(peak, 0.0) << "block " << b << " after the change is not finite";
    }
    EXPECT_GT(peak, 0.5 * CHostAudio::kAmplitude);
    EXPECT_LT(peak, 2.0 * CHostAudio::kAmplitude);
}

struct CallbackHostCase
{
    const char* name;
    const char* product;
    bool wrapperLock;
};

constexpr CallbackHostCase kCallbackAnyHost{"AnyHost", "", false};
constexpr CallbackHostCase kCallbackLockingHost{"LockingHost", "WaveLab Pro", true};

struct CallbackAskCase
{
    CallbackHostCase host;
    bool doubles;
    ECallbackAsk ask;
    const char* name;
};

void PrintTo(const CallbackAskCase& c, std::ostream* out)
{
    *out << c.host.name << c.name;
}

std::string askCaseName(const ::testing::TestParamInfo<CallbackAskCase>& info)
{
    return std::string(info.param.host.name) + info.param.name;
}

// The rows, each for a host without the wrapper lock and for one with it.
std::vector<CallbackAskCase> onEachHost(const std::vector<CallbackAskCase>& rows)
{
    std::vector<CallbackAskCase> cases;
    for (const CallbackHostCase& host : {kCallbackAnyHost, kCallbackLockingHost}) {
        for (CallbackAskCase row : rows) {
            row.host = host;
            cases.push_back(row);
        }
    }
    return cases;
}

// The instance under test, with a host that calls back from inside its
// process calls, and a reference instance the test gives the same calls in
// turn; both warmed by the same blocks.
template <typename Case>
class CTestedAndReferenceTest : public ::testing::TestWithParam<Case>
{
protected:
    void openBoth(const CallbackHostCase& hostCase, bool doubles)
    {
        CRealtimeHostState::instance().product = hostCase.product;
        tested = openCallbackInstance(doubles);
        reference = openCallbackInstance(doubles);
        ASSERT_TRUE(tested && reference);
        ASSERT_EQ(tested->hasWrapperLock(), hostCase.wrapperLock);
        testedAudio.emplace(*tested);
        referenceAudio.emplace(*reference);
        host.emplace(*tested);
        for (int32_t b = 0; b < kCallbackBlocksBefore; ++b)
            processBoth(doubles);
    }

    void processBoth(bool doubles)
    {
        testedAudio->process(kCallbackFrames, doubles);
        referenceAudio->process(kCallbackFrames, doubles);
    }

    // Further blocks of both, each bit-equal.
    void expectEqualBlocks(bool doubles, const char* after)
    {
        for (int32_t b = 0; b < kCallbackBlocksAfter; ++b) {
            processBoth(doubles);
            ASSERT_EQ(differences(*testedAudio, *referenceAudio), 0) << "block " << b << " after " << after;
        }
    }

    std::unique_ptr<CRealtimeWrapper> tested;
    std::unique_ptr<CRealtimeWrapper> reference;
    std::optional<CHostAudio> testedAudio;
    std::optional<CHostAudio> referenceAudio;
    // Last, so that it goes first.
    std::optional<CCallingBackHost> host;
};

class ControlFromProcessCallTest : public CTestedAndReferenceTest<CallbackAskCase>
{
};

TEST_P(ControlFromProcessCallTest, TheCallReturnsTheChangeTakesEffectAndTheSoundIsBack)
{
    const CallbackAskCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBoth(c.host, c.doubles));

    const bool doublesAfter = c.ask == ECallbackAsk::Precision ? !c.doubles : c.doubles;
    host->arm([&] { askChange(*tested, c.ask, doublesAfter); });
    // A program reaches the graph at the start of a block: the one it was
    // asked in. The other changes come after their block.
    if (c.ask == ECallbackAsk::Program)
        askChange(*reference, c.ask, doublesAfter);
    test::runWatched("ControlFromProcessCallTest", kCallbackWatchdog,
                     [&] { testedAudio->process(kCallbackFrames, c.doubles); });
    ASSERT_FALSE(host->isArmed()) << "the process call asked the host nothing";
    referenceAudio->process(kCallbackFrames, c.doubles);
    EXPECT_EQ(differences(*testedAudio, *referenceAudio), 0) << "in the block the change was asked in";
    if (c.ask != ECallbackAsk::Program)
        askChange(*reference, c.ask, doublesAfter);

    EXPECT_TRUE(tested->env()->active);
    EXPECT_TRUE(tested->goesBy(doublesAfter));
    EXPECT_EQ(tested->getProgram(), reference->getProgram());
    void* data = nullptr;
    const int32_t size = tested->getChunk(&data, true);
    const std::vector<uint8_t> testedChunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    ASSERT_EQ(reference->getChunk(&data, true), size);
    EXPECT_EQ(testedChunk, std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size))
        << "the program's values";

    ASSERT_NO_FATAL_FAILURE(expectEqualBlocks(doublesAfter, "the change"));
    expectSoundBack(*testedAudio, doublesAfter);
    tested->suspend();
    reference->suspend();
}

INSTANTIATE_TEST_SUITE_P(Asks, ControlFromProcessCallTest,
                         ::testing::ValuesIn(onEachHost({
                             {{}, false, ECallbackAsk::SuspendResume, "SuspendResume32"},
                             {{}, true, ECallbackAsk::SuspendResume, "SuspendResume64"},
                             {{}, false, ECallbackAsk::Precision, "Precision32To64"},
                             {{}, true, ECallbackAsk::Precision, "Precision64To32"},
                             {{}, false, ECallbackAsk::Program, "Program32"},
                             {{}, true, ECallbackAsk::Program, "Program64"},
                         })),
                         askCaseName);

// Another thread suspends and resumes while the audio thread's host asks
// its own change from inside a block: the other thread holds the control
// lock and waits for the call to leave the gate (or, with the wrapper lock,
// for that lock). Both get through, and the instance ends running, in the
// precision asked, with the sound back. An arrangement set meanwhile is
// kept at once and runs from the other thread's resume on.
class ControlBesideAnotherThreadTest : public ::testing::TestWithParam<CallbackAskCase>
{
};

TEST_P(ControlBesideAnotherThreadTest, NeitherWaitsForTheOther)
{
    const CallbackAskCase& c = GetParam();
    CRealtimeHostState::instance().product = c.host.product;
    std::unique_ptr<CRealtimeWrapper> tested = openCallbackInstance(c.doubles);
    ASSERT_TRUE(tested);
    CHostAudio audio(*tested);
    CCallingBackHost host(*tested);
    for (int32_t b = 0; b < kCallbackBlocksBefore; ++b)
        audio.process(kCallbackFrames, c.doubles);

    const bool doublesAfter = c.ask == ECallbackAsk::Precision ? !c.doubles : c.doubles;
    std::thread other;
    std::atomic<bool> otherDone{false};
    host.arm([&] {
        other = startSuspendElsewhere(*tested, otherDone);
        askChange(*tested, c.ask, doublesAfter);
    });
    test::runWatched("ControlBesideAnotherThreadTest", kCallbackWatchdog, [&] {
        audio.process(kCallbackFrames, c.doubles);
        other.join();
    });
    ASSERT_FALSE(host.isArmed());
    EXPECT_TRUE(otherDone.load());
    EXPECT_TRUE(tested->env()->active);
    EXPECT_TRUE(tested->goesBy(doublesAfter));
    const int32_t channels = c.ask == ECallbackAsk::Mono ? 1 : 2;
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    ASSERT_TRUE(tested->getSpeakerArrangement(&in, &out));
    EXPECT_EQ(in->numChannels, channels);
    EXPECT_EQ(out->numChannels, channels);
    EXPECT_EQ(tested->getOutputChannelCount(), uint32_t(channels));
    expectSoundBack(audio, doublesAfter);
    tested->suspend();
}

INSTANTIATE_TEST_SUITE_P(Asks, ControlBesideAnotherThreadTest,
                         ::testing::ValuesIn(onEachHost({
                             {{}, false, ECallbackAsk::SuspendResume, "SuspendResume"},
                             {{}, false, ECallbackAsk::Precision, "Precision32To64"},
                             {{}, false, ECallbackAsk::Mono, "Mono"},
                         })),
                         askCaseName);

// The host's control calls in a few letters, made in order through the
// dispatcher: S suspend, R resume, P a precision change, to 64-bit samples
// or, with p, to 32-bit ones.
void callAsHost(CAudioWrapperVST& wrapper, const char* calls)
{
    for (const char* at = calls; *at; ++at) {
        switch (*at) {
        case 'S': dispatchAsHost(wrapper, effMainsChanged, 0); break;
        case 'R': dispatchAsHost(wrapper, effMainsChanged, 1); break;
        default:
            EXPECT_EQ(dispatchAsHost(wrapper, effSetProcessPrecision,
                                     *at == 'P' ? kVstProcessPrecision64 : kVstProcessPrecision32),
                      1);
            break;
        }
    }
}

// The precision the calls leave, from 32-bit samples.
bool doublesAfter(const std::string& calls)
{
    bool doubles = false;
    for (char call : calls)
        doubles = call == 'P' ? true : (call == 'p' ? false : doubles);
    return doubles;
}

struct AgainstCase
{
    CallbackHostCase host;
    // What the audio thread's host asks from inside a block, kept until the
    // call has left the gate, and what another thread calls meanwhile.
    const char* inside;
    const char* other;
};

void PrintTo(const AgainstCase& c, std::ostream* out)
{
    *out << c.host.name << "_" << c.inside << "_" << c.other;
}

std::vector<AgainstCase> againstTable()
{
    const char* const asks[] = {"S", "R", "SR", "P"};
    std::vector<AgainstCase> cases;
    for (const CallbackHostCase& host : {kCallbackAnyHost, kCallbackLockingHost})
        for (const char* inside : asks)
            for (const char* other : asks)
                cases.push_back(
                    {host, inside, std::strcmp(inside, "P") == 0 && std::strcmp(other, "P") == 0 ? "p" : other});
    return cases;
}

// The audio thread's host asks its change from inside a block, where it is
// kept; another thread's control call comes while it is kept and returns
// before the block's call does. The host's last call is the other
// thread's: the instance ends as one whose host made the kept calls when it
// asked them and the other thread's call after them (what the wrapper
// lock's order gives): running or not, in the same precision, and every
// following block bit-equal, before and after both are resumed again.
class ControlAgainstAnotherThreadTest : public CTestedAndReferenceTest<AgainstCase>
{
};

TEST_P(ControlAgainstAnotherThreadTest, TheHostsLastCallHasTheLastWord)
{
    const AgainstCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBoth(c.host, false));

    std::thread other;
    std::atomic<bool> otherDone{false};
    host->arm([&] {
        callAsHost(*tested, c.inside);
        // Once the other thread holds the control lock, it is first when
        // the block leaves the gate.
        other = std::thread([&] {
            callAsHost(*tested, c.other);
            otherDone.store(true);
        });
        while (!tested->isControlCallRunning() && !otherDone.load())
            std::this_thread::yield();
    });
    test::runWatched("ControlAgainstAnotherThreadTest", kCallbackWatchdog, [&] {
        testedAudio->process(kCallbackFrames, false);
        if (other.joinable())
            other.join();
    });
    ASSERT_FALSE(host->isArmed()) << "the process call asked the host nothing";
    referenceAudio->process(kCallbackFrames, false);
    EXPECT_EQ(differences(*testedAudio, *referenceAudio), 0) << "in the block the change was asked in";
    callAsHost(*reference, c.inside);
    callAsHost(*reference, c.other);

    const bool doubles = doublesAfter(std::string(c.inside) + c.other);
    EXPECT_EQ(tested->env()->active, reference->env()->active) << "running";
    EXPECT_TRUE(tested->goesBy(doubles)) << "precision";
    ASSERT_TRUE(reference->goesBy(doubles));
    ASSERT_NO_FATAL_FAILURE(expectEqualBlocks(doubles, "the calls"));
    callAsHost(*tested, "R");
    callAsHost(*reference, "R");
    ASSERT_NO_FATAL_FAILURE(expectEqualBlocks(doubles, "both resumed"));
    tested->suspend();
    reference->suspend();
}

INSTANTIATE_TEST_SUITE_P(Table, ControlAgainstAnotherThreadTest, ::testing::ValuesIn(againstTable()),
                         [](const ::testing::TestParamInfo<AgainstCase>& info) {
                             return std::string(info.param.host.name) + "_" + info.param.inside + "_" +
                                    info.param.other;
                         });

// The host closes the instance on another thread while a block runs whose
// host asked a change from inside it, and holds its own lock meanwhile, the
// one it answers the instance's questions under. The instance's end waits
// for the whole process call, and what the call kept is dropped: carried
// out, it would rebuild a deleted instance, and ask that host a question it
// cannot answer before the close returns.
class CloseWhileKeptTest : public ::testing::TestWithParam<CallbackAskCase>
{
};

TEST_P(CloseWhileKeptTest, TheEndWaitsForTheWholeCallAndDropsWhatItKept)
{
    const CallbackAskCase& c = GetParam();
    CRealtimeHostState::instance().product = c.host.product;
    std::unique_ptr<CRealtimeWrapper> opened = openCallbackInstance(false);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->hasWrapperLock(), c.host.wrapperLock);
    CHostAudio audio(*opened);
    for (int32_t b = 0; b < kCallbackBlocksBefore; ++b)
        audio.process(kCallbackFrames, false);

    // The host closes it: from here on only the record and the process
    // call in flight reach it.
    CRealtimeWrapper* tested = opened.release();
    AEffect* const effect = tested->getAeffect();
    std::mutex hostLock;
    std::atomic<bool> armed{true};
    std::atomic<bool> closing{false};
    std::atomic<bool> closed{false};
    std::atomic<int32_t> askedWhileClosing{0};
    std::thread closer;
    CRealtimeHostState::instance().onAsked = [&](AEffect* asking, int32_t) {
        if (asking != effect)
            return;
        if (!armed.exchange(false)) {
            std::lock_guard<std::mutex> answering(hostLock);
            askedWhileClosing += closing.load() ? 1 : 0;
            return;
        }
        askChange(*tested, c.ask, true);
        closer = std::thread([&] {
            std::lock_guard<std::mutex> engine(hostLock);
            closing.store(true);
            dispatchAsHost(*tested, effClose, 0);
            closed.store(true);
        });
        // The block goes on once the close has begun, and leaves the gate
        // into a closing instance (bounded, for an instance whose close
        // waits for nothing).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!closed.load() && !tested->isClosing() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    };
    test::runWatched("CloseWhileKeptTest", kCallbackWatchdog, [&] {
        audio.process(kCallbackFrames, false);
        if (closer.joinable())
            closer.join();
    });
    CRealtimeHostState::instance().onAsked = nullptr;
    EXPECT_FALSE(armed.load()) << "the process call asked the host nothing";
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(askedWhileClosing.load(), 0) << "the closing instance asked its host";
}

INSTANTIATE_TEST_SUITE_P(Asks, CloseWhileKeptTest,
                         ::testing::ValuesIn(onEachHost({{{}, false, ECallbackAsk::SuspendResume, "SuspendResume"}})),
                         askCaseName);

// The latency report reaches the host after the call has left the gate and
// the wrapper lock: a host that answers it by switching the instance off
// and on, on the same thread, gets through, also while another thread's
// suspend waits for that lock. A new instance owes its host the report.
class LatencyReportAnswerTest : public ::testing::TestWithParam<CallbackHostCase>
{
};

TEST_P(LatencyReportAnswerTest, AHostRestartingTheInstanceFromTheReportGetsThrough)
{
    CRealtimeHostState::instance().product = GetParam().product;
    std::unique_ptr<CRealtimeWrapper> tested = openCallbackInstance(false, false);
    ASSERT_TRUE(tested);
    CHostAudio audio(*tested);
    CCallingBackHost host(*tested);
    std::thread other;
    std::atomic<bool> otherDone{false};
    host.arm(
        [&] {
            other = startSuspendElsewhere(*tested, otherDone);
            askChange(*tested, ECallbackAsk::SuspendResume, false);
        },
        audioMasterIOChanged);
    test::runWatched("LatencyReportAnswerTest", kCallbackWatchdog, [&] {
        audio.process(kCallbackFrames, false);
        other.join();
    });
    ASSERT_FALSE(host.isArmed()) << "no latency report";
    EXPECT_TRUE(otherDone.load());
    EXPECT_TRUE(tested->env()->active);
    expectSoundBack(audio, false);
    tested->suspend();
}

INSTANTIATE_TEST_SUITE_P(Hosts, LatencyReportAnswerTest, ::testing::Values(kCallbackAnyHost, kCallbackLockingHost),
                         [](const ::testing::TestParamInfo<CallbackHostCase>& info) {
                             return std::string(info.param.name);
                         });

// A resume asked inside the block that owes the report announces the
// latency itself, as a resume before the block would have: the host gets
// no report on top.
TEST(LatencyReportTest, AResumeAskedInTheReportingBlockAnnouncesTheLatencyInstead)
{
    CRealtimeHostState::instance().product = kCallbackAnyHost.product;
    std::unique_ptr<CRealtimeWrapper> tested = openCallbackInstance(false, false);
    ASSERT_TRUE(tested);
    CHostAudio audio(*tested);
    CCallingBackHost host(*tested);
    host.arm([&] { dispatchAsHost(*tested, effMainsChanged, 1); });
    test::runWatched("LatencyReportAnswerTest", kCallbackWatchdog, [&] { audio.process(kCallbackFrames, false); });
    ASSERT_FALSE(host.isArmed());
    EXPECT_EQ(host.reports(), 0);
    EXPECT_TRUE(tested->env()->active);
    EXPECT_EQ(tested->getAeffect()->initialDelay, tested->env()->latency);
    expectSoundBack(audio, false);
    EXPECT_EQ(host.reports(), 0);
    tested->suspend();
}

// A host that answers the process level a resume asks for with a suspend:
// the suspend runs inside the resume on its thread, and when it is done the
// resume is still rebuilding. A process call of the audio thread meanwhile
// gets silence without touching the instance (it asks the host nothing);
// the resume ends with the processing running. Without the wrapper lock,
// which would keep that call waiting.
TEST(ControlInsideResumeTest, ASuspendAnsweredInsideAResumeKeepsProcessCallsOut)
{
    CRealtimeHostState::instance().product = kCallbackAnyHost.product;
    std::unique_ptr<CRealtimeWrapper> tested = openCallbackInstance(false);
    ASSERT_TRUE(tested);
    CHostAudio audio(*tested);
    for (int32_t b = 0; b < kCallbackBlocksBefore; ++b)
        audio.process(kCallbackFrames, false);
    dispatchAsHost(*tested, effMainsChanged, 0);

    CCallingBackHost host(*tested);
    int64_t probeQuestions = -1;
    host.arm([&] {
        dispatchAsHost(*tested, effMainsChanged, 0);
        const int64_t before = host.questions();
        std::thread probe([&] { audio.process(kCallbackFrames, false); });
        probe.join();
        probeQuestions = host.questions() - before;
    });
    test::runWatched("ControlInsideResumeTest", kCallbackWatchdog,
                     [&] { dispatchAsHost(*tested, effMainsChanged, 1); });
    ASSERT_FALSE(host.isArmed()) << "the resume asked the host nothing";
    EXPECT_EQ(probeQuestions, 0) << "a process call ran while the resume was rebuilding";
    EXPECT_TRUE(tested->env()->active);
    expectSoundBack(audio, false);
    tested->suspend();
}

} // namespace
} // namespace zyn
