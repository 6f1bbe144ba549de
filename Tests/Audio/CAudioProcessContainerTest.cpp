#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioProcessDef.h"

#include "Tests/Audio/CAudioGraphTestSupport.h"
#include "Tests/Audio/CAudioParamTestSupport.h"

#include <algorithm>

namespace zyn {
namespace {

using test::CGraphModule;
using ContainerTest = test::GraphFixture;

// x(frame): a ramp that shows any frame arriving out of place.
double ramp(int32_t frame)
{
    return 1.0 + frame * 0.001;
}

std::vector<double> scaled(int32_t frames, double gain, int32_t from = 0)
{
    std::vector<double> out;
    for (int32_t i = 0; i < frames; ++i)
        out.push_back(gain * ramp(from + i));
    return out;
}

std::vector<double> joined(std::vector<double> first, const std::vector<double>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> sequenceNames(const CAudioProcess& container)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < container.sequenceCount(); ++i)
        names.push_back(narrowText(container.sequenceAt(i)->name()));
    return names;
}

const CAudioProcessChild* child(const CAudioProcess& container, const char* name)
{
    const CAudioProcessChild* found = container.findChild(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST_F(ContainerTest, ChildrenAreMadeAtTheFirstPieceAndRunInChainOrder)
{
    CAudioProcess* chain = build("chain");
    ASSERT_NE(chain, nullptr);
    // Prototypes get no record; nothing has a process before data arrives.
    EXPECT_EQ(chain->childCount(), 3);
    EXPECT_EQ(chain->findChild("spare"), nullptr);
    for (int32_t i = 0; i < chain->childCount(); ++i)
        EXPECT_EQ(chain->child(i)->process, nullptr);
    chain->process();
    EXPECT_EQ(log.made, 0);
    EXPECT_TRUE(chain->needsResequence());

    feed(300, ramp);
    EXPECT_EQ(log.made, 3);
    EXPECT_EQ(sequenceNames(*chain),
              (std::vector<std::string>{"plugin.chain.a", "plugin.chain.b", "plugin.chain.c"}));
    EXPECT_EQ(log.runs, sequenceNames(*chain));
    // The first piece reached the children made for it: nothing is lost.
    EXPECT_EQ(left(), scaled(300, 6.0));
    EXPECT_EQ(right(), scaled(300, -6.0));
    ASSERT_EQ(chain->outputUses().count(), 1);
    EXPECT_EQ(chain->outputUses()[0].source, child(*chain, "c"));
}

TEST_F(ContainerTest, EveryQueuedPieceRunsEveryChildAndAnEmptyInputRunsNone)
{
    CAudioProcess* chain = build("chain");
    ASSERT_NE(chain, nullptr);
    feed(192, ramp, 64);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(static_cast<CGraphModule*>(child(*chain, name)->process.get())->blocks,
                  (std::vector<int32_t>{64, 64, 64}))
            << name;
    log.runs.clear();
    chain->process();
    EXPECT_TRUE(log.runs.empty());
    EXPECT_EQ(left(), scaled(192, 6.0));

    top->reset();
    EXPECT_EQ(log.resets, sequenceNames(*chain));
}

// Once running, the first child reads the container's input itself and
// takes every queued piece in one run: the container's time must still move
// by all of them, since later links take their lead-ins from it.
TEST_F(ContainerTest, QueuedPiecesTheFirstChildTakesAtOnceMoveTheContainersTimeByAll)
{
    CAudioProcess* chain = build("chain");
    ASSERT_NE(chain, nullptr);
    feed(192, ramp, 64);
    feed(320, ramp, 64);
    const double seconds = 512 / chain->sampleRate();
    EXPECT_NEAR(chain->processTime(), seconds, 1e-12);
    for (const char* name : {"a", "b", "c"})
        EXPECT_NEAR(child(*chain, name)->process->processTime(), seconds, 1e-12) << name;
    EXPECT_EQ(static_cast<CGraphModule*>(child(*chain, "a")->process.get())->blocks, std::vector<int32_t>(8, 64));
    EXPECT_EQ(left(), scaled(512, 6.0));
}

// A new format on the container's input, met while its first child reads
// that input itself, still reaches the container and that child.
TEST_F(ContainerTest, ARateChangeWhileTheFirstChildReadsTheContainersInputReachesBoth)
{
    CAudioProcess* chain = build("chain");
    ASSERT_NE(chain, nullptr);
    feed(192, ramp, 64);
    const double first = chain->sampleRate();
    // The new epoch opens behind pieces still queued in the old one.
    auto emit = [this](int32_t n) {
        const int64_t at = fed;
        source->emit(n, [at](int32_t c, int32_t i) { return (c ? -1.0 : 1.0) * ramp(int32_t(at + i)); });
        fed += n;
    };
    emit(64);
    source->setOutputRate(2 * first);
    source->openOutputQueues();
    emit(64);
    feed(0, ramp, 64);
    const double seconds = 256 / first + 64 / (2 * first);
    EXPECT_EQ(chain->sampleRate(), 2 * first);
    EXPECT_NEAR(chain->processTime(), seconds, 1e-12);
    // The first child takes the rate from its input; the others from its
    // outputs, which keep theirs.
    const CAudioProcessBase* a = child(*chain, "a")->process.get();
    EXPECT_EQ(a->sampleRate(), 2 * first);
    EXPECT_NEAR(a->processTime(), seconds, 1e-12);
    EXPECT_EQ(left(), scaled(320, 6.0));
}

// Sets a wake-up on any process, as a container of a kind that binds
// parameters or wakes itself would.
struct WakeUpAccess : CAudioProcessBase
{
    static void add(CAudioProcessBase& process, double time, uint8_t* flag)
    {
        (process.*&WakeUpAccess::addWakeUp)(time, flag);
    }
};

// A container that cuts its own block must split its children's there,
// though its first child otherwise takes the whole piece from the input.
TEST_F(ContainerTest, AContainersOwnCutSplitsTheBlockOfTheChildReadingItsInput)
{
    CAudioProcess* chain = build("chain");
    ASSERT_NE(chain, nullptr);
    feed(192, ramp, 64);
    ASSERT_TRUE(chain->inputPorts().hopActive());
    uint8_t woken = 0;
    WakeUpAccess::add(*chain, chain->processTime() + 100 / chain->sampleRate(), &woken);
    feed(256, ramp, 256);
    EXPECT_EQ(woken, 1);
    auto* a = static_cast<CGraphModule*>(child(*chain, "a")->process.get());
    EXPECT_EQ(a->blocks, (std::vector<int32_t>{64, 64, 64, 100, 156}));
    EXPECT_NEAR(chain->processTime(), 448 / chain->sampleRate(), 1e-12);
    EXPECT_EQ(left(), scaled(448, 6.0));
    // Past the cut the child reads the input itself again.
    EXPECT_TRUE(chain->inputPorts().hopActive());
}

// Links coming and going at the container's input while its first child
// reads that input itself: each reaches the container's ports.
TEST_F(ContainerTest, LinksChangedAtTheInputTheFirstChildReadsReachTheContainer)
{
    CAudioProcess* chain = build("chain");
    ASSERT_NE(chain, nullptr);
    feed(128, ramp, 64);
    ASSERT_TRUE(chain->inputPorts().hopActive());
    // A removed link still hands on what it queued.
    feed(64, ramp);
    source->removeLink(chain, 0, 0);
    chain->process();
    sink->process();
    EXPECT_EQ(left(), scaled(192, 6.0));

    // Two sources in step, the second linked while the hop holds: the
    // container sums them.
    auto first = std::make_unique<test::CTestSource>(ctx.get(), "first");
    auto second = std::make_unique<test::CTestSource>(ctx.get(), "second");
    for (auto* extra : {first.get(), second.get()}) {
        extra->declareOutputs(2);
        extra->emitConstant(192, 0.0);
    }
    ASSERT_EQ(first->addLink(chain, 0, 0), nullptr);
    auto emitRamp = [&](int32_t from, int32_t n) {
        first->emit(n, [from](int32_t c, int32_t i) { return (c ? -1.0 : 1.0) * ramp(from + i); });
    };
    for (int32_t at = 192; at < 320; at += 64) {
        emitRamp(at, 64);
        chain->process();
    }
    ASSERT_TRUE(chain->inputPorts().hopActive());
    ASSERT_EQ(second->addLink(chain, 0, 0), nullptr);
    emitRamp(320, 64);
    second->emitConstant(64, 1.0);
    chain->process();
    sink->process();
    std::vector<double> expected = scaled(320, 6.0);
    for (int32_t i = 0; i < 64; ++i)
        expected.push_back(6.0 * (ramp(320 + i) + 1.0));
    EXPECT_EQ(left(), expected);
    first->disconnect();
    second->disconnect();
}

// Relinking that feeds the first child from a sibling as well makes a ring
// nothing in it can run: the container must still pass its input on and keep
// its time by what it took, not wait on that child.
TEST_F(ContainerTest, ARingIntoTheFirstChildLeavesTheContainerPassingItsInputOn)
{
    CTraceCapture trace;
    CAudioProcess* container = build("switchA");
    ASSERT_NE(container, nullptr);
    feed(128, ramp, 64);
    ASSERT_TRUE(container->inputPorts().hopActive());
    container->setDefinition(def("switchRing"));
    container->rebuildSequence();
    EXPECT_TRUE(trace.saw("process seq err"));
    EXPECT_EQ(container->sequenceCount(), 0);
    feed(64, ramp);
    feed(64, ramp);
    EXPECT_NEAR(container->processTime(), 256 / container->sampleRate(), 1e-12);
    EXPECT_EQ(static_cast<CGraphModule*>(child(*container, "p")->process.get())->blocks,
              (std::vector<int32_t>{64, 64}));
    EXPECT_EQ(left(), scaled(128, 6.0));
}

TEST_F(ContainerTest, StatedLinksOrderFeedersFirstAndIgnoreWhatTheyCannotReach)
{
    CTraceCapture trace;
    CAudioProcess* stated = build("stated");
    ASSERT_NE(stated, nullptr);
    feed(128, ramp);
    EXPECT_EQ(sequenceNames(*stated), (std::vector<std::string>{"plugin.stated.early", "plugin.stated.late"}));
    EXPECT_EQ(left(), scaled(128, 10.0));
    // Unknown names, "*" to "*", links of an unselected state: no link, no
    // process, no message.
    EXPECT_EQ(child(*stated, "idle")->process, nullptr);
    EXPECT_TRUE(trace.lines.empty());
    // The link stated twice is one use counted twice, and one link.
    const CAudioProcessChild* late = child(*stated, "late");
    ASSERT_EQ(late->inputs.count(), 1);
    EXPECT_EQ(late->inputs[0].active, 2);
    EXPECT_EQ(child(*stated, "early")->process->outputLinks().count(), 1);
}

TEST_F(ContainerTest, NodesResolveIntoDirectLinksAndUnfedChildrenStayOut)
{
    CAudioProcess* nodes = build("nodes");
    ASSERT_NE(nodes, nullptr);
    feed(64, ramp);
    const CAudioProcessChild* a = child(*nodes, "a");
    EXPECT_EQ(child(*nodes, "n")->process, nullptr);
    // y is reached on port 1 only: not fed, so not made.
    EXPECT_EQ(child(*nodes, "y")->process, nullptr);
    EXPECT_TRUE(child(*nodes, "y")->inputs.isEmpty());
    EXPECT_EQ(sequenceNames(*nodes),
              (std::vector<std::string>{"plugin.nodes.a", "plugin.nodes.b", "plugin.nodes.x"}));
    const CAudioProcessChild* b = child(*nodes, "b");
    ASSERT_EQ(b->inputs.count(), 1);
    EXPECT_EQ(b->inputs[0].source, a);
    // The stated link from the node becomes a's port 0 into x's port 1.
    const CAudioProcessChild* x = child(*nodes, "x");
    ASSERT_EQ(x->inputs.count(), 2);
    EXPECT_EQ(x->inputs[0].source, nullptr);
    EXPECT_EQ(x->inputs[1].source, a);
    EXPECT_EQ(x->inputs[1].sourcePort, 0);
    EXPECT_EQ(x->inputs[1].destinationPort, 1);
    EXPECT_EQ(left(), scaled(64, 6.0));
}

TEST_F(ContainerTest, RingsNeitherHangNorRun)
{
    CTraceCapture trace;
    CAudioProcess* rings = build("rings");
    ASSERT_NE(rings, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        feed(64, ramp);
    EXPECT_TRUE(trace.saw("process seq err"));
    EXPECT_EQ(sequenceNames(*rings), (std::vector<std::string>{"plugin.rings.c"}));
    EXPECT_EQ(child(*rings, "p")->process, nullptr);
    EXPECT_EQ(child(*rings, "q")->process, nullptr);
    // Fed but waiting on each other: made, linked, never run.
    EXPECT_NE(child(*rings, "r")->process, nullptr);
    EXPECT_NE(child(*rings, "s")->process, nullptr);
    EXPECT_EQ(log.runs, std::vector<std::string>(3, "plugin.rings.c"));
    EXPECT_EQ(left(), scaled(192, 1.0));
}

TEST_F(ContainerTest, ChildWhoseCreationFailedNeverRunsAndTheRestCarriesOn)
{
    CTraceCapture trace;
    CAudioProcess* failing = build("failing");
    ASSERT_NE(failing, nullptr);
    feed(128, ramp);
    feed(128, ramp);
    EXPECT_EQ(child(*failing, "bad")->process, nullptr);
    EXPECT_EQ(log.alive, 1);
    EXPECT_TRUE(trace.saw("Module refused."));
    EXPECT_EQ(sequenceNames(*failing), (std::vector<std::string>{"plugin.failing.good"}));
    EXPECT_EQ(left(), scaled(256, 2.0));
}

TEST_F(ContainerTest, LinkBeyondAFullTableIsRefusedAndTheRestRuns)
{
    CTraceCapture trace;
    CAudioProcess* fanout = build("fanout");
    ASSERT_NE(fanout, nullptr);
    feed(64, ramp);
    // Leaves are linked in name order, the container's output last: the
    // hub's table is full by then.
    EXPECT_EQ(child(*fanout, "hub")->process->outputLinks().count(), CAudioProcessBase::kMaxLinks);
    EXPECT_TRUE(trace.saw("has too many outgoing links (at most 16)."));
    std::vector<std::string> idle;
    for (int32_t i = 0; i < fanout->childCount(); ++i)
        if (static_cast<CGraphModule*>(fanout->child(i)->process.get())->blocks.empty())
            idle.push_back(narrowText(fanout->child(i)->fullName));
    EXPECT_EQ(idle, std::vector<std::string>{"plugin.fanout.leaf16"});
    EXPECT_TRUE(left().empty());
}

TEST_F(ContainerTest, PathsOfDifferentLatencyMeetAligned)
{
    CAudioProcess* paths = build("paths");
    ASSERT_NE(paths, nullptr);
    const int32_t impulseAt = 10;
    for (int32_t i = 0; i < 3; ++i)
        feed(128, [&](int32_t f) { return f == impulseAt ? 1.0 : 0.0; });
    const std::vector<double> out = left();
    ASSERT_EQ(out.size(), 384u);
    for (int32_t f = 0; f < 384; ++f)
        ASSERT_EQ(out[size_t(f)], f == impulseAt + 37 ? 2.0 : 0.0) << f;
    EXPECT_EQ(child(*paths, "mix")->process->inputLatency(), 37);
}

TEST_F(ContainerTest, ParameterEventCutsTheBlockOfAChildInANestedContainer)
{
    CAudioProcess* outer = build("outer");
    ASSERT_NE(outer, nullptr);
    feed(64, ramp);
    auto* inner = dynamic_cast<CAudioProcess*>(child(*outer, "inner")->process.get());
    ASSERT_NE(inner, nullptr);
    auto* amp = static_cast<CGraphModule*>(child(*inner, "amp")->process.get());
    ASSERT_NE(amp, nullptr);
    ASSERT_NE(amp->param(), nullptr);

    CAudioParam* gain = collector->getParam("plugin.outer.inner.amp.gain");
    EXPECT_EQ(amp->param()->param, gain);
    CTestChange change(gain->info().layout(), 0, 0, {2.0});
    CAudioParamChangeContext at;
    at.immediate = true;
    at.time = 164 / 44100.0;
    gain->setValues(change.record, nullptr, at);
    feed(512, ramp);
    EXPECT_EQ(amp->blocks, (std::vector<int32_t>{64, 100, 412}));
    EXPECT_EQ(left(), joined(scaled(164, 1.0), scaled(412, 2.0, 164)));
}

TEST_F(ContainerTest, ChangedLinksUnlinkAndDropOnlyWhatEnded)
{
    CAudioProcess* container = build("switchA");
    ASSERT_NE(container, nullptr);
    feed(64, ramp);
    CAudioProcessBase* p = child(*container, "p")->process.get();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(child(*container, "q")->process, nullptr);
    EXPECT_EQ(child(*container, "r")->process, nullptr);

    container->setDefinition(def("switchB"));
    container->rebuildSequence();
    EXPECT_EQ(child(*container, "p")->process.get(), p);
    EXPECT_EQ(child(*container, "q")->process, nullptr);
    EXPECT_TRUE(child(*container, "q")->inputs.isEmpty());
    EXPECT_NE(child(*container, "r")->process, nullptr);
    EXPECT_EQ(log.alive, 2);
    EXPECT_EQ(p->outputLinks().count(), 1);
    EXPECT_EQ(sequenceNames(*container), (std::vector<std::string>{"plugin.switchA.p", "plugin.switchA.r"}));
    feed(64, ramp);
    EXPECT_EQ(left(), joined(scaled(64, 6.0), scaled(64, 10.0, 64)));
    // No link left at all: every child loses its process.
    container->setDefinition(def("unlinked"));
    container->rebuildSequence();
    EXPECT_EQ(log.alive, 0);
    EXPECT_EQ(container->processUseCount(), 0);
    EXPECT_EQ(container->sequenceCount(), 0);
}

} // namespace
} // namespace zyn
