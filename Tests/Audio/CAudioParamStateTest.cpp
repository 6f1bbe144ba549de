/*
 * Takes parameters through reset, save and load, and checks their values, the saved bytes and what
 * an attached listener hears. A test brings a parameter into a known state, attaches the listener
 * after that so that the setup is not counted, runs the operation and compares. Direct reads of a
 * parameter's storages take its lock first. The last two tests cover the length of trace lines and
 * the controller table, which is filled from stored local data when it is created.
 */
#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Tests/Audio/CAudioParamTestSupport.h"
#include "Tests/Audio/CAudioRegistryTestSupport.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using CAudioParamStateTest = CRegistryFixture;

TEST_F(CAudioParamStateTest, ResetsToDefaultsByGroupAndElement)
{
    // The defaults of this parameter are two groups of one element with value 1, so writing group
    // 2 creates one that the defaults do not have.
    CAudioParam* g = param("modOutGain.gain");
    set(g, 2, {2});
    // Minus one stands for all groups and for all elements.
    g->resetToDefault(-1, -1, nullptr, CAudioParamChangeContext(), false);
    EXPECT_EQ(values(g, 0), std::vector<double>{1});
    EXPECT_EQ(values(g, 1), std::vector<double>{1});
    EXPECT_EQ(values(g, 2), std::vector<double>{}) << "beyond the defaults: emptied";

    CAudioParam* bands = param("modBrisalBSQ.gains");
    set(bands, 0, {2, 2}, nullptr);
    // Truncation leaves group 0 with exactly two elements, so the reset below has a gap to fill.
    CAudioParamChange cut;
    cut.group = 0;
    cut.elementCount = 2;
    cut.truncate = true;
    // The layout has to match the parameter's own, because a storage ignores a change made for
    // another layout.
    cut.layout = bands->info().layout();
    const double two[] = {2, 2};
    cut.values = two;
    bands->setValues(cut, nullptr, CAudioParamChangeContext());
    CRecordingListener heard;
    heard.attach(collector, bands);
    // Element 5 lies beyond the end at 2, so the missing elements 2 to 4 are created first: three
    // changes for the gap and one for the element itself.
    bands->resetToDefault(0, 5, nullptr, CAudioParamChangeContext(), false);
    ASSERT_EQ(heard.seen.size(), 4u) << "elements 2, 3 and 4 one at a time, then 5";
    EXPECT_EQ(values(bands, 0), (std::vector<double>{2, 2, 1, 1, 1, 1}));
    bands->resetToDefault(7, -1, nullptr, CAudioParamChangeContext(), false);
    EXPECT_EQ(heard.seen.size(), 4u) << "a group beyond the current ones";
}

TEST_F(CAudioParamStateTest, StateBlocksCarryTheNameAfterThePrefix)
{
    CAudioParam* g = param("modOutGain.gain");
    // The prefix is a number of characters to drop from the full name, which has 29: 6 removes
    // 'audio.', 29 removes everything. A negative prefix counts as 0 and one past the end gives an
    // empty name instead of reading beyond it.
    for (const auto& [prefix, name] : std::vector<std::pair<int32_t, std::string>>{
             {0, "audio.modMain.modOutGain.gain"},
             {-3, "audio.modMain.modOutGain.gain"},
             {6, "modMain.modOutGain.gain"},
             {29, ""},
             {40, ""}}) {
        CMemoryBlock b;
        g->saveState(b, nullptr, -1, prefix);
        // The name is the first field of a state, so the rest of the block need not be read.
        CMemoryReader in(b.data(), b.size());
        CString read;
        ASSERT_EQ(in.readString(read), nullptr);
        EXPECT_EQ(narrowText(read), name) << prefix;
    }
}

// A state is written straight into the caller's block, which may hold an
// earlier state, shorter or longer, or be fresh: the bytes are the same, and
// they load back to the values, also for a state of many kilobytes.
TEST_F(CAudioParamStateTest, StatesAreTheSameInWhateverBlockTheyAreSaved)
{
    CAudioParam* bands = param("modBrisalBSQ.gains");
    // Numbers the elements through all groups, so that groups differ and a mixed-up offset shows.
    // With 700 elements, group 1 starts at 0.5 + 0.7 = 1.2; after 1000 elements the values repeat,
    // which keeps them between 0.5 and 1.499.
    auto fill = [&](int32_t groups, int32_t elements) {
        for (int32_t g = 0; g < groups; ++g) {
            std::vector<double> v(static_cast<size_t>(elements), 0.0);
            for (int32_t i = 0; i < elements; ++i)
                v[static_cast<size_t>(i)] = 0.5 + 0.001 * ((g * elements + i) % 1000);
            set(bands, g, v);
        }
    };
    // Copies as many bytes as the block reports, so a tail left over from an earlier state would
    // show up as a difference.
    auto saved = [&](CMemoryBlock& into) {
        bands->saveState(into, nullptr, -1, 0);
        return std::vector<uint8_t>(into.data(), into.data() + into.size());
    };
    fill(4, 700);
    // Holds 2800 filled values, 22400 bytes of them: far more than the 1 x 1 round needs and less
    // than the 5400 values of the 6 x 900 round, so a reused block must both shrink and grow.
    CMemoryBlock longer;
    saved(longer);
    for (const auto& [groups, elements] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {4, 700}, {6, 900}}) {
        SCOPED_TRACE(std::to_string(groups) + " x " + std::to_string(elements));
        // Starts from the defaults, so that values of the previous round do not end up in this
        // one.
        bands->resetToDefault(-1, -1, nullptr, CAudioParamChangeContext(), true);
        fill(groups, elements);
        std::vector<std::vector<double>> live;
        for (int32_t g = 0; g < groups; ++g)
            live.push_back(values(bands, g));
        CMemoryBlock fresh;
        const std::vector<uint8_t> bytes = saved(fresh);
        CMemoryBlock shorter = realState({{1}});
        EXPECT_EQ(saved(shorter), bytes);
        // Saving overwrites the copy; the long state itself serves the later rounds again.
        CMemoryBlock reused = longer;
        EXPECT_EQ(saved(reused), bytes);

        // Without this reset the values would match even if the load did nothing.
        bands->resetToDefault(-1, -1, nullptr, CAudioParamChangeContext(), true);
        ASSERT_EQ(takeMessage(bands->loadState(fresh, nullptr, false, CAudioParamChangeContext(), -1, -1, false)), "");
        for (int32_t g = 0; g < groups; ++g)
            EXPECT_EQ(values(bands, g), live[size_t(g)]) << g;
    }
}

// A block that breaks off leaves current and default values as they were,
// and nobody hears of a change.
TEST_F(CAudioParamStateTest, BrokenBlocksChangeNothing)
{
    CAudioParam* g = param("modOutGain.gain");
    set(g, 1, {2});
    CRecordingListener heard;
    heard.attach(collector, g);
    CMemoryBlock cut = realState({{3}, {3}, {3}});
    // Twelve bytes are as much as a group's four-byte count and one eight-byte value take. The
    // earlier part of the block still reads well, so a loader that applied groups while reading
    // would be caught here.
    cut.set(cut.data(), cut.size() - 12);
    for (bool intoDefaults : {false, true}) {
        EXPECT_NE(takeMessage(g->loadState(cut, nullptr, intoDefaults, CAudioParamChangeContext(), -1, -1, false)),
                  "");
        EXPECT_EQ(values(g, 0), std::vector<double>{1});
        EXPECT_EQ(values(g, 1), std::vector<double>{2});
        // Covers the direct reads of the defaults and is released at the end of the pass, before
        // the next load.
        CCriticalSectionLock hold(g->lock());
        EXPECT_EQ(g->defaults().groupCount(), 2);
        EXPECT_EQ(g->defaults().values(0)[0], 1.0);
    }
    EXPECT_TRUE(heard.seen.empty());

    // A whole state with fewer groups announces the vanished ones as empty.
    ASSERT_EQ(takeMessage(g->loadState(realState({{3}}), nullptr, false, CAudioParamChangeContext(), -1, -1, false)),
              "");
    // One change for group 0 with the new value and one for group 1, which held 2 until now.
    ASSERT_EQ(heard.seen.size(), 2u);
    EXPECT_EQ(heard.seen[1].group, 1);
    EXPECT_TRUE(heard.seen[1].values.empty());
    EXPECT_EQ(values(g, 0), std::vector<double>{3});
}

// A stored group shorter than the defaults (a state saved while the
// definition gave fewer elements) loads as stored wherever a state loads:
// the live values and what listeners hear, one group of the values, the
// defaults. The elements it lacks read the defaults' elements, and saved
// again it is the state that was loaded, byte for byte.
TEST_F(CAudioParamStateTest, ShortStoredGroupsLoadAsStored)
{
    // Selects the arguments of loadState: the live values with group -1, the live values with
    // group 0 alone, or the defaults.
    enum class Into { kValues, kGroup, kDefaults };
    struct Case
    {
        const char* what;
        std::vector<double> stored;
        Into into;
        // Elements 0 to 3 as a reader takes them.
        std::vector<double> read;
    };
    // The definition's elements are 1, 2, 3, 4, so a stored {5, 6} reads as 5, 6, 3, 4. The cases
    // share one fixture in this order: 'one element' runs after {5, 6} went into the defaults and
    // must still read 2 at element 1. The fifth value of 'longer' is stored but not among the
    // elements read.
    const Case cases[] = {
        {"short", {5, 6}, Into::kValues, {5, 6, 3, 4}},
        {"short, one group", {5, 6}, Into::kGroup, {5, 6, 3, 4}},
        {"short, defaults", {5, 6}, Into::kDefaults, {5, 6, 3, 4}},
        {"one element", {7}, Into::kValues, {7, 2, 3, 4}},
        {"empty", {}, Into::kValues, {1, 2, 3, 4}},
        {"full", {4, 3, 2, 1}, Into::kValues, {4, 3, 2, 1}},
        {"longer", {4, 3, 2, 1, 9}, Into::kValues, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioParam* p = param("io-params.channel-table");
        CRecordingListener heard;
        heard.attach(collector, p);
        std::string name;
        {
            CCriticalSectionLock hold(p->lock());
            name = narrowText(p->info().paramName());
        }
        // The state carries the parameter's own name, since the saved block is compared with it
        // byte for byte, name included.
        const CMemoryBlock state = realState({c.stored}, name.c_str());
        const bool defaults = c.into == Into::kDefaults;
        const int32_t group = c.into == Into::kGroup ? 0 : -1;
        ASSERT_EQ(takeMessage(p->loadState(state, nullptr, defaults, CAudioParamChangeContext(), group, -1, true)), "");
        // Held to the end of the pass, as s refers to the parameter's own storage; saveState below
        // runs under it too.
        CCriticalSectionLock hold(p->lock());
        const CAudioParamStorage& s = defaults ? p->defaults() : p->values();
        ASSERT_GE(s.groupCount(), 1);
        EXPECT_EQ(std::vector<double>(s.values(0), s.values(0) + s.elementCount(0)), c.stored);
        for (int32_t e = 0; e < 4; ++e) {
            // Unlike values(0), readElement may be asked for an element past the stored count and
            // then gives the fallback instead of null.
            const double* read = s.readElement(0, e);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(*read, c.read[size_t(e)]) << "element " << e;
        }
        // What follows concerns the live values, which a load into the defaults does not target.
        if (defaults)
            continue;
        ASSERT_FALSE(heard.seen.empty());
        EXPECT_EQ(heard.seen.back().values, c.stored) << "as the audio side and the editor hear it";
        CMemoryBlock saved;
        p->saveState(saved, nullptr, -1, 0);
        EXPECT_EQ(std::vector<uint8_t>(saved.data(), saved.data() + saved.size()),
                  std::vector<uint8_t>(state.data(), state.data() + state.size()));
    }
}

TEST_F(CAudioParamStateTest, TraceLinesAreBoundedWhateverTheNameLength)
{
    const std::string longName = "plugin.modMain." + std::string(5000, 'n');
    CAudioParam* p = collector->getParam(longName.c_str());
    auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject("audio.modMain.modOutGain.gain"));
    ASSERT_NE(def, nullptr);
    // Lends the long-named parameter an info with one element, so that asking for element 3 below
    // is out of range and produces a trace line.
    p->setInfo(def->info(), nullptr, CAudioParamChangeContext());
    CTraceCapture trace;
    p->resetToInfoDefaults(CAudioParamChange::kAllGroups, 3, false, nullptr, CAudioParamChangeContext());
    ASSERT_EQ(trace.lines.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for the prefix.
    EXPECT_EQ(trace.lines[0].rfind("Unexpected Element 3 (expected 1), param 'plugin.modMain.nnn", 0), 0u);
    EXPECT_LT(trace.lines[0].size(), 1100u);
}

TEST_F(CAudioParamStateTest, ControllerTableTakesKnownParametersOnly)
{
    // Called for its effect, the result being dropped: the parameter has to be there when the
    // table looks up its path.
    param("modOutGain.gain");
    CMemoryWriteBuffer out;
    // The item is a count followed by pairs of controller number and path. It announces four but
    // three follow, so the table must keep what it read before the data ran out.
    ASSERT_EQ(out.writeInt(4u), nullptr);
    for (const auto& [cc, path] : std::vector<std::pair<uint32_t, const char*>>{
             {7, "plugin.modMain.modOutGain.gain"}, {200, "plugin.modMain.modOutGain.gain"}, {8, "plugin.nothing"}}) {
        ASSERT_EQ(out.writeInt(cc), nullptr);
        ASSERT_EQ(out.writeString(path), nullptr);
    }
    CMemoryBlock item;
    out.getData(item, true);
    // Has to come before the table is created, because the table takes its entries from this item
    // at that moment.
    ASSERT_EQ(takeMessage(CLocalData::instance().write("ccmap", item, nullptr, CApplicationData::kTypeData)), "");
    CTraceCapture trace;
    CAudioCCTable* table = nullptr;
    ASSERT_EQ(takeMessage(plugin->createChild(table, "audio:cctable", "cctable", false, nullptr, nullptr)), "");
    EXPECT_EQ(table->entry(7), collector->findParam("plugin.modMain.modOutGain.gain"));
    EXPECT_EQ(table->entry(8), nullptr);
    // The path is a known one, but 200 is outside the MIDI controller numbers 0 to 127.
    EXPECT_EQ(table->entry(200), nullptr);
    // Looking up an unknown path must not create a parameter for it.
    EXPECT_EQ(collector->findParam("plugin.nothing"), nullptr);
    EXPECT_FALSE(trace.lines.empty()) << "four announced, three present";
    // A later write leaves the table alone.
    ASSERT_EQ(takeMessage(CLocalData::instance().write("ccmap", CMemoryBlock(), nullptr, CApplicationData::kTypeData)),
              "");
    EXPECT_NE(table->entry(7), nullptr);
}

} // namespace
} // namespace zyn
