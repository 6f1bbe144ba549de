/*
 * Checks a terminal process: that its fast way of preparing a block yields the same frames as the
 * full walk, how it looks up input buffers by channel number and id, and which module parameter
 * keys it accepts. A small terminal records the frames it reads and, for each block, whether the
 * fast path was in use. Sources are linked to it and emit blocks, then process() is called by
 * hand. The lookup test needs such a run first, so that the port's slots are filled in.
 */
#include "Audio/CAudioProcessParam.h"
#include "Audio/CAudioProcessTerminalBase.h"

#include "Tests/Audio/CAudioProcessTestSupport.h"

namespace zyn {
namespace {

using test::CTestSource;
using TerminalTest = test::ProcessFixture;

// A terminal that records its input like the test sink, but prepares
// through the fast path.
class CTestTerminal : public CAudioProcessTerminalBase
{
public:
    CTestTerminal(COrvikContext* context, const char* name)
    {
        setContext(nullptr, context, nullptr);
        setName(name);
        // process() reads findPort(0) without a null check, so port 0 must exist even when, as in
        // the lookup test, only port 1 is linked.
        getPort(0);
    }
    std::vector<std::vector<double>> received;
    std::vector<bool> fast;

    void process() override
    {
        for (;;) {
            // prepareRun() can turn the fast path on or off, so the flag is read before and after
            // it. A block counts as fast only if both are true, which makes the first block false:
            // it does the full walk that turns the path on.
            const bool wasFast = inputPorts().fastPath();
            if (!prepareRun())
                return;
            fast.push_back(wasFast && inputPorts().fastPath());
            const int32_t n = runnableLength();
            const CAudioProcessPort* in = findPort(0);
            received.resize(size_t(in->channelCount));
            for (int32_t k = 0; k < in->channelCount; ++k)
                for (int32_t i = 0; i < n; ++i)
                    received[k].push_back(context()->data(in->slots[k]->buffer)[i]);
            advanceTime(n / sampleRate());
            if (publishOutputs())
                return;
        }
    }
};

// The fast path reads the same frames as the full walk, and gives way to it
// when a channel gains a second source.
TEST_F(TerminalTest, FastPathMatchesTheGeneralPreparation)
{
    auto* a = make<CTestSource>("a");
    auto* b = make<CTestSource>("b");
    auto* t = make<CTestTerminal>("t");
    a->declareOutputs(2);
    b->declareOutputs(1);
    link(a, t);
    for (int32_t block = 0; block < 3; ++block) {
        a->emit(32, [block](int32_t c, int32_t f) { return c * 100.0 + block * 32 + f; });
        t->process();
    }
    EXPECT_EQ(t->fast, (std::vector<bool>{false, true, true}));
    ASSERT_EQ(t->received.size(), 2u);
    for (int32_t f = 0; f < 96; ++f)
        ASSERT_EQ(t->received[1][f], 100.0 + f);

    // b also feeds channel 0 with the same id, so that channel must now sum to 1 + 10 = 11 while
    // channel 1 keeps 2. The terminal has to leave the fast path before reading this block, or b's
    // audio would be lost.
    link(b, t);
    a->emit(32, [](int32_t c, int32_t) { return c + 1.0; });
    b->emitConstant(32, 10.0);
    t->process();
    EXPECT_FALSE(t->fast.back());
    EXPECT_FALSE(t->inputPorts().fastPath());
    EXPECT_EQ(t->received[0].back(), 11.0);
    EXPECT_EQ(t->received[1].back(), 2.0);
}

TEST_F(TerminalTest, InputBuffersByChannelNumberAndId)
{
    // Port 1 gets channels 0..3 with ids 5, 5, 6, 5.
    auto* source = make<CTestSource>("src");
    auto* t = make<CTestTerminal>("t");
    source->addOutputChannel(0, 5, 0);
    source->addOutputChannel(1, 5, 0);
    source->addOutputChannel(2, 6, 0);
    source->addOutputChannel(3, 5, 0);
    link(source, t, 1);
    source->emitConstant(8, 1.0);
    t->process();
    CAudioProcessPort* port = t->findPort(1);
    ASSERT_EQ(port->channelCount, 4);

    // The first two values are the wanted channel number and id. The lookup takes pointers to
    // slots, and a slot is itself a pointer to a description, hence the three arrays.
    CAudioChannelDesc wants[] = {{1, 5, 0, -1}, {2, 5, 0, -1}, {7, 6, 0, -1}, {0, 9, 0, -1}};
    CAudioChannelDesc* wantSlots[] = {&wants[0], &wants[1], &wants[2], &wants[3]};
    CAudioChannelDesc* const* wanted[] = {&wantSlots[0], &wantSlots[1], &wantSlots[2], &wantSlots[3]};
    // Want 1 asks for channel 2 with id 5, but channel 2 has id 6, so the last slot with id 5 is
    // used, slot 3. Want 2 finds its id only in slot 2, and want 3 has an id that no channel
    // carries.
    struct Case
    {
        int32_t want;
        int32_t expectedSlot; // -1 none
    };
    // Alone, a channel falls back to the last slot of its id.
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{2, 2}, Case{3, -1}}) {
        CAudioChannelDesc** result = nullptr;
        t->getInputBuffers(&result, &wanted[c.want], 1, 1);
        EXPECT_EQ(result, c.expectedSlot < 0 ? nullptr : &port->slots[c.expectedSlot]) << c.want;
    }
    // Several at once match exactly or not at all.
    CAudioChannelDesc** results[4];
    t->getInputBuffers(results, wanted, 4, 1);
    EXPECT_EQ(results[0], &port->slots[1]);
    EXPECT_EQ(results[1], nullptr);
    EXPECT_EQ(results[2], nullptr);
    EXPECT_EQ(results[3], nullptr);
    // A missing port gives nothing; n below 1 leaves the results alone.
    t->getInputBuffers(results, wanted, 2, 9);
    EXPECT_EQ(results[0], nullptr);
    // A known pointer is put in so that any write by the call with n = 0 would show.
    results[0] = &port->slots[0];
    t->getInputBuffers(results, wanted, 0, 1);
    EXPECT_EQ(results[0], &port->slots[0]);
}

TEST_F(TerminalTest, ModuleParamKeys)
{
    auto* t = make<CTestTerminal>("t");
    CAudioProcessParam params[2];
    EXPECT_TRUE(t->setModuleParam(3, &params[0]));
    EXPECT_FALSE(t->setModuleParam(32, &params[0]));
    CAudioProcessParam* found = nullptr;
    t->regModuleParam(3, &found);
    EXPECT_EQ(found, &params[0]);
    // Starts out pointing at a parameter that was never set, so any write, even of null, is
    // noticed. Key 4 has nothing set, and 4000000000 would turn negative as a signed 32-bit index.
    CAudioProcessParam* untouched = &params[1];
    t->regModuleParam(4, &untouched);
    t->regModuleParam(4000000000u, &untouched);
    EXPECT_EQ(untouched, &params[1]);
}

} // namespace
} // namespace zyn
