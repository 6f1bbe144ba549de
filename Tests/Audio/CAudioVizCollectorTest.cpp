/*
 * Drives a visualization collector block by block and checks what it writes into a source's enable
 * parameter as listeners come and go, then checks what its creation depends on. The switching
 * tests share one path: acquireSource yields the source record, addSourceRef and releaseSourceRef
 * note changes, and processBlock brings them into listenerCount and the "-enable" parameter.
 * Nothing is written before that block, so each test runs one before it looks at values. The init
 * tests build a small object tree by hand and compare the first line of the error that createChild
 * returns.
 */
#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEvent.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamListenerNode.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CAttrMap.h"

#include "Tests/Audio/CAudioInstanceTestSupport.h"
#include "Tests/Audio/CAudioVizTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

class CAudioVizCollectorTest : public CAudioVizFixture
{
protected:
    // The values the collector wrote into the source's enable parameter, in
    // order (a listener on its channel sees each write).
    CCountingBridge& watchEnable(SInstance& i, const char* source)
    {
        // Held through a pointer, so the returned reference stays valid when a later call makes
        // the vector grow.
        watchers.push_back(std::make_unique<CCountingBridge>());
        CCountingBridge& w = *watchers.back();
        // A source's switch is the parameter named after it: "src" is watched through
        // "src-enable".
        CAudioParam* p = i.params->getParam((std::string(source) + "-enable").c_str());
        CAudioVizCollector* viz = i.viz;
        // The hook keeps this raw pointer for as long as the bridge lives, so the list must not
        // move when further lists are appended.
        std::vector<double>* written = &writes.emplace_back();
        // Other writers can change the same parameter. Comparing the originator with the collector
        // keeps their changes out of the list.
        w.hook = [viz, written](const CBridgeNotification* data) {
            const auto* n = static_cast<const CAudioParamChangeNotification*>(data);
            if (n->originator == viz)
                written->push_back(n->change->values[0]);
        };
        // Attached last, so the hook is already in place for the first notification.
        w.attach(i.params, p);
        return w;
    }

    void TearDown() override
    {
        // The bridges are attached to instances opened through the base fixture, and their hooks
        // point into writes, so they go before either of those is torn down.
        watchers.clear();
        CAudioVizFixture::TearDown();
    }

    std::vector<std::unique_ptr<CCountingBridge>> watchers;
    // A deque, because emplace_back leaves references to its existing elements valid, which a
    // vector would not guarantee.
    std::deque<std::vector<double>> writes;
};

TEST_F(CAudioVizCollectorTest, ShippedTemplateServesOwnSourcesWithoutSlotTableOrBridges)
{
    // Taken before the instance opens, so the later comparison holds whether or not something else
    // in the process has already created the table.
    CAudioVizSlotManager* tableBefore = CAudioVizSlotManager::processTable();
    SInstance& i = open("plugin");
    EXPECT_EQ(i.viz->slotManager(), nullptr);
    EXPECT_EQ(i.viz->instanceId(), -1);
    EXPECT_EQ(CAudioVizSlotManager::processTable(), tableBefore);
    EXPECT_EQ(i.params->channelCount(), 0);
    for (int32_t g = 0; g < CAudioVizCollector::kGroupCount; ++g)
        EXPECT_EQ(i.viz->groupSlot(g), -1);

    // A process bound to the enable parameter, as a source would be.
    CAudioParamEventQueue queue;
    // Queue, storage and pending flag are locals that the attached node refers to, so the node has
    // to be detached before this test returns.
    CAudioParamStorage storage;
    uint8_t pending = 0;
    CAudioParam* enable = i.params->getParam("spectrum-enable");
    CAudioParamListenerNode* node = i.params->attachProcessParam(enable, &queue, &storage, &pending, -1, -1);
    ASSERT_NE(node, nullptr);

    // "listen-viz" for an own source: nothing happens before the block.
    CAudioVizSource* source = i.viz->acquireSource("spectrum");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->collector, i.viz);
    EXPECT_EQ(narrowText(*source->name), "spectrum");
    EXPECT_EQ(i.viz->acquireSource("spectrum"), source);
    i.viz->addSourceRef(source);
    // NaN tells a parameter without a number apart from one that was switched off, which would
    // read 0.0.
    EXPECT_TRUE(std::isnan(enableValue(i, "spectrum")));
    // The block takes the one noted reference into account: the count goes from 0 to 1, and that
    // crossing writes 1.0.
    i.viz->processBlock();
    EXPECT_EQ(enableValue(i, "spectrum"), 1.0);
    EXPECT_EQ(source->listenerCount, 1);

    // The parameter nobody declared got the shared description.
    const CAudioParamInfo& expected = find<CAudioParamDef>("audio.param-enable-viz")->info();
    EXPECT_EQ(enable->info().layout().elementSize, expected.layout().elementSize);
    EXPECT_EQ(enable->info().layout().dataType, expected.layout().dataType);
    EXPECT_EQ(enable->info().converter(0), expected.converter(0));
    EXPECT_TRUE(enable->info().isGlobal());

    // The host call's dispatch right after the block hands the value to the
    // source's process (after the defaults the description brought).
    i.params->dispatchEvents(i.env->time);
    EXPECT_EQ(pending, 1);
    std::vector<double> delivered;
    queue.forEach([&](const CAudioParamEvent& e) { delivered.push_back(e.change().values[0]); });
    // Stops here on an empty list, since back() below needs at least one element.
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), 1.0);
    i.params->detachProcessParam(node);
    queue.clear();
}

TEST_F(CAudioVizCollectorTest, EnableParameterThatHasADescriptionKeepsIt)
{
    SInstance& i = open("plugin");
    CAudioParam* enable = i.params->getParam("meter-enable");
    enable->setInfo(find<CAudioParamDef>("audio.vizfix.export-colors")->info(), nullptr, CAudioParamChangeContext());
    // Read after setInfo, so an unchanged version after the block means the collector did not put
    // the shared description over this one.
    const uint32_t version = enable->info().layout().version;
    i.viz->addSourceRef(i.viz->acquireSource("meter"));
    i.viz->processBlock();
    EXPECT_EQ(enableValue(i, "meter"), 1.0);
    EXPECT_EQ(enable->info().layout().version, version);
    EXPECT_EQ(enable->info().maxValue(0), 1000.0);
}

// Each step is the listener changes made before one block.
struct SSwitchCase
{
    const char* name;
    // The outer list has one entry per block, the inner one the changes before it: {{+1, +1},
    // {-1}} is two references, a block, one release, a block.
    std::vector<std::vector<int32_t>> steps;
    // Expected collector writes over the whole case. Blocks that do not cross between zero and
    // some listeners add nothing.
    std::vector<double> writes;
    int32_t count;
};

// Only the crossing between no listeners and some is written, and a count never ends below zero.
// In {{+2}, {-3}, {+1}} the count goes 2, 0, 1 and the writes are 1.0, 0.0, 1.0. If the surplus
// release were kept as -1, the last step would only reach 0 and the source would stay off.
TEST_F(CAudioVizCollectorTest, EnableSwitchesOnWithTheFirstListenerAndOffWithTheLast)
{
    const SSwitchCase cases[] = {
        {"two references before a block, then both released", {{+1, +1}, {-1, -1}}, {1.0, 0.0}, 0},
        {"two references, one released", {{+1, +1}, {-1}}, {1.0}, 1},
        {"added and released before one block", {{+1, -1}}, {}, 0},
        {"released without listeners", {{-1}, {+1}}, {1.0}, 1},
        {"released below zero switches off", {{+1}, {-1, -1, -1}}, {1.0, 0.0}, 0},
        {"released below zero, then listened again", {{+2}, {-3}, {+1}}, {1.0, 0.0, 1.0}, 1},
        {"steps of one", {{+1}, {+1}, {-1}, {-1}}, {1.0, 0.0}, 0},
    };
    for (const SSwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance per case, so counts left over from the previous case cannot leak in.
        SInstance& i = open("plugin");
        watchEnable(i, "src");
        CAudioVizSource* source = i.viz->acquireSource("src");
        for (const std::vector<int32_t>& step : c.steps) {
            for (int32_t delta : step) {
                // One call per unit: -3 becomes three releases, because the collector's interface
                // has no amount to pass.
                for (int32_t k = 0; k < (delta < 0 ? -delta : delta); ++k) {
                    if (delta > 0)
                        i.viz->addSourceRef(source);
                    else
                        i.viz->releaseSourceRef(source);
                }
            }
            i.viz->processBlock();
        }
        // The last list belongs to the latest watchEnable call, which is the one made for this
        // case.
        EXPECT_EQ(writes.back(), c.writes);
        EXPECT_EQ(source->listenerCount, c.count);
    }
}

TEST_F(CAudioVizCollectorTest, SourcesOfOneBlockSwitchIndependently)
{
    SInstance& i = open("plugin");
    CAudioVizSource* a = i.viz->acquireSource("a");
    CAudioVizSource* b = i.viz->acquireSource("b");
    i.viz->addSourceRef(a);
    i.viz->addSourceRef(b);
    // Source b goes up, down and up again before the block. Its net change is +1, so it must
    // switch on just like a.
    i.viz->releaseSourceRef(b);
    i.viz->addSourceRef(b);
    i.viz->processBlock();
    EXPECT_EQ(enableValue(i, "a"), 1.0);
    EXPECT_EQ(enableValue(i, "b"), 1.0);
    i.viz->releaseSourceRef(a);
    i.viz->processBlock();
    EXPECT_EQ(enableValue(i, "a"), 0.0);
    EXPECT_EQ(enableValue(i, "b"), 1.0);
    // A block with nothing pending changes nothing.
    i.viz->processBlock();
    EXPECT_EQ(a->listenerCount, 0);
    EXPECT_EQ(b->listenerCount, 1);
}

// Built below an instance root holding "audio-env" and "param-collector".
class CAudioVizCollectorInitTest : public CAudioVizFixture
{
protected:
    std::vector<std::string> build(const std::vector<std::pair<const char*, const char*>>& attrs)
    {
        CObject* root = nullptr;
        CObject* plugin = nullptr;
        CAudioEnv* env = nullptr;
        CAudioParamCollector* params = nullptr;
        makeTestInstance(root, plugin, env, params);
        // Gives the "env of another class" case an object that exists but has the wrong type.
        CObject* other = nullptr;
        EXPECT_EQ(plugin->addChild(other, "core:object", "other", false), nullptr);
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        CAudioVizCollector* viz = nullptr;
        // takeLines yields no lines when creation succeeded, so an empty result means success to
        // the callers.
        std::vector<std::string> lines =
            takeLines(plugin->createChild(viz, "audio:viz-collector", "viz-collector", false, nullptr, &map));
        // The lines are strings of their own, so they outlive the tree, which goes whether
        // creation worked or not.
        CObject::destroyTree(root);
        return lines;
    }
};

// Each failing case has just one bad attribute, so the first error line can be pinned to it. A
// name with a caret is looked up beside the collector, which is why '^nowhere' is reported as
// 'plugin.nowhere'.
TEST_F(CAudioVizCollectorInitTest, InitNeedsTheEnableDescriptionTheEnvironmentAndTheParameterCollector)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attrs;
        std::string message;
    } cases[] = {
        {"env empty", {{"param-collector", "^param-collector"}},
         "Object name attribute 'env' cannot be empty."},
        {"env missing", {{"env", "^nowhere"}, {"param-collector", "^param-collector"}},
         "Name attribute 'env' refers to a non-existent object '^nowhere' ('plugin.nowhere')"},
        {"env of another class", {{"env", "^other"}, {"param-collector", "^param-collector"}},
         "Name attribute 'env' refers to object '^other' ('plugin.other') of incompatible type."},
        {"param-collector empty", {{"env", "^audio-env"}},
         "Object name attribute 'param-collector' cannot be empty."},
        {"param-collector of another class", {{"env", "^audio-env"}, {"param-collector", "^audio-env"}},
         "Name attribute 'param-collector' refers to object '^audio-env' ('plugin.audio-env') of incompatible "
         "type."},
        {"complete", {{"env", "^audio-env"}, {"param-collector", "^param-collector"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = build(c.attrs);
        // The streamed lines.front() is evaluated only when the expectation fails, and then the
        // list has at least one line.
        if (c.message.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.message);
        // The error must also carry a location in the collector's source. Only the start of that
        // line is compared, so moving code there does not break the test.
        bool located = false;
        for (const std::string& line : lines)
            located = located || line.starts_with("Sources/Audio/CAudioVizCollector( ");
        EXPECT_TRUE(located);
    }
}

TEST_F(CAudioVizCollectorInitTest, InitFailsWithoutAnEnableDescriptionInTheSharedTree)
{
    // Both attributes are valid, which leaves the shared tree as the only cause of failure.
    const std::vector<std::pair<const char*, const char*>> attrs = {{"env", "^audio-env"},
                                                                    {"param-collector", "^param-collector"}};
    CObject* audio = shared->findObject("audio");
    CObject* def = shared->findObject("audio.param-enable-viz");
    ASSERT_NE(def, nullptr);
    // From here def dangles. The parent was looked up beforehand because the impostor is added to
    // it under the same name.
    CObject::destroyTree(def);
    EXPECT_EQ(build(attrs).front(), "Unable to find object 'audio.param-enable-viz' ('audio.param-enable-viz')");
    CObject* impostor = nullptr;
    ASSERT_EQ(audio->addChild(impostor, "core:object", "param-enable-viz", false), nullptr);
    EXPECT_EQ(build(attrs).front(), "Incompatible type of object 'audio.param-enable-viz' ('audio.param-enable-viz')");
}

} // namespace
} // namespace zyn
