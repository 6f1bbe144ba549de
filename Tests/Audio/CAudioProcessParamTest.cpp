/*
 * Checks how a process binds parameters through its definition and how timed changes and wake-ups
 * cut its audio into blocks. The fixture builds one definition, and its helpers create processes,
 * bind them and send changes to a shared gain parameter. The timing tests feed constant ones into
 * a gain process, so its output shows from which frame a new gain holds, while the recorded
 * updates and block lengths show where the cuts fell. A process needs its context and definition
 * before it binds. Changes are given in frames of a 44100 Hz stream and passed on in seconds.
 */
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamFilterMBDef.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessParam.h"

#include "Tests/Audio/CAudioParamTestSupport.h"
#include "Tests/Audio/CAudioProcessTestSupport.h"

#include <cmath>

namespace zyn {
namespace {

using test::CTestProcess;
using test::CTestSource;

// Scales its input by its bound "gain" and notes what every update saw.
class CTestParamGain : public CTestProcess
{
public:
    using CTestProcess::CTestProcess;

    // The mask is copied into the record because it is back to zero once update has run.
    struct Update
    {
        int64_t frame;
        uint32_t gainMask;
        bool formatChanged;
    };

    // Of the four pointers only gain and privateParam get set with the fixture's definition; twin
    // and absent stay null, so nothing may read through them.
    void bindParams() override
    {
        bindParam(0, &gain, &gainMask);
        bindParam(1, &privateParam, &privateMask);
        bindParam(2, &twin, &twinMask);
        bindParam(7, &absent, &absentMask);
    }
    void update() override
    {
        // processTime is in seconds, and rounding brings back the whole frame: frame 20 at 44100
        // Hz is about 0.0004535 s and is stored as 20, whatever small error the division left.
        updates.push_back({std::llround(processTime() * sampleRate()), gainMask, formatChanged()});
    }
    void process() override
    {
        runBlocks([this](int32_t n) {
            const CAudioProcessPort* in = findPort(0);
            // One value serves the whole block, because a change is applied only where a block
            // starts. If the parameter held no value, the -1.0 would show up as negated samples.
            const double g = getParamValue(*gain, -1.0);
            const double* data = context()->data(in->slots[0]->buffer);
            for (int32_t i = 0; i < n; ++i)
                out.push_back(data[i] * g);
            // The wake-up sets the flag at the start of the block, so processTime still names the
            // frame it fell on. Clearing it here is what lets the next wake-up be noticed.
            if (wakeFlag) {
                wokenAt.push_back(std::llround(processTime() * sampleRate()));
                wakeFlag = 0;
            }
        });
    }
    // The frame is turned into seconds with the rate the process has at the time of the call, so a
    // wake-up set before a rate change would fall on a different frame.
    void wakeAt(double frame) { addWakeUp(frame / sampleRate(), &wakeFlag); }

    CAudioProcessParam* gain = nullptr;
    CAudioProcessParam* privateParam = nullptr;
    CAudioProcessParam* twin = nullptr;
    CAudioProcessParam* absent = nullptr;
    uint32_t gainMask = 0;
    uint32_t privateMask = 0;
    uint32_t twinMask = 0;
    uint32_t absentMask = 0;
    // Its address is handed to addWakeUp, so it must live as long as a wake-up is waiting.
    uint8_t wakeFlag = 0;
    std::vector<Update> updates;
    std::vector<int64_t> wokenAt;
    std::vector<double> out;
};

// An instance's collector and environment, a DSP context, and a process
// definition "gainDef" reserving a global "gain" (id 0), a private "private"
// (id 1) and "other" (id 2), which the collector remaps to "gain".
class ProcessParamTest : public CAudioParamFixture
{
protected:
    void SetUp() override
    {
        CAudioParamFixture::SetUp();
        CObject* audio = shared->findObject("audio");
        ASSERT_NE(audio, nullptr);
        CObject* made = nullptr;
        const char* real = "shared::audio.paramcvt.real";
        ASSERT_EQ(takeMessage(build(audio, made, "audio:process-def", "gainDef", {})), "");
        def = dynamic_cast<CAudioProcessDef*>(made);
        ASSERT_NE(def, nullptr);
        CObject* child = nullptr;
        ASSERT_EQ(takeMessage(build(def, child, "audio:param", "gain",
                                    {{"element-size", "1"}, {"is-global", "true"}, {"converter", real},
                                     {"min-values", "-1000"}, {"max-values", "1000"}, {"def-values", "1"}})),
                  "");
        // Without is-global no collector parameter stands behind it: a process that binds it gets
        // 0.25 from def-values.
        ASSERT_EQ(takeMessage(build(def, child, "audio:param", "private",
                                    {{"element-size", "1"}, {"converter", real}, {"min-values", "-1000"},
                                     {"max-values", "1000"}, {"def-values", "0.25"}})),
                  "");
        ASSERT_EQ(takeMessage(build(def, child, "audio:param-alloc", "a0", {{"param-name", "gain"}, {"index", "0"}})), "");
        ASSERT_EQ(takeMessage(build(def, child, "audio:param-alloc", "a1", {{"param-name", "private"}, {"index", "1"}})),
                  "");
        ASSERT_EQ(takeMessage(build(def, child, "audio:param-alloc", "a2", {{"param-name", "other"}, {"index", "2"}})),
                  "");
        ASSERT_EQ(takeMessage(def->initChilds()), "");

        // The name is the process name plus the parameter name, so a process has to be called
        // "proc" to share this parameter.
        gainParam = described("proc.gain", realInfo("gain", "1"));
        // "other" has no global definition; the remapping alone makes it
        // the collector's parameter, the one "gain" already binds.
        ASSERT_EQ(takeMessage(collector->addRemapping("proc.other", "proc.gain")), "");
        collector->dispatchEvents(0.0);
    }

    void TearDown() override
    {
        // The processes go first, since their queues may still hold buffers; only then does a
        // count other than zero mean a leaked use. The base fixture comes last because the
        // processes use its environment and collector.
        processes.clear();
        EXPECT_EQ(context->buffersInUse(), 0);
        CAudioParamFixture::TearDown();
    }

    // Takes one object through creation in a fixed order: add, store the attributes, init, apply
    // them, then its children. The first error ends it and is returned, so takeMessage gives an
    // empty text only if every step passed.
    CError* build(CObject* parent, CObject*& made, const char* tag, const char* name,
                         std::initializer_list<std::pair<const char*, const char*>> attrs)
    {
        if (CError* e = parent->addChild(made, tag, name, false))
            return e;
        for (const auto& [key, text] : attrs)
            if (CError* e = made->storeAttr(key, text, false))
                return e;
        if (CError* e = made->init())
            return e;
        if (CError* e = made->applyAttrs())
            return e;
        return made == def ? nullptr : made->initChilds();
    }

    template <class T>
    T* makeProcess(const char* name)
    {
        // The context and then the definition are set here so that the caller can bind at once.
        // The vector owns the process, and the returned pointer is good until processes is
        // cleared.
        auto process = std::make_unique<T>(context.get(), name);
        process->setContext(env, context.get(), collector);
        process->setDefinition(def);
        T* raw = process.get();
        processes.push_back(std::move(process));
        return raw;
    }

    CTestParamGain* makeGain(bool useTimeShift = false)
    {
        auto* p = makeProcess<CTestParamGain>("proc");
        // Flags are set before binding, so the time shift is already chosen when parameters
        // attach.
        p->setFlags({.useTimeShift = useTimeShift});
        p->bindParams();
        return p;
    }

    // Sets "proc.gain" to v at the given frame of a 44100 Hz stream.
    void setGain(double v, double frame, int32_t group = 0)
    {
        CTestChange change(gainParam->info().layout(), group, 0, {v});
        CAudioParamChangeContext at;
        at.immediate = true;
        // The fraction is kept: frame 100.4 becomes about 0.0022766 s, and finding the nearest
        // frame is left to the process under test.
        at.time = frame / 44100.0;
        gainParam->setValues(change.record, nullptr, at);
    }

    std::unique_ptr<COrvikContext> context = std::make_unique<COrvikContext>();
    CAudioProcessDef* def = nullptr;
    CAudioParam* gainParam = nullptr;
    // Declared after context so that it is destroyed before it, as the processes hold a pointer to
    // the context.
    std::vector<std::unique_ptr<CAudioProcessBase>> processes;
};

TEST_F(ProcessParamTest, BindingSharedPrivateTwiceAndMissing)
{
    CTestParamGain* p = makeGain();
    ASSERT_NE(p->gain, nullptr);
    EXPECT_EQ(p->gain->param, gainParam);
    ASSERT_NE(p->privateParam, nullptr);
    // A private parameter has a binding but no collector parameter; its value comes from its own
    // storage.
    EXPECT_EQ(p->privateParam->param, nullptr);
    EXPECT_EQ(p->getParamValue(*p->privateParam, -1.0), 0.25);
    // The same parameter again (through the remapping), and an id the
    // definition lacks: nothing.
    EXPECT_EQ(p->twin, nullptr);
    EXPECT_EQ(p->absent, nullptr);
    EXPECT_EQ(p->paramBinder().boundCount(), 2);
    // Events are pending right after binding although the test has changed nothing, so the first
    // run has values to take up.
    EXPECT_TRUE(p->paramBinder().eventsPending());
}

struct TimingCase
{
    // May lie between two frames; the other two fields are whole frames after rounding.
    double eventFrame;
    // The number of frames that keep the old gain; 256, the length of the input, means the change
    // is never heard.
    int64_t firstChangedFrame;
    int32_t firstBlock;
};

class EventTimingTest : public ProcessParamTest, public ::testing::WithParamInterface<TimingCase>
{
};

// An event lands on the nearest frame: the block before it ends there and
// the change is applied at the start of the next one.
TEST_P(EventTimingTest, BlockIsCutAtThePendingEvent)
{
    const TimingCase c = GetParam();
    auto* source = makeProcess<CTestSource>("src");
    CTestParamGain* p = makeGain();
    source->declareOutputs(1);
    ASSERT_EQ(source->addLink(p, 0, 0), nullptr);
    setGain(2.0, c.eventFrame);
    source->emitConstant(256, 1.0);
    p->process();
    ASSERT_EQ(p->out.size(), 256u);
    ASSERT_FALSE(p->blockLengths.empty());
    EXPECT_EQ(p->blockLengths[0], c.firstBlock);
    for (int64_t f = 0; f < 256; ++f)
        ASSERT_EQ(p->out[f], f < c.firstChangedFrame ? 1.0 : 2.0) << f;
    // An event past the input has not been reached, so it must stay pending for a later run
    // instead of being dropped or applied early.
    EXPECT_EQ(p->paramBinder().eventsPending(), c.eventFrame >= 256);
}

// 100.4 rounds down to a first block of 100 frames and 100.6 up to one of 101. An event at frame 0
// is applied before any audio, so nothing is cut and the block runs the full 256. The one at 400
// also leaves the block whole, but there because the input ends first.
INSTANTIATE_TEST_SUITE_P(Frames, EventTimingTest,
                         ::testing::Values(TimingCase{100.0, 100, 100}, TimingCase{100.4, 100, 100},
                                           TimingCase{100.6, 101, 101}, TimingCase{1.0, 1, 1},
                                           TimingCase{1.4, 1, 1}, TimingCase{1.6, 2, 2},
                                           TimingCase{0.0, 0, 256}, TimingCase{400.0, 256, 256}));

TEST_F(ProcessParamTest, ChangeMaskShowsTheChangedGroupsUntilUpdateRan)
{
    auto* source = makeProcess<CTestSource>("src");
    CTestParamGain* p = makeGain();
    source->declareOutputs(1);
    ASSERT_EQ(source->addLink(p, 0, 0), nullptr);
    source->emitConstant(16, 1.0);
    p->process();
    // The first block is a format change: every parameter counts as changed.
    ASSERT_FALSE(p->updates.empty());
    EXPECT_TRUE(p->updates[0].formatChanged);
    EXPECT_EQ(p->updates[0].gainMask, ~0u);
    EXPECT_EQ(p->gainMask, 0u);

    // The mask has 32 bits, so groups share them: group 37 sets bit 37 - 32 = 5. A change to all
    // groups sets every bit.
    setGain(3.0, 20.0, 37);
    setGain(4.0, 24.0, CAudioParamChange::kAllGroups);
    source->emitConstant(16, 1.0);
    p->process();
    // Pending events make every block start with an update; only those
    // with a due event see a mask.
    ASSERT_EQ(p->updates.size(), 4u);
    EXPECT_EQ(p->updates[1].frame, 16);
    EXPECT_EQ(p->updates[1].gainMask, 0u);
    EXPECT_EQ(p->updates[2].frame, 20);
    EXPECT_EQ(p->updates[2].gainMask, 1u << 5);
    EXPECT_FALSE(p->updates[2].formatChanged);
    EXPECT_EQ(p->updates[3].frame, 24);
    EXPECT_EQ(p->updates[3].gainMask, ~0u);
    // The second run covers frames 16 to 32 and is cut at 20 and 24, which gives 4, 4 and 8 after
    // the first run's 16.
    EXPECT_EQ(p->blockLengths, (std::vector<int32_t>{16, 4, 4, 8}));
}

TEST_F(ProcessParamTest, TimeShiftMovesEventsByTheInputLatency)
{
    auto* source = makeProcess<CTestSource>("src");
    CTestParamGain* p = makeGain(true);
    // The source declares a latency of 128 frames. With the time shift on, an event for frame 10
    // therefore lands on 10 + 128 = 138, and frame 137 is the last with the old gain.
    source->declareOutputs(1, 128);
    ASSERT_EQ(source->addLink(p, 0, 0), nullptr);
    setGain(2.0, 10.0);
    source->emitConstant(512, 1.0);
    p->process();
    EXPECT_DOUBLE_EQ(p->inputPorts().eventTimeShift(), 128 / 44100.0);
    ASSERT_EQ(p->out.size(), 512u);
    EXPECT_EQ(p->out[137], 1.0);
    EXPECT_EQ(p->out[138], 2.0);
}

TEST_F(ProcessParamTest, WakeUpSetsItsFlagAtTheBlockStartingOnIt)
{
    auto* source = makeProcess<CTestSource>("src");
    CTestParamGain* p = makeGain();
    source->declareOutputs(1);
    ASSERT_EQ(source->addLink(p, 0, 0), nullptr);
    p->wakeAt(50.0);
    // Wake-ups round to the nearest frame just as events do, so 70.3 falls on 70.
    p->wakeAt(70.3);
    EXPECT_EQ(p->paramBinder().wakeUpCount(), 2);
    source->emitConstant(128, 1.0);
    p->process();
    EXPECT_EQ(p->wokenAt, (std::vector<int64_t>{50, 70}));
    // The cuts at 50 and 70 leave blocks of 50, 20 and 128 - 70 = 58 frames.
    EXPECT_EQ(p->blockLengths, (std::vector<int32_t>{50, 20, 58}));
    // A wake-up is used up when it fires, so none is left to cut a later block.
    EXPECT_EQ(p->paramBinder().wakeUpCount(), 0);
}

TEST_F(ProcessParamTest, DestroyedProcessNoLongerReceivesEvents)
{
    makeGain();
    // Destroying the process has to undo its binding, or the change below would be delivered to
    // freed memory.
    processes.clear();
    setGain(5.0, 0.0);
    // A process bound later still gets what was dispatched.
    auto* source = makeProcess<CTestSource>("src");
    CTestParamGain* again = makeGain();
    source->declareOutputs(1);
    ASSERT_EQ(source->addLink(again, 0, 0), nullptr);
    source->emitConstant(4, 1.0);
    again->process();
    // Even the first frame has the gain of 5, so a late binding starts from the current value and
    // not from the default of 1.
    EXPECT_EQ(again->out, std::vector<double>(4, 5.0));
}

// Filter names resolve against the process: relative ones below it, "/"
// ones from the root. A filter that cannot attach fails with its message
// and this process's location, and is not kept.
TEST_F(ProcessParamTest, ParamFiltersAreResolvedAttachedAndRunOnce)
{
    CAudioParam* count = described("proc.count", realInfo("count", "4"));
    CAudioParam* freqs = described("freqs", realInfo("freqs", "0"));
    // The name matters: "count" is looked up below it and becomes "proc.count", while "/freqs"
    // leads to the parameter at the root.
    auto* p = makeProcess<CTestProcess>("proc");
    CAttrMap attrs;
    attrs.setText("src", "count");
    attrs.setText("dst", "/freqs");
    CAudioParamFilterMBDef* good = nullptr;
    ASSERT_EQ(takeMessage(plugin->createChild(good, "audio:param-filter-mb", "good", false, nullptr, &attrs)), "");
    EXPECT_EQ(takeMessage(p->addParamFilter(good)), "");
    EXPECT_EQ(p->paramBinder().filterCount(), 1);
    EXPECT_EQ(count->filterCount(), 1);
    // freqs began with a single value and now has four, matching the count, although no audio was
    // processed: attaching the filter also runs it.
    EXPECT_EQ(groupOf(freqs->values(), 0).size(), 4u);

    // Ten source names are more than a filter accepts. The destination stays as set above, so the
    // sources are the only reason to fail.
    attrs.setText("src", "a,b,c,d,e,f,g,h,i,j");
    CAudioParamFilterMBDef* tooMany = nullptr;
    ASSERT_EQ(takeMessage(plugin->createChild(tooMany, "audio:param-filter-mb", "bad", false, nullptr, &attrs)), "");
    const std::vector<std::string> lines = takeLines(p->addParamFilter(tooMany));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Too many source parameters 10 defined in the param filter.");
    EXPECT_TRUE(lines[2].ends_with(" // proc")) << lines[2];
    EXPECT_EQ(p->paramBinder().filterCount(), 1);

    processes.clear();
    // The count parameter outlives the process, so the process has to detach its filters when it
    // is destroyed.
    EXPECT_EQ(count->filterCount(), 0);
}

struct ValueCase
{
    int32_t group;
    int32_t element;
    bool isGroup0;
    bool isElement0;
    double expected;
};

// Storage: groups 0 and 1 with elements {10, 11, 12} and {20, 21}; template
// {7, 8}.
TEST_F(ProcessParamTest, ParamValueForTheProcessGroupAndElement)
{
    // An element its group lacks comes from the template, and one beyond the template takes the
    // template's first value: {1, 2} and {4, 9} both give 7, while {4, 1} gives 8. The flags
    // replace the process's own index with 0, so {1, 5} with isElement0 reads element 0 of group
    // 1, which is 20, and {4, 2} with isGroup0 reads element 2 of group 0, which is 12.
    const ValueCase cases[] = {
        {1, 1, false, false, 21.0}, {1, 2, false, false, 7.0},  {1, 5, false, true, 20.0},
        {4, 2, true, false, 12.0},  {4, 1, false, false, 8.0},  {4, 9, false, false, 7.0},
        {0, 0, false, false, 10.0},
    };
    auto* p = makeProcess<CTestProcess>("values");
    CAudioProcessParam empty;
    // With no storage set up there is neither a group nor a template to read, so the caller's
    // default comes back.
    EXPECT_EQ(p->getParamValue(empty, -3.5), -3.5);
    for (const ValueCase& c : cases) {
        // Made anew for each case so that no flag or stored group carries over into the next.
        CAudioProcessParam param;
        CAudioParamLayout layout;
        layout.elementSize = 1;
        param.storage.reset(layout);
        const double tpl[] = {7.0, 8.0};
        param.storage.setTemplate(tpl, 2, CAudioParamData());
        CTestChange g0(layout, 0, 0, {10.0, 11.0, 12.0}, true);
        CTestChange g1(layout, 1, 0, {20.0, 21.0}, true);
        param.storage.applyChange(g0.record);
        param.storage.applyChange(g1.record);
        param.isGroup0 = c.isGroup0;
        param.isElement0 = c.isElement0;
        p->setIndices(c.group, c.element);
        EXPECT_EQ(p->getParamValue(param, -1.0), c.expected) << c.group << " " << c.element;
    }
}

} // namespace
} // namespace zyn
