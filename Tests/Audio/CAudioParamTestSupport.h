/*
 * Sets up the object trees the parameter tests run in and supplies changes, descriptions and a
 * listener for them. SetUp builds the shared converters first and the plugin instance after them;
 * the instance's collector then hands out parameters by name, and described installs a description
 * made by realInfo or stringInfo. Test changes keep their own numbers and lend them to the record,
 * while the reading helpers and the listener copy, so results stay comparable after the write has
 * ended.
 */
#pragma once

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Core/CBridge.h"

#include "Tests/Audio/CAudioConverterTestSupport.h"
#include "Tests/Audio/CAudioInstanceTestSupport.h"
#include "Tests/Platform/CLockProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zyn {

// A change of consecutive elements whose values live with it.
struct CTestChange
{
    // The record points into this vector, so the object must outlive the write. A copy of the
    // struct would still point at the original's numbers.
    std::vector<double> values;
    CAudioParamChange record;

    CTestChange(const CAudioParamLayout& layout, int32_t group, int32_t first, std::vector<double> v,
                bool truncate = false, const void* source = nullptr)
        : values(std::move(v))
    {
        record.group = group;
        record.firstElement = first;
        // Converts numbers to elements: four numbers at element size 2 make two elements. A typed
        // layout, such as texts, uses one number per element whatever its size.
        record.elementCount = int32_t(values.size()) / (layout.isTyped() ? 1 : layout.elementSize);
        record.truncate = truncate;
        record.source = source;
        record.layout = layout;
        record.values = values.empty() ? nullptr : values.data();
    }
};

// A group past the end gives an empty vector, so comparing a missing group fails the test instead
// of reading outside the storage. The index must not be negative.
inline std::vector<double> groupOf(const CAudioParamStorage& s, int32_t g)
{
    if (g >= s.groupCount())
        return {};
    const int32_t n = s.elementCount(g) * (s.layout().isTyped() ? 1 : s.layout().elementSize);
    return std::vector<double>(s.values(g), s.values(g) + n);
}

inline std::vector<double> valuesOf(const CAudioParamChange& c)
{
    const int32_t n = c.elementCount * (c.layout.isTyped() ? 1 : c.layout.elementSize);
    // A change without values gives an empty vector, whatever its element count says.
    return c.values ? std::vector<double>(c.values, c.values + n) : std::vector<double>();
}

// A parameter listener that keeps what it was told and can run a hook.
class CRecordingListener : public CBridge
{
public:
    struct Seen
    {
        const void* source;
        int32_t group;
        int32_t first;
        std::vector<double> values;
    };

    // Detaches while seen and hook still exist, since members are destroyed after this body has
    // run.
    ~CRecordingListener() override { attach(nullptr, nullptr); }

    void notify(const CBridgeNotification* data) override
    {
        // The cast relies on this listener being attached to parameters only.
        const auto* n = static_cast<const CAudioParamChangeNotification*>(data);
        // Recorded before the hook runs, so a hook that looks at seen finds its own call there.
        seen.push_back({n->originator, n->change->group, n->change->firstElement, valuesOf(*n->change)});
        if (hook)
            hook(*n);
    }

    std::vector<Seen> seen;
    std::function<void(const CAudioParamChangeNotification&)> hook;
};

// An instance tree: "plugin" with its audio environment and collector, over
// a shared tree with the converters "real" and "text".
class CAudioParamFixture : public CConverterFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it prepares the shared tree that the "real" converter is added to.
        CConverterFixture::SetUp();
        make<CAudioParamConverterReal>("audio:cvt-real", "real", {{"decimals", "2"}});
        makeTestInstance(root, plugin, env, collector);
    }

    void TearDown() override
    {
        // The reverse of SetUp: the instance goes before the shared tree whose converters its
        // descriptions name.
        CObject::destroyTree(root);
        CConverterFixture::TearDown();
    }

    // A real description of element size 1 over the "real" converter.
    CAudioParamInfo realInfo(const char* name, const char* defaults, int32_t elementSize = 1)
    {
        // One converter and one pair of bounds per number in the element: size 2 gives "-1000
        // -1000" and "1000 1000".
        std::vector<const char*> cvt(size_t(elementSize), "real");
        std::string lo, hi;
        for (int32_t i = 0; i < elementSize; ++i) {
            lo += i ? " -1000" : "-1000";
            hi += i ? " 1000" : "1000";
        }
        CAudioParamInfo info;
        info.layout().elementSize = elementSize;
        for (const char* c : cvt)
            info.converterNames().add(new CString((std::string("shared::audio.paramcvt.") + c).c_str()));
        // Element size and converters are set before the bounds and defaults are parsed from text.
        // An empty message means the step succeeded.
        EXPECT_EQ(takeMessage(info.parseConverterNames()), "");
        EXPECT_EQ(takeMessage(info.convertMinMaxValues(lo.c_str(), hi.c_str())), "");
        info.setParamName(name);
        EXPECT_EQ(takeMessage(info.parseDefValues(defaults)), "");
        return info;
    }

    CAudioParamInfo stringInfo(const char* name, const char* defaults)
    {
        CAudioParamInfo info;
        info.layout().elementSize = 1;
        // Set before the defaults are parsed, so that they are taken as texts. No converters are
        // needed here.
        info.layout().dataType = CAudioParamLayout::kString;
        info.setParamName(name);
        EXPECT_EQ(takeMessage(info.parseDefValues(defaults)), "");
        return info;
    }

    // The parameter of that name with the description installed.
    CAudioParam* described(const char* name, const CAudioParamInfo& info)
    {
        CAudioParam* p = collector->getParam(name);
        p->setInfo(info, nullptr, CAudioParamChangeContext());
        return p;
    }

    CAudioParamRegistry* addRegistry(const char* name, const char* hierarchy, bool enumerated)
    {
        CAttrMap attrs;
        attrs.setText("hierarchy", hierarchy);
        attrs.setText("param-collector", "^param-collector");
        if (enumerated)
            attrs.setText("is-enumerated", "true");
        // Stays null if the creation fails, and the expectation below does not stop the test.
        CAudioParamRegistry* registry = nullptr;
        EXPECT_EQ(takeMessage(plugin->createChild(registry, "audio:param-registry", name, false, nullptr, &attrs)),
                  "");
        return registry;
    }

    // Owns the instance tree through destroyTree in TearDown; the pointers below refer to objects
    // of that tree and must not be used after it.
    CObject* root = nullptr;
    CObject* plugin = nullptr;
    CAudioEnv* env = nullptr;
    CAudioParamCollector* collector = nullptr;
};

} // namespace zyn
