/*
 * Checks entries that expose single parameter elements to a host under short names. Each entry is
 * bound to one group and element of a parameter, turns host values from 0 to 1 into parameter
 * values, and follows changes made elsewhere. The tests drive both directions: setNormalized()
 * writes into the parameter and is watched by a recording listener, while edits of the parameter
 * come back as reports in the test host bridge. An entry's own write must not return to the host
 * as a report.
 */
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"

#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Tests/Audio/CAudioParamTestSupport.h"
#include "Tests/Audio/CAudioRegistryTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

class CAudioExtParamTest : public CRegistryFixture
{
protected:
    void SetUp() override
    {
        CRegistryFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses the plugin.
        if (HasFatalFailure())
            return;
        param("bypass-enable");
        param("modBrisalBSQ.gains");
        ASSERT_EQ(takeMessage(plugin->createChild(list, "audio:ext-param-list", "ext-param-list", false, nullptr,
                                                  nullptr)),
                  "");
    }

    // Creates an entry and connects it to the host bridge under its position in the list: the
    // first one added reports as 0, the second as 1. Entries must be added in the order in which a
    // test expects those indices.
    CAudioExtParam* add(const char* name, const char* paramName, int32_t group, int32_t element)
    {
        CAttrMap attrs;
        attrs.setText("param-collector", "^^param-collector");
        attrs.setText("param-name", paramName);
        attrs.setText("ext-name", name);
        attrs.setText("group", CString::fromInt(group));
        attrs.setText("element-index", CString::fromInt(element));
        CAudioExtParam* e = nullptr;
        EXPECT_EQ(takeMessage(list->createChild(e, "audio:ext-param", name, false, nullptr, &attrs)), "");
        if (e)
            e->setHost(list->count() - 1, &host);
        return e;
    }
    CAudioParam* gains() { return collector->getParam("plugin.modMain.modBrisalBSQ.gains"); }

    CAudioExtParamList* list = nullptr;
    CTestHostBridge host;
};

TEST_F(CAudioExtParamTest, NamesLabelsAndTexts)
{
    CAudioExtParam* bypass = add("Bypass", "plugin.modMain.bypass-enable", 0, 0);
    CAudioExtParam* band = add("2EQ3", "plugin.modMain.modBrisalBSQ.gains", 1, 3);
    ASSERT_TRUE(bypass && band);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->entry(1), band);
    EXPECT_EQ(list->entry(2), nullptr);
    EXPECT_EQ(narrowText(bypass->getLabel()), "");
    EXPECT_EQ(narrowText(bypass->getDisplayText()), "Off");
    EXPECT_EQ(narrowText(bypass->normalizedToText(1.0)), "On");
    EXPECT_EQ(narrowText(band->getLabel()), "dB");
    EXPECT_DOUBLE_EQ(band->lastNormalized(), 0.5);
    EXPECT_EQ(narrowText(band->getDisplayText()), "0.0");
    EXPECT_DOUBLE_EQ(band->textToNormalized("-12"), 0.0);
    EXPECT_DOUBLE_EQ(band->textToNormalized("unreadable"), 0.5) << "the element's default";
    CObject* removed = band;
    // removeChild() takes the entry out of the list but leaves it alive, so the test destroys it
    // afterwards.
    list->removeChild(removed);
    EXPECT_EQ(list->count(), 1);
    CObject::destroyTree(removed);
}

TEST_F(CAudioExtParamTest, NamesOfOneToSevenCharacters)
{
    // These are the lengths just outside the accepted range, 0 and 8 characters, and both get the
    // same message.
    for (const char* name : {"", "EightChr"}) {
        CAttrMap attrs;
        attrs.setText("param-collector", "^^param-collector");
        attrs.setText("param-name", "plugin.modMain.bypass-enable");
        attrs.setText("ext-name", name);
        CAudioExtParam* e = nullptr;
        const std::string m = takeMessage(list->createChild(e, "audio:ext-param", "x", false, nullptr, &attrs));
        EXPECT_NE(m.find(std::string("Externalized parameter name '") + name + "' is too long"), std::string::npos)
            << m;
    }
}

TEST_F(CAudioExtParamTest, HostWritesAreCheckedAndNotReportedBack)
{
    CAudioExtParam* band = add("2EQ5", "plugin.modMain.modBrisalBSQ.gains", 1, 5);
    CRecordingListener heard;
    heard.attach(collector, gains());
    // Element 5 does not exist yet, since the group starts with four elements. It reads as its
    // default, 0.5, so writing 0.5 changes nothing and does not grow the group.
    band->setNormalized(0.5);
    EXPECT_TRUE(heard.seen.empty()) << "the value it already holds";
    // NaN has no place in the range 0 to 1 and is ignored instead of being clamped.
    band->setNormalized(std::nan(""));
    EXPECT_TRUE(heard.seen.empty());
    band->setNormalized(1.0);
    ASSERT_EQ(heard.seen.size(), 1u);
    EXPECT_EQ(heard.seen[0].first, 4) << "the missing element and the new one in one change";
    EXPECT_EQ(values(gains(), 1).size(), 6u);
    // The top of the range is +12 dB, stored as a linear gain: 10^(12/20) = 3.981.
    EXPECT_DOUBLE_EQ(values(gains(), 1)[5], 3.9810717055349727);
    band->setNormalized(7.0);
    EXPECT_EQ(heard.seen.size(), 1u) << "clamped to 1, which it holds";
    // Clamped to 0, the bottom of the range: -12 dB, or 10^(-12/20) = 0.251.
    band->setNormalized(-3.0);
    EXPECT_DOUBLE_EQ(band->lastNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(values(gains(), 1)[5], 0.251188643150958);
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(CAudioExtParamTest, EditsElsewhereAreReportedOncePerEntry)
{
    CAudioExtParam* first = add("1EQ3", "plugin.modMain.modBrisalBSQ.gains", 0, 3);
    CAudioExtParam* second = add("2EQ3", "plugin.modMain.modBrisalBSQ.gains", 1, 3);
    CAudioExtParam* late = add("2EQ0", "plugin.modMain.modBrisalBSQ.gains", 1, 0);
    // Without a bridge the entry keeps following its parameter but has nobody to report to.
    late->setHost(0, nullptr);
    set(gains(), 1, {2, 1, 1, 2});
    EXPECT_EQ(host.reports, (std::vector<std::pair<int32_t, double>>{{1, second->lastNormalized()}}));
    EXPECT_NE(late->lastNormalized(), 0.5) << "followed before the bridge is set, not reported";
    host.reports.clear();
    set(gains(), 2, {2});
    EXPECT_TRUE(host.reports.empty());
    // A reset of all groups reports each entry whose value changed, once.
    gains()->resetToInfoDefaults(CAudioParamChange::kAllGroups, -1, true, nullptr, CAudioParamChangeContext());
    // Only group 1 was edited, so the entry on group 0 has no change to report. The entry without
    // a bridge also returns to its default, silently.
    EXPECT_EQ(host.reports, (std::vector<std::pair<int32_t, double>>{{1, 0.5}}));
    EXPECT_DOUBLE_EQ(first->lastNormalized(), 0.5);
}

} // namespace
} // namespace zyn
