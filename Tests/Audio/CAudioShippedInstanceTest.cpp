// The instance objects of the shipped "plugin" template, built from the real
// shared definitions with the embedded factory bank: the collectors, the
// host's parameter list, the controller table and the three registries.

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CMemoryReader.h"

#include "Tests/Audio/Processes/CModuleTestSupport.h"
#include "Tests/Support/Instance/CAudioInstanceHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;

std::string plainText(const CString& text)
{
    CString copy = text;
    copy.narrow();
    return copy.chars();
}

class ShippedInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTraceCapture trace;
        ASSERT_TRUE(harness.build(44100.0)) << harness.error();
        // As the wrapper does once the instance stands: the registries get
        // their members and the master applies its first program.
        harness.collector()->assignParamsToRegistries();
        EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
        plugin = harness.collector()->getParent();
        ASSERT_NE(plugin, nullptr);
    }

    template <typename T>
    T* object(const char* name) const
    {
        return dynamic_cast<T*>(plugin->findChild(CString(name)));
    }
    CAudioParam* param(const char* name) const { return harness.collector()->getParam(CString(name)); }

    // The band gains of one group in dB.
    std::vector<double> bandGains(int32_t group) const
    {
        const CAudioParam* gains = param("plugin.modMain.modBrisalBSQ.gains");
        std::vector<double> db;
        if (group >= gains->values().groupCount())
            return db;
        for (int32_t band = 0; band < gains->values().elementCount(group); ++band)
            db.push_back(std::log(gains->values().values(group)[band]) * CAudioParamConverterGain::kDecibelsPerNeper);
        return db;
    }

    std::vector<double> elements(const char* name, int32_t group = 0) const
    {
        const CAudioParamStorage& values = param(name)->values();
        if (group >= values.groupCount())
            return {};
        return std::vector<double>(values.values(group), values.values(group) + values.elementCount(group));
    }

    // What every reader takes for the 16 channels: the stored elements, and
    // past them what the definition gives.
    std::vector<double> channelReads(const char* name) const
    {
        const CAudioParamStorage& values = param(name)->values();
        std::vector<double> reads;
        for (int32_t e = 0; e < 16; ++e) {
            const double* value = values.readElement(0, e);
            reads.push_back(value ? *value : -1.0);
        }
        return reads;
    }

    CAudioInstanceHarness harness;
    CObject* plugin = nullptr;
};

// The template's objects stand in the order each one's building needs, with
// the classes the wrapper resolves them by.
TEST_F(ShippedInstance, TemplateBuildsTheInstanceObjectsInOrder)
{
    const std::vector<std::string> expected = {"orvik-context",     "audio-env",      "param-collector",
                                               "viz-collector",     "ext-param-list", "cctable",
                                               "param-registry-io", "param-registry", "param-registry-uistyle"};
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin->getChildCount(); ++i) {
        const std::string name = plainText(plugin->getChild(i)->getAttrString("name"));
        // The parameter interface's objects join between them.
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            names.push_back(name);
    }
    EXPECT_EQ(names, expected);

    const auto* viz = object<CAudioVizCollector>("viz-collector");
    ASSERT_NE(viz, nullptr);
    EXPECT_EQ(viz->slotManager(), nullptr) << "the shipped definitions export no slots";
    EXPECT_NE(CObject::sharedObject()->findObject("audio.param-enable-viz"), nullptr);
    ASSERT_NE(object<CAudioExtParamList>("ext-param-list"), nullptr);
    auto* cctable = object<CAudioCCTable>("cctable");
    ASSERT_NE(cctable, nullptr);
    EXPECT_EQ(cctable->entry(7), nullptr);
}

TEST_F(ShippedInstance, RegistriesTakeTheirKindsIdsAndHierarchies)
{
    struct Case
    {
        const char* object;
        const char* id;
        const char* hierarchy;
        bool master;
        bool enumerated;
        const char* presetNameParam; // empty: none
        const char* naming;
        const char* memberKey;
    };
    const Case cases[] = {
        {"param-registry-io", "ZYIO", "plugin.modMain.io-params.", false, false, "", "Routing preset", "in-routing"},
        {"param-registry", "168a", "plugin.modMain.", true, false, "plugin.modMain.preset-name", "Master preset",
         "io-params.in-routing"},
        {"param-registry-uistyle", "ZYUS", "plugin.modMain.uistyle-params.", false, true,
         "plugin.modMain.uistyle-params.mode-name", "UI style preset", "mode-name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        auto* registry = object<CAudioParamRegistry>(c.object);
        ASSERT_NE(registry, nullptr);
        EXPECT_EQ(plainText(registry->id()), c.id);
        EXPECT_EQ(plainText(registry->hierarchyPrefix()), c.hierarchy);
        EXPECT_EQ(registry->isMaster(), c.master);
        EXPECT_EQ(registry->isEnumerated(), c.enumerated);
        EXPECT_FALSE(registry->isElementEnum());
        EXPECT_EQ(plainText(registry->presetNaming()), c.naming);
        EXPECT_EQ(registry->collector(), harness.collector());
        EXPECT_EQ(registry->groupNamesParam(), param("plugin.modMain.io-params.group-names"));
        EXPECT_EQ(registry->presetNameParam(), *c.presetNameParam ? param(c.presetNameParam) : nullptr);
        EXPECT_EQ(registry->enumeratedList(), nullptr) << "no registry names a store item";
        EXPECT_NE(registry->findMember(CString(c.memberKey)), nullptr);
    }
    // The interface base comes with the parameter interface; until then
    // nobody records undo steps.
    if (!plugin->findChild(CString("interface-base"))) {
        EXPECT_EQ(object<CAudioParamRegistry>("param-registry")->undo(), nullptr);
    }
    // The UI style parameters belong to their enumerated registry alone.
    EXPECT_EQ(object<CAudioParamRegistry>("param-registry")->findMember(CString("uistyle-params.mode-name")), nullptr);
}

// The 35 host parameters: bypass, then the 16 band gains and the output gain
// of groups 1 and 2, with their names, labels, texts and ranges.
TEST_F(ShippedInstance, HostParametersHaveTheirNamesTextsAndLimits)
{
    auto* list = object<CAudioExtParamList>("ext-param-list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 35);
    for (int32_t index = 0; index < list->count(); ++index) {
        SCOPED_TRACE(index);
        CAudioExtParam* entry = list->entry(index);
        ASSERT_NE(entry, nullptr);
        std::string name = "Bypass";
        std::string paramName = "plugin.modMain.bypass-enable";
        int32_t group = 0;
        int32_t element = 0;
        if (index > 0) {
            group = (index - 1) / 17;
            const int32_t within = (index - 1) % 17;
            const bool outGain = within == 16;
            name = std::to_string(group + 1) + (outGain ? "OGain" : "EQ" + std::to_string(within));
            paramName = outGain ? "plugin.modMain.modOutGain.gain" : "plugin.modMain.modBrisalBSQ.gains";
            element = outGain ? 0 : within;
        }
        EXPECT_EQ(plainText(entry->extName()), name);
        EXPECT_EQ(entry->param(), param(paramName.c_str()));
        EXPECT_EQ(entry->group(), group);
        EXPECT_EQ(entry->elementIndex(), element);
        if (index == 0) {
            EXPECT_EQ(plainText(entry->getLabel()), "");
            EXPECT_EQ(plainText(entry->getDisplayText()), "Off");
            EXPECT_EQ(plainText(entry->normalizedToText(0.0)), "Off");
            EXPECT_EQ(plainText(entry->normalizedToText(1.0)), "On");
            EXPECT_DOUBLE_EQ(entry->lastNormalized(), 0.0);
        } else {
            EXPECT_EQ(plainText(entry->getLabel()), "dB");
            EXPECT_EQ(plainText(entry->getDisplayText()), "0.0");
            EXPECT_EQ(plainText(entry->normalizedToText(0.0)), "-12.0");
            EXPECT_EQ(plainText(entry->normalizedToText(1.0)), "12.0");
            EXPECT_DOUBLE_EQ(entry->lastNormalized(), 0.5);
            EXPECT_NEAR(entry->textToNormalized(CString("6")), 0.75, 1e-12);
        }
    }
}

// A host edit lands on its own group and element only.
TEST_F(ShippedInstance, HostEditReachesItsGroupAndBand)
{
    auto* list = object<CAudioExtParamList>("ext-param-list");
    ASSERT_NE(list, nullptr);
    list->entry(18 + 3)->setNormalized(1.0); // "2EQ3"
    EXPECT_NEAR(bandGains(1).at(3), 12.0, 1e-9);
    EXPECT_NEAR(bandGains(0).at(3), 0.0, 1e-9);
    EXPECT_EQ(plainText(list->entry(18 + 3)->getDisplayText()), "12.0");
    EXPECT_DOUBLE_EQ(list->entry(1 + 3)->lastNormalized(), 0.5);
}

const char* const kFactoryNames[] = {"168a:Default",           "168a:Brighter and Bassy", "168a:Presence",
                                     "168a:Side Bass Removal", "168a:Mids Boost",         "168a:Lo-Fi",
                                     "168a:Ultra Bass Boost"};

// The embedded bank, read by the master registry: seven presets in order,
// each with the eleven storable items of the definitions, in key order, each
// a state block naming its definition.
TEST_F(ShippedInstance, FactoryBankHoldsTheSevenPresetsInOrder)
{
    auto* master = object<CAudioParamRegistry>("param-registry");
    ASSERT_NE(master, nullptr);
    const CAudioPresetBank* factory = master->factoryBank();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(plainText(factory->name()), "Factory ROM");
    ASSERT_EQ(factory->count(), 7);
    const std::vector<std::string> keys =
        {"io-params.group-names", "io-params.grouping",    "io-params.in-channel-names",  "io-params.in-routing",
         "io-params.ms-pairs",    "io-params.out-routing", "io-params.show-all-channels", "modBrisalBSQ.gains",
         "modOutGain.gain",       "modOutGain.mute",       "modOutGain.phaseinvert"};
    for (int32_t i = 0; i < factory->count(); ++i) {
        SCOPED_TRACE(kFactoryNames[i]);
        const CAudioPreset* preset = factory->preset(i);
        EXPECT_EQ(plainText(preset->name()), kFactoryNames[i]);
        std::vector<std::string> found;
        for (auto* node = preset->items().begin(); node; node = preset->items().next(node)) {
            const std::string key = plainText(node->key);
            found.push_back(key);
            CMemoryReader in(node->value.data(), node->value.size());
            CString stateName;
            ASSERT_EQ(in.readString(stateName), nullptr);
            EXPECT_EQ(plainText(stateName), "audio.modMain." + key);
        }
        EXPECT_EQ(found, keys);
        EXPECT_EQ(plainText(master->sessionBank()->preset(i)->name()), kFactoryNames[i]);
    }
    EXPECT_EQ(master->getProgramCount(), 7);
}

// Each preset, activated as the host's program would be, gives the band
// gains its name promises. Regions: lows (20-80 Hz), mids (500-1262 Hz),
// upper mids (2-5 kHz), highs (8-20 kHz); each a mean in dB with its range.
TEST_F(ShippedInstance, EachFactoryPresetShapesTheBandsItsNameSays)
{
    struct Range
    {
        double low, high;
    };
    struct Case
    {
        int32_t preset;
        int32_t group;
        Range lows, mids, upper, highs;
        double outGainDb;
    };
    const Range flat{-0.01, 0.01};
    const Case cases[] = {
        {0, 0, flat, flat, flat, flat, 0.0},
        {1, 0, {4, 12}, flat, {0, 3}, {4, 12}, 0.0},
        {2, 0, flat, {0, 2}, {3, 12}, {0, 2}, 0.0},
        {3, 0, flat, flat, flat, flat, 0.0},
        {3, 1, {-12, -8}, flat, flat, flat, 0.0},
        {4, 0, flat, {3, 12}, {0, 2}, flat, 0.0},
        {5, 0, {-12, -8}, {0, 3}, {-4, 0}, {-12, -8}, 0.0},
        {6, 0, {9, 12}, flat, flat, flat, -6.0},
    };
    auto* master = object<CAudioParamRegistry>("param-registry");
    ASSERT_NE(master, nullptr);
    const auto mean = [](const std::vector<double>& db, int32_t from, int32_t to) {
        double sum = 0.0;
        for (int32_t band = from; band <= to; ++band)
            sum += db.at(size_t(band));
        return sum / (to - from + 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kFactoryNames[c.preset]) + ", group " + std::to_string(c.group));
        ASSERT_EQ(master->activateFactoryPreset(c.preset), nullptr);
        EXPECT_EQ(plainText(master->getCurrentProgramName()), kFactoryNames[c.preset]);
        const std::vector<double> db = bandGains(c.group);
        ASSERT_EQ(db.size(), 16u);
        const std::pair<Range, double> regions[] = {{c.lows, mean(db, 0, 3)},
                                                    {c.mids, mean(db, 7, 9)},
                                                    {c.upper, mean(db, 10, 12)},
                                                    {c.highs, mean(db, 13, 15)}};
        for (const auto& [range, value] : regions) {
            EXPECT_GE(value, range.low);
            EXPECT_LE(value, range.high);
        }
        const std::vector<double> out = elements("plugin.modMain.modOutGain.gain", c.group);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(std::log(out[0]) * CAudioParamConverterGain::kDecibelsPerNeper, c.outGainDb, 1e-9);
        // Every other channel group of the same curve but the M/S preset's.
        if (c.preset != 3) {
            EXPECT_EQ(bandGains(7), db);
        }
    }
}

// Each preset heard: a mix of tones (65 Hz, 301 Hz, 1 kHz, 3 kHz, 12 kHz on
// whole bins of a 4096-point window) rendered through the instance after the
// preset's activation, with the level differences between tones its name
// promises. The M/S preset is heard with the tones on the mid (both
// channels alike) and on the side (channels opposite).
TEST_F(ShippedInstance, EachFactoryPresetSoundsLikeItsName)
{
    constexpr int32_t kWindow = 4096;
    constexpr int64_t kFrames = 12288; // past the latency and the fade
    constexpr double kTwoPi = 6.283185307179586;
    const int32_t bins[] = {6, 28, 93, 279, 1115};
    enum { k65, k301, k1k, k3k, k12k };
    struct Louder
    {
        int32_t tone, than;
        double byDb; // at least
    };
    struct Case
    {
        int32_t preset;
        double sideSign; // the second channel's tone: +1 mid, -1 side
        std::vector<Louder> louder;
    };
    const Case cases[] = {
        {1, 1.0, {{k65, k1k, 3.0}, {k12k, k1k, 3.0}}},
        {2, 1.0, {{k3k, k301, 3.0}, {k3k, k65, 3.0}}},
        {3, -1.0, {{k1k, k65, 4.0}}},
        {4, 1.0, {{k1k, k65, 3.0}, {k1k, k12k, 3.0}}},
        {5, 1.0, {{k1k, k65, 6.0}, {k1k, k12k, 6.0}}},
        {6, 1.0, {{k65, k1k, 6.0}, {k65, k3k, 6.0}}},
    };
    auto* master = object<CAudioParamRegistry>("param-registry");
    ASSERT_NE(master, nullptr);
    int64_t fed = 0;
    // Gains in dB of channel 1 at the tones, over the last window.
    const auto render = [&](double sideSign) {
        const auto tone = [&](int64_t f) {
            double v = 0.0;
            for (int32_t bin : bins)
                v += 0.05 * std::cos(kTwoPi * bin * double(f) / kWindow + bin);
            return v;
        };
        std::vector<double> in[2], out[2], heard, played;
        for (int64_t at = 0; at < kFrames; at += CAudioInstanceHarness::kPiece) {
            for (int32_t c = 0; c < 2; ++c) {
                in[c].resize(CAudioInstanceHarness::kPiece);
                out[c].resize(CAudioInstanceHarness::kPiece);
            }
            for (int32_t i = 0; i < CAudioInstanceHarness::kPiece; ++i) {
                in[0][size_t(i)] = tone(fed + i);
                in[1][size_t(i)] = sideSign * tone(fed + i);
            }
            const double* ins[] = {in[0].data(), in[1].data()};
            double* outs[] = {out[0].data(), out[1].data()};
            harness.process(ins, outs, CAudioInstanceHarness::kPiece);
            if (at >= kFrames - kWindow) {
                heard.insert(heard.end(), out[0].begin(), out[0].end());
                played.insert(played.end(), in[0].begin(), in[0].end());
            }
            fed += CAudioInstanceHarness::kPiece;
        }
        std::vector<double> db;
        for (int32_t bin : bins) {
            std::complex<double> x = 0.0, y = 0.0;
            for (int32_t i = 0; i < kWindow; ++i) {
                const std::complex<double> w = std::polar(1.0, -kTwoPi * bin * double(i) / kWindow);
                x += played[size_t(i)] * w;
                y += heard[size_t(i)] * w;
            }
            db.push_back(20.0 * std::log10(std::abs(y) / std::abs(x)));
        }
        return db;
    };

    ASSERT_EQ(master->activateFactoryPreset(0), nullptr);
    for (const double db : render(1.0))
        EXPECT_NEAR(db, 0.0, 0.01) << "Default is flat";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kFactoryNames[c.preset]) + (c.sideSign < 0 ? " (side)" : ""));
        ASSERT_EQ(master->activateFactoryPreset(c.preset), nullptr);
        const std::vector<double> db = render(c.sideSign);
        for (const Louder& l : c.louder)
            EXPECT_GE(db[size_t(l.tone)] - db[size_t(l.than)], l.byDb) << "tone " << l.tone << " over " << l.than;
    }
    // The M/S preset leaves the mid's lows alone.
    ASSERT_EQ(master->activateFactoryPreset(3), nullptr);
    const std::vector<double> mid = render(1.0);
    EXPECT_NEAR(mid[k65], 0.0, 0.5);
    EXPECT_NEAR(mid[k1k], 0.0, 0.5);
}

// The M/S preset pairs host channels 1 and 2 as mid and side, puts them in
// groups of their own and names those groups; the others keep the plug-in's
// default routing.
TEST_F(ShippedInstance, SideBassRemovalPairsMidAndSideInTheirOwnGroups)
{
    auto* master = object<CAudioParamRegistry>("param-registry");
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->activateFactoryPreset(3), nullptr);
    const std::vector<double> pairs = elements("plugin.modMain.io-params.ms-pairs");
    ASSERT_GE(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], 1.0);
    EXPECT_EQ(pairs[1], 1.0);
    const std::vector<double> grouping = elements("plugin.modMain.io-params.grouping");
    ASSERT_GE(grouping.size(), 2u);
    EXPECT_EQ(grouping[0], 0.0) << "mid";
    EXPECT_EQ(grouping[1], 1.0) << "side: the group whose lows are cut";
    const CAudioParam* names = param("plugin.modMain.io-params.group-names");
    ASSERT_GE(names->values().elementCount(0), 2);
    EXPECT_EQ(plainText(names->values().data().getString(CAudioParamData::idOf(names->values().values(0)[0]))), "Mid");
    EXPECT_EQ(plainText(names->values().data().getString(CAudioParamData::idOf(names->values().values(0)[1]))), "Side");

    ASSERT_EQ(master->activateFactoryPreset(1), nullptr);
    EXPECT_EQ(elements("plugin.modMain.io-params.ms-pairs"), std::vector<double>(16, 0.0));
    EXPECT_EQ(elements("plugin.modMain.io-params.in-routing"),
              (std::vector<double>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Channels A to H in pairs through four groups, I to P in the first.
    EXPECT_EQ(elements("plugin.modMain.io-params.grouping"), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(channelReads("plugin.modMain.io-params.grouping"),
              (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The embedded default of the global item "routing-presets": one unnamed
// bank of the nine routing presets, whose mid/side and side-chain use the
// routing lists mark against the instance's channel layout.
TEST_F(ShippedInstance, RoutingPresetsMeanWhatTheirNamesSay)
{
    CMemoryBlock item;
    CGlobalData::instance().read(CString("routing-presets"), item, CApplicationData::kTypeList, false);
    ASSERT_FALSE(item.isEmpty());
    CMemoryReader in(item.data(), item.size());
    uint32_t banks = 0;
    ASSERT_EQ(in.readInt(banks), nullptr);
    ASSERT_EQ(banks, 1u);
    CAudioPresetBank bank;
    ASSERT_EQ(bank.read(in), nullptr);
    EXPECT_EQ(plainText(bank.name()), "");

    struct Case
    {
        const char* name;
        bool midSide;      // pairs channels as mid and side
        bool sideChain;    // needs a side-chain input
        const char* extra; // "oversampling" or "show-all-channels"
    };
    const Case cases[] = {
        {"ZYIO:Default Stereo", false, false, "oversampling"},
        {"ZYIO:2.1 Stereo", false, false, "oversampling"},
        {"ZYIO:5.1 Surround", false, false, "oversampling"},
        {"ZYIO:Dual Mono", false, false, "show-all-channels"},
        {"ZYIO:Mid-Side Stereo", true, false, "show-all-channels"},
        {"ZYIO:Mono To Stereo", false, false, "oversampling"},
        {"ZYIO:Stereo Side-Chain", false, true, "oversampling"},
        {"ZYIO:Mono Side-Chain", false, true, "oversampling"},
        {"ZYIO:Force Mono", false, true, "oversampling"},
    };
    ASSERT_EQ(bank.count(), int32_t(std::size(cases)));
    auto* routing = object<CAudioParamRegistry>("param-registry-io");
    ASSERT_NE(routing, nullptr);
    for (int32_t i = 0; i < bank.count(); ++i) {
        const Case& c = cases[i];
        const CAudioPreset& preset = *bank.preset(i);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainText(preset.name()), c.name);
        std::vector<std::string> keys;
        for (auto* node = preset.items().begin(); node; node = preset.items().next(node))
            keys.push_back(plainText(node->key));
        std::vector<std::string> expected = {"group-names", "grouping", "in-channel-names", "in-routing", "ms-pairs",
                                             "out-routing", c.extra};
        if (c.sideChain) {
            expected.push_back("sidechain");
            expected.push_back("sidechain-mute");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);

        // The four layouts of an instance: mid/side allowed or not, a
        // side-chain present or not.
        for (const bool midSideAllowed : {false, true}) {
            for (const bool sideChainPresent : {false, true}) {
                const bool fits = (midSideAllowed || !c.midSide) && (sideChainPresent || !c.sideChain);
                EXPECT_EQ(preset.isRoutingCompatible(midSideAllowed, sideChainPresent), fits)
                    << "mid/side allowed " << midSideAllowed << ", side-chain " << sideChainPresent;
            }
        }

        // Applied to the routing registry, the defined items land; those
        // the definitions lack are skipped.
        ASSERT_EQ(routing->applyPreset(preset, false, false, CAudioParamChangeContext(), -1, -1, false), nullptr);
        const std::vector<double> inRouting = elements("plugin.modMain.io-params.in-routing");
        ASSERT_FALSE(inRouting.empty());
        EXPECT_EQ(inRouting[0], 1.0) << "host input 1 always feeds a channel";
        const std::vector<double> pairs = elements("plugin.modMain.io-params.ms-pairs");
        const bool paired = std::any_of(pairs.begin(), pairs.end(), [](double v) { return v != 0.0; });
        EXPECT_EQ(paired, c.midSide);
        // The routing and mid/side tables say all 16 channels, as the
        // routing window shows them; a grouping gives the first eight and
        // leaves the rest in the first group.
        for (const char* table : {"in-routing", "out-routing", "ms-pairs"})
            EXPECT_EQ(elements((std::string("plugin.modMain.io-params.") + table).c_str()).size(), 16u) << table;
        const std::vector<double> groups = channelReads("plugin.modMain.io-params.grouping");
        EXPECT_EQ(std::vector<double>(groups.begin() + 8, groups.end()), std::vector<double>(8, 0.0));
    }
    const auto inRoutingOf = [&](int32_t index) {
        EXPECT_EQ(routing->applyPreset(*bank.preset(index), false, false, CAudioParamChangeContext(), -1, -1, false),
                  nullptr);
        return elements("plugin.modMain.io-params.in-routing");
    };
    EXPECT_EQ(inRoutingOf(2), (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "5.1: six inputs";
    EXPECT_EQ(inRoutingOf(8), (std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "mono: both into one channel";
    EXPECT_EQ(elements("plugin.modMain.io-params.out-routing"),
              (std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
} // namespace zyn
