/*
 * Gives the visualisation tests a shared object tree, plugin instances built from named templates,
 * and short helpers to change and read their parameters. A test opens instances through open or
 * openExporting, drives them with the helpers and leaves the cleanup to TearDown. The slot table
 * belongs to the process and would carry listeners from one test into the next, so the fixture
 * empties them before and after each test. CCountingBridge can be attached to a bridge base to see
 * when it notifies.
 */
#pragma once

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizExportSlot.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CBridge.h"
#include "Core/CObject.h"

#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Platform/CLockProbe.h"
#include "Tests/Support/Audio/CAudioVizInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zyn {

// Counts the notifications of a bridge base (or of one parameter's channel)
// and can run a check inside each.
class CCountingBridge : public CBridge
{
public:
    // Detaches while the members still exist; the base destructor runs only after count,
    // originators and hook are gone.
    ~CCountingBridge() override { attach(nullptr, nullptr); }
    void notify(const CBridgeNotification* data) override
    {
        // Counting comes before the hook, so a check inside it already sees the current
        // notification. Null originators are skipped, so that list can be shorter than count.
        ++count;
        if (data && data->originator)
            originators.push_back(data->originator);
        if (hook)
            hook(data);
    }
    int32_t count = 0;
    std::vector<const void*> originators;
    std::function<void(const CBridgeNotification*)> hook;
};

// Instances made from the templates of "VizDefs.xml", destroyed at the end
// of the test in reverse order.
class CAudioVizFixture : public ::testing::Test
{
protected:
    // Only root is destroyed by close, which takes the whole tree with it; params and env are
    // objects found inside that tree.
    struct SInstance
    {
        CObject* root = nullptr;
        CAudioVizCollector* viz = nullptr;
        CAudioParamCollector* params = nullptr;
        CAudioEnv* env = nullptr;
    };

    static constexpr const char* kSlotsParam = "plugin.modMain.io-params.export-slots";
    static constexpr const char* kColorsParam = "plugin.modMain.io-params.export-colors";
    static constexpr const char* kGroupNamesParam = "plugin.modMain.io-params.group-names";
    static constexpr const char* kInstanceNameParam = "plugin.modMain.instance-name";

    void SetUp() override
    {
        forgetSlotListeners();
        ASSERT_EQ(takeMessage(test::loadVizShared(shared)), "");
    }

    void TearDown() override
    {
        // Instances go before the shared tree, whose definitions describe passed to their
        // parameters. The listeners go last, when no instance holds a slot any more.
        for (auto it = instances.rbegin(); it != instances.rend(); ++it)
            close(**it);
        instances.clear();
        test::destroyVizShared(shared);
        forgetSlotListeners();
    }

    // Registrations belong to the process-wide slots and outlive the
    // instances; the editors of a test never withdraw theirs, so each test
    // starts with none. Only between tests, when no instance holds a slot.
    static void forgetSlotListeners()
    {
        CAudioVizSlotManager* table = CAudioVizSlotManager::processTable();
        if (!table)
            return;
        for (int32_t i = 0; i < CAudioVizSlotManager::kSlotCount; ++i) {
            CAudioVizExportSlot* slot = table->slot(i);
            (void)slot->takePendingListeners();
            slot->makeListenerCounts().clear();
        }
    }

    SInstance& open(const char* templateName)
    {
        auto made = std::make_unique<SInstance>();
        EXPECT_EQ(takeMessage(test::makeVizInstance(templateName, made->root, made->viz)), "") << templateName;
        made->params = dynamic_cast<CAudioParamCollector*>(made->root->findObject("plugin.param-collector"));
        made->env = dynamic_cast<CAudioEnv*>(made->root->findObject("plugin.audio-env"));
        EXPECT_NE(made->viz, nullptr);
        // Held by unique_ptr so that the returned reference stays valid when a later open makes
        // the vector grow.
        instances.push_back(std::move(made));
        return *instances.back();
    }

    // An instance with export slots whose slot-name parameters carry the
    // fixture descriptions (what binding the graph's processes gives them).
    SInstance& openExporting()
    {
        SInstance& i = open("plugin-export");
        describe(i, kSlotsParam, "audio.vizfix.export-slots");
        describe(i, kColorsParam, "audio.vizfix.export-colors");
        describe(i, kGroupNamesParam, "audio.vizfix.group-names");
        describe(i, kInstanceNameParam, "audio.vizfix.instance-name");
        return i;
    }

    template <class T>
    T* find(const char* path) const
    {
        T* found = dynamic_cast<T*>(shared->findObject(path));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    static void close(SInstance& i)
    {
        // With root set to null afterwards, TearDown skips an instance that a test has closed
        // earlier.
        if (i.root)
            CObject::destroyTree(i.root);
        i.root = nullptr;
        i.viz = nullptr;
    }

    void describe(SInstance& i, const char* param, const char* def)
    {
        auto* d = dynamic_cast<CAudioParamDef*>(shared->findObject(def));
        // ASSERT leaves only this function; the test itself runs on with the parameter
        // undescribed.
        ASSERT_NE(d, nullptr) << def;
        i.params->getParam(param)->setInfo(d->info(), nullptr, CAudioParamChangeContext());
    }

    static void setReal(SInstance& i, const char* param, int32_t group, double value)
    {
        CAudioParam* p = i.params->getParam(param);
        CAudioParamChange change;
        change.group = group;
        change.elementCount = 1;
        // The change carries one element and points at the local value, so it is good only during
        // this call.
        change.layout = p->info().layout();
        change.values = &value;
        p->setValues(change, nullptr, CAudioParamChangeContext());
    }

    static void setText(SInstance& i, const char* param, int32_t element, const char* text)
    {
        i.params->getParam(param)->setStringValue(0, element, text, nullptr, nullptr, nullptr);
    }

    // The parameter counts slots from 1 while the table counts from 0: a value of 30 selects index
    // 29.
    static void setSlot(SInstance& i, int32_t group, double value) { setReal(i, kSlotsParam, group, value); }

    // The value of the source's enable parameter; NaN while it has none.
    static double enableValue(SInstance& i, const char* source)
    {
        CAudioParam* p = i.params->getParam((std::string(source) + "-enable").c_str());
        // The lock covers the checks and the read together, so the element cannot vanish in
        // between. A caller needs isnan for the missing case, because NaN equals nothing, itself
        // included.
        CCriticalSectionLock hold(p->lock());
        if (!p->info().isValid() || p->values().groupCount() < 1 || p->values().elementCount(0) < 1)
            return std::numeric_limits<double>::quiet_NaN();
        return p->values().values(0)[0];
    }

    static int32_t listeners(SInstance& i, const char* source)
    {
        CAudioVizSource* s = i.viz->findSource(source);
        // -1 marks a source that the collector does not have, as opposed to one with 0 listeners.
        return s ? s->listenerCount : -1;
    }

    CObject* shared = nullptr;
    std::vector<std::unique_ptr<SInstance>> instances;
};

} // namespace zyn
