/*
 * Checks when an undo step may report that it changes nothing. A storage is filled with the values
 * before, the step records them as old, the storage is filled again and the step records the new
 * ones; the two sides must then match exactly. Since a step reads what the storage holds at that
 * moment, each fill has to come before its recording. A fresh storage and step per table row keep
 * the cases apart.
 */
#include "Audio/CAudioParamUndoItem.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

// One group of a storage: real values, or texts (a leading '~' makes the
// text 16-bit).
struct Group
{
    std::vector<double> values;
    std::vector<std::string> texts;
};
Group reals(std::vector<double> values)
{
    return Group{std::move(values), {}};
}
Group texts(std::vector<std::string> texts)
{
    return Group{{}, std::move(texts)};
}

// Sends the group in as one change. Texts go into a local item table first, and the number
// addString() returns for each travels as a double in the value list. The change holds plain
// pointers to these locals, so it must be applied before they go out of scope.
void fill(CAudioParamStorage& s, int32_t group, const Group& g)
{
    CAudioParamData items;
    std::vector<double> values = g.values;
    for (const std::string& t : g.texts) {
        const bool wide = !t.empty() && t[0] == '~';
        CString text((wide ? t.substr(1) : t).c_str());
        if (wide)
            text.widen();
        values.push_back(double(items.addString(text)));
    }
    CAudioParamChange c;
    c.group = group;
    c.truncate = true;
    c.layout = s.layout();
    c.elementCount = int32_t(values.size());
    c.values = values.data();
    c.items = &items;
    s.applyChange(c);
}

// A step whose records hold each group before and after, as the central
// setter records them.
struct Case
{
    const char* what;
    std::vector<Group> before;
    std::vector<Group> after;
    bool changesNothing;
};

TEST(CAudioParamUndoItemTest, AStepChangesNothingOnlyWhenEveryRecordKeepsItsValuesExactly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The closest double above 1.0; a comparison with even a tiny tolerance would take the two for
    // equal.
    const double next = std::nextafter(1.0, 2.0);
    // Comparing reals with == would fail two rows: 0.0 == -0.0 holds although a change is
    // expected, and NaN == NaN does not although none is. Texts compare by their characters,
    // whatever their width.
    const Case cases[] = {
        {"the same reals", {reals({1.5, -2.0, 0.0})}, {reals({1.5, -2.0, 0.0})}, true},
        {"one element of four, by its last bit", {reals({1, 1, 1, 1})}, {reals({1, 1, 1, next})}, false},
        {"zero become negative zero", {reals({0.0})}, {reals({-0.0})}, false},
        {"the same NaN", {reals({nan})}, {reals({nan})}, true},
        {"one element more", {reals({1, 2})}, {reals({1, 2, 2})}, false},
        {"the second of two groups", {reals({1, 2}), reals({3})}, {reals({1, 2}), reals({4})}, false},
        {"the same texts", {texts({"Bass", "Mid"})}, {texts({"Bass", "Mid"})}, true},
        {"a text in the other width", {texts({"Bass"})}, {texts({"~Bass"})}, true},
        {"another text", {texts({"Bass"})}, {texts({"Bast"})}, false},
        {"a longer text", {texts({"Bass"})}, {texts({"Bass "})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioParamLayout layout;
        layout.elementSize = 1;
        // The first group decides the type of the whole storage, so a row must not mix reals and
        // texts.
        layout.dataType = c.before[0].texts.empty() ? CAudioParamLayout::kReal : CAudioParamLayout::kString;
        CAudioParamStorage storage;
        storage.reset(layout);
        CAudioParamUndoItem step;
        const CString name("plugin.gains");
        for (int32_t g = 0; g < int32_t(c.before.size()); ++g) {
            fill(storage, g, c.before[size_t(g)]);
            step.recordOldValues(name, g, storage, false);
        }
        for (int32_t g = 0; g < int32_t(c.after.size()); ++g) {
            fill(storage, g, c.after[size_t(g)]);
            step.recordNewValues(name, g, storage, false);
        }
        // New values complete the record made for the same group: two groups give two records, not
        // four.
        EXPECT_EQ(step.recordCount(), int32_t(c.before.size()));
        EXPECT_EQ(step.changesNothing(), c.changesNothing);
    }
}

// A rebuild of the whole storage may bring a layout of its own, which its
// record does not keep from before: it always counts as a change.
TEST(CAudioParamUndoItemTest, ARebuildOfTheWholeStorageIsAChange)
{
    CAudioParamLayout layout;
    layout.elementSize = 1;
    CAudioParamStorage storage;
    storage.reset(layout);
    const double value = 1.0;
    storage.setTemplate(&value, 1, storage.data());
    CAudioParamUndoItem step;
    const CString name("plugin.gains");
    step.recordTemplate(name, storage, false);
    // The same template is recorded on both sides, so equal contents alone do not make a rebuild
    // count as no change.
    step.recordTemplate(name, storage, true);
    EXPECT_EQ(step.recordCount(), 1);
    EXPECT_FALSE(step.changesNothing());
}

} // namespace
} // namespace zyn
