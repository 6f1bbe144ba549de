// The routing tables heard through the module at its 16 inputs and 16
// outputs: a signal on one input reaches exactly the outputs the tables
// route it to, by default only host channels 1 and 2; a state stored while
// the tables held 8 elements loads as it was stored, is stored back so, and
// sounds as it did.

#include "Tests/Wrapper/CResumedInstance.h"
#include "Tests/Wrapper/CWrapperMainParams.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioPreset.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace zyn::test {
namespace {

constexpr int32_t kRoutingFrames = 512;
constexpr double kRoutingRate = 48000.0;
constexpr double kRoutingPi = 3.14159265358979323846;
// The RMS of the sine the inputs carry.
constexpr double kSineRms = 0.25 * 0.70710678118654752440;

// An instance resumed at 64 bits with host buffers for all its channels; a
// 1 kHz sine on the inputs asked for, the outputs spoiled before every block.
class CRoutingInstance : public CResumedInstance
{
public:
    CRoutingInstance() : CResumedInstance(kRoutingFrames, float(kRoutingRate)) {}
    CAudioParam* param(const char* name) const { return CWrapperMainParams::find(*wrapper, name); }
    // Group 0 of a table as the instance holds it.
    std::vector<double> table(const char* name) const
    {
        CAudioParam* p = param(name);
        CCriticalSectionLock hold(p->lock());
        const CAudioParamStorage& s = p->values();
        return s.groupCount() > 0 ? std::vector<double>(s.values(0), s.values(0) + s.elementCount(0))
                                  : std::vector<double>();
    }
    // Replaces a group of a parameter, its element count included.
    void write(const char* name, int32_t group, const std::vector<double>& values)
    {
        CAudioParam* p = param(name);
        CAudioParamChange change;
        {
            CCriticalSectionLock hold(p->lock());
            change.layout = p->info().layout();
        }
        change.group = group;
        change.elementCount = int32_t(values.size());
        change.truncate = true;
        change.values = values.data();
        p->setValues(change, nullptr, CAudioParamChangeContext());
    }
    // Blocks with the sine on the inputs given and silence elsewhere; the
    // RMS of every output in the last block, long after the latency.
    std::vector<double> render(const std::vector<int32_t>& sounding)
    {
        for (int32_t block = 0; block < 8; ++block) {
            for (size_t c = 0; c < in.size(); ++c)
                for (int32_t i = 0; i < kRoutingFrames; ++i) {
                    const double t = double(block * kRoutingFrames + i) / kRoutingRate;
                    in[c][size_t(i)] = 0.0;
                    for (int32_t s : sounding)
                        if (s == int32_t(c))
                            in[c][size_t(i)] = 0.25 * std::sin(2.0 * kRoutingPi * 1000.0 * t);
                }
            process();
        }
        std::vector<double> levels;
        for (const auto& channel : out) {
            double sum = 0.0;
            for (double v : channel)
                sum += v * v;
            levels.push_back(std::sqrt(sum / kRoutingFrames));
        }
        return levels;
    }
    // Blocks with a sine of its own on every input (input c at 300 (c + 1)
    // Hz); every output of every block, one after the other.
    std::vector<std::vector<double>> play(int32_t blocks)
    {
        std::vector<std::vector<double>> heard(out.size());
        for (int32_t block = 0; block < blocks; ++block) {
            for (size_t c = 0; c < in.size(); ++c)
                for (int32_t i = 0; i < kRoutingFrames; ++i) {
                    const double t = double(block * kRoutingFrames + i) / kRoutingRate;
                    in[c][size_t(i)] = 0.25 * std::sin(2.0 * kRoutingPi * 300.0 * double(c + 1) * t);
                }
            process();
            for (size_t c = 0; c < out.size(); ++c)
                heard[c].insert(heard[c].end(), out[c].begin(), out[c].end());
        }
        return heard;
    }
};

// The outputs that carry the signal (anything above -60 dB of it).
std::vector<int32_t> carrying(const std::vector<double>& levels)
{
    std::vector<int32_t> found;
    for (size_t c = 0; c < levels.size(); ++c)
        if (!(levels[c] < kSineRms * 1e-3))
            found.push_back(int32_t(c));
    return found;
}

// The shipped tables say all 16 elements; by default host channel 1 plays
// on output 1, 2 on 2, and every other input reaches no output. A route the
// user adds (input 9 to channel I, channel I to output 9) carries input 9.
TEST(WrapperRoutingTest, EachInputReachesTheOutputsTheTablesRouteItTo)
{
    CRoutingInstance instance;
    ASSERT_TRUE(instance.open());
    ASSERT_EQ(instance.in.size(), 16u);
    ASSERT_EQ(instance.out.size(), 16u);
    const std::vector<double> routing = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(instance.table("io-params.in-routing"), routing);
    EXPECT_EQ(instance.table("io-params.out-routing"), routing);
    EXPECT_EQ(instance.table("io-params.grouping"), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(instance.table("io-params.ms-pairs"), std::vector<double>(16, 0.0));
    for (int32_t input = 0; input < 16; ++input) {
        SCOPED_TRACE("input " + std::to_string(input + 1));
        const std::vector<int32_t> expected = input < 2 ? std::vector<int32_t>{input} : std::vector<int32_t>{};
        EXPECT_EQ(carrying(instance.render({input})), expected);
    }

    std::vector<double> in = routing, out = routing;
    in[8] = 9;
    out[8] = 9;
    instance.write("io-params.in-routing", 0, in);
    instance.write("io-params.out-routing", 0, out);
    EXPECT_EQ(carrying(instance.render({8})), std::vector<int32_t>{8});
}

// A program chunk saved while the routing tables held 8 elements: input 3
// fed channel I, which played on output 3 in the first group (the channel
// had no grouping element, and a missing one meant group 0 then). Loaded
// now, the tables hold the 8 elements stored, the ones they lack read as
// not routed and no pair, and output 3 still carries input 3 through the
// first group's curve (+12 dB), not through another group's flat one. A new
// instance routed the same way agrees: channels I to P are in the first
// group there too.
TEST(WrapperRoutingTest, AChunkSavedWhenTheTablesHeldEightElementsSoundsAsItDid)
{
    CRoutingInstance saved;
    ASSERT_TRUE(saved.open());
    saved.write("io-params.in-routing", 0, {1, 2, 9, 0, 0, 0, 0, 0});
    saved.write("io-params.out-routing", 0, {1, 2, 9, 0, 0, 0, 0, 0});
    saved.write("io-params.grouping", 0, {0, 0, 1, 1, 2, 2, 3, 3});
    saved.write("io-params.ms-pairs", 0, {0, 0, 0, 0, 0, 0, 0, 0});
    saved.write("modBrisalBSQ.gains", 0, std::vector<double>(16, std::pow(10.0, 12.0 / 20.0)));
    CMemoryBlock chunk;
    ASSERT_EQ(saved.wrapper->getChunkData(chunk, true, true), nullptr);

    CRoutingInstance loaded;
    ASSERT_TRUE(loaded.open());
    CError* error = loaded.wrapper->setChunkData(chunk.data(), int32_t(chunk.size()), true, true);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(loaded.table("io-params.in-routing"), (std::vector<double>{1, 2, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(loaded.table("io-params.out-routing"), (std::vector<double>{1, 2, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(loaded.table("io-params.grouping"), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(loaded.table("io-params.ms-pairs"), std::vector<double>(8, 0.0));

    const std::vector<double> levels = loaded.render({2});
    EXPECT_EQ(carrying(levels), std::vector<int32_t>{2});
    EXPECT_NEAR(20.0 * std::log10(levels[2] / kSineRms), 12.0, 0.5);

    const std::vector<double> routing = {1, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CRoutingInstance fresh;
    ASSERT_TRUE(fresh.open());
    fresh.write("io-params.in-routing", 0, routing);
    fresh.write("io-params.out-routing", 0, routing);
    fresh.write("modBrisalBSQ.gains", 0, std::vector<double>(16, std::pow(10.0, 12.0 / 20.0)));
    const std::vector<double> freshLevels = fresh.render({2});
    EXPECT_EQ(carrying(freshLevels), std::vector<int32_t>{2});
    EXPECT_NEAR(freshLevels[2], levels[2], kSineRms * 1e-6);
}

// The routing and mid/side tables of a state stored while they held 8
// elements, and what they mean now: the elements they lack are 0, not
// routed and no pair (the grouping's, group 0). The fixtures are the chunks
// the host got from an instance with these tables and band gains of its
// own in every channel group; the bank's other programs hold the 8-element
// defaults. Each routes into channels past H and leaves channel A's pair
// number without a partner, so that an element read past the stored ones
// as anything but 0 sends inputs 9 to 16 somewhere, feeds outputs 9 to 16
// or pairs a channel with A.
struct CEightElementTables
{
    std::vector<double> in, out, grouping, pairs;
};

struct CEightElementState
{
    const char* what;
    const char* chunk;
    bool bank;
    // The program the host picks after the chunk; -1 for none.
    int32_t program;
    CEightElementTables tables;
};

const CEightElementTables kFirstTables = {{1, 2, 3, 4, 9, 10, 6, 7},
                                          {1, 2, 3, 4, 9, 10, 6, 7},
                                          {0, 0, 1, 2, 3, 3, 4, 5},
                                          {3, 0, 1, 1, 0, 2, 2, 0}};
const CEightElementTables kSecondTables = {{2, 1, 0, 3, 11, 4, 0, 12},
                                           {1, 2, 3, 4, 11, 12, 0, 0},
                                           {1, 0, 2, 2, 3, 4, 5, 6},
                                           {4, 0, 3, 3, 0, 0, 0, 0}};

const CEightElementState kEightElementStates[] = {
    {"program chunk", "EightElementProgram.chunk", false, -1, kFirstTables},
    {"bank chunk, its program", "EightElementBank.chunk", true, -1, kFirstTables},
    {"bank chunk, another program", "EightElementBank.chunk", true, 5, kSecondTables},
};

const char* const kTableNames[] = {"io-params.in-routing", "io-params.out-routing", "io-params.grouping",
                                   "io-params.ms-pairs"};

const std::vector<double>& tableOf(const CEightElementState& state, int32_t which)
{
    const CEightElementTables& t = state.tables;
    const std::vector<double>* tables[] = {&t.in, &t.out, &t.grouping, &t.pairs};
    return *tables[which];
}

std::vector<uint8_t> fixtureChunk(const char* name)
{
    std::ifstream file(std::string(ZYN_WRAPPER_DATA_DIR "/") + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The host's calls: the chunk, then the program it picks.
bool restore(CTestWrapper& wrapper, const CEightElementState& state, std::vector<uint8_t>& chunk)
{
    if (wrapper.dispatcher(effSetChunk, state.bank ? 0 : 1, intptr_t(chunk.size()), chunk.data(), 0.0f) != 1)
        return false;
    if (state.program >= 0)
        wrapper.dispatcher(effSetProgram, 0, state.program, nullptr, 0.0f);
    return true;
}

// The chunk the host gets now.
std::vector<uint8_t> hostChunk(CTestWrapper& wrapper, bool bank)
{
    void* data = nullptr;
    const intptr_t size = wrapper.dispatcher(effGetChunk, bank ? 0 : 1, 0, &data, 0.0f);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// Group 0 of a table as a program chunk holds it.
std::vector<double> chunkTable(const std::vector<uint8_t>& chunk, const char* key)
{
    constexpr int32_t kHead = 16;
    if (chunk.size() <= size_t(kHead))
        return {};
    CMemoryReader reader(chunk.data() + kHead, int32_t(chunk.size()) - kHead);
    CMemoryBlock payload;
    EXPECT_EQ(reader.readCompressedData(payload, CAudioPreset::kRecordTag), nullptr);
    CMemoryReader in(payload.data(), payload.size());
    CAudioPreset preset;
    EXPECT_EQ(preset.read(in), nullptr);
    const CMemoryBlock* item = preset.findItem(CString(key));
    if (!item)
        return {};
    CMemoryReader state(item->data(), item->size());
    CString name;
    CAudioParamLayout layout;
    layout.elementSize = 1;
    CAudioParamStorage storage;
    storage.reset(layout);
    EXPECT_EQ(state.readString(name), nullptr);
    EXPECT_EQ(storage.load(state), nullptr);
    return storage.groupCount() > 0
               ? std::vector<double>(storage.values(0), storage.values(0) + storage.elementCount(0))
               : std::vector<double>();
}

// Chunks a host stored while the routing and mid/side tables held 8
// elements load as they were stored: the tables keep their 8 elements, and
// the chunks the host gets back hold them again, a chunk not changed since
// byte for byte. They sound, sample for sample at all 16 outputs, as an
// instance routed explicitly to what they mean: inputs 9 to 16 and channels
// past the stored elements not routed and unpaired, outputs 9 to 16 silent.
TEST(WrapperRoutingTest, StatesStoredWithEightElementsLoadAsStoredAndSoundAsTheyMean)
{
    for (const CEightElementState& state : kEightElementStates) {
        SCOPED_TRACE(state.what);
        std::vector<uint8_t> chunk = fixtureChunk(state.chunk);
        CRoutingInstance loaded;
        ASSERT_TRUE(loaded.open());
        ASSERT_TRUE(restore(*loaded.wrapper, state, chunk));
        for (int32_t t = 0; t < 4; ++t)
            EXPECT_EQ(loaded.table(kTableNames[t]), tableOf(state, t)) << kTableNames[t];
        const std::vector<uint8_t> program = hostChunk(*loaded.wrapper, false);
        for (int32_t t = 0; t < 4; ++t)
            EXPECT_EQ(chunkTable(program, kTableNames[t]), tableOf(state, t)) << "stored back: " << kTableNames[t];
        if (state.program < 0) {
            EXPECT_TRUE(hostChunk(*loaded.wrapper, state.bank) == chunk) << "stored back byte for byte";
        }

        CRoutingInstance meant;
        ASSERT_TRUE(meant.open());
        ASSERT_TRUE(restore(*meant.wrapper, state, chunk));
        for (int32_t t = 0; t < 4; ++t) {
            std::vector<double> whole = tableOf(state, t);
            whole.resize(16, 0.0);
            meant.write(kTableNames[t], 0, whole);
        }

        const std::vector<std::vector<double>> heard = loaded.play(8);
        const std::vector<std::vector<double>> expected = meant.play(8);
        ASSERT_EQ(heard.size(), 16u);
        ASSERT_EQ(expected.size(), 16u);
        for (size_t c = 0; c < heard.size(); ++c) {
            SCOPED_TRACE("output " + std::to_string(c + 1));
            ASSERT_EQ(heard[c].size(), expected[c].size());
            EXPECT_EQ(std::memcmp(heard[c].data(), expected[c].data(), heard[c].size() * sizeof(double)), 0);
            const double peak = std::accumulate(heard[c].begin(), heard[c].end(), 0.0,
                                                [](double m, double v) { return std::max(m, std::fabs(v)); });
            // An output plays when its stored element names a channel that
            // an input feeds; the rest are silent.
            const std::vector<double>& in = state.tables.in;
            const std::vector<double>& out = state.tables.out;
            const double channel = c < out.size() ? out[c] : 0.0;
            const bool fed = channel > 0 && std::find(in.begin(), in.end(), channel) != in.end();
            EXPECT_EQ(peak > 1e-3, fed);
        }
    }
}

} // namespace
} // namespace zyn::test
