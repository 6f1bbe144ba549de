/*
 * Tests the storage that keeps a parameter's groups of elements, either as plain numbers or as ids
 * into an item table of its own. Changes enter through applyChange, which grows groups from a
 * template and copies the items it needs; save and load move a whole storage or one group through
 * a stream, and writeChange and readChange move a single change. Expected streams are spelled out
 * word by word, so these tests also pin the binary format. A storage must be reset with a layout
 * before it accepts changes. For typed storages the item count is checked throughout, as it
 * reveals leaked or lost items.
 */
#include "Audio/CAudioParamStorage.h"

#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/Converters/CAudioParamConverterReal.h"

#include "Tests/Audio/CAudioConverterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace zyn {
namespace {

// An element of an untyped layout is elementSize doubles in a row.
CAudioParamLayout realLayout(int32_t elementSize)
{
    CAudioParamLayout l;
    l.elementSize = elementSize;
    return l;
}

// A typed element is a single double that holds an item id, so its size stays 1; readChange
// refuses a typed size of 2.
CAudioParamLayout typedLayout(uint32_t type = CAudioParamLayout::kString)
{
    CAudioParamLayout l;
    l.elementSize = 1;
    l.dataType = type;
    return l;
}

std::vector<double> groupValues(const CAudioParamStorage& s, int32_t g)
{
    // Real groups hold count times size doubles, so three elements of size 2 give six; typed
    // groups hold one id per element.
    const int32_t n = s.elementCount(g) * (s.layout().isTyped() ? 1 : s.layout().elementSize);
    return std::vector<double>(s.values(g), s.values(g) + n);
}

std::vector<std::string> groupTexts(const CAudioParamStorage& s, int32_t g)
{
    std::vector<std::string> texts;
    // The ids are resolved in the storage's own table, not in the one the change came with.
    for (double id : groupValues(s, g))
        texts.push_back(narrowText(s.data().getString(CAudioParamData::idOf(id))));
    return texts;
}

// Writes values into a group through a truncating change.
void setGroup(CAudioParamStorage& s, int32_t g, const std::vector<double>& values, const CAudioParamData* items = nullptr)
{
    CAudioParamChange c;
    c.group = g;
    c.truncate = true;
    c.layout = s.layout();
    // Counts whole elements: six values at size 2 make three. The first element stays at its
    // default 0, so together with truncate the change replaces the entire group.
    c.elementCount = int32_t(values.size()) / (c.layout.isTyped() ? 1 : c.layout.elementSize);
    c.values = values.data();
    c.items = items;
    s.applyChange(c);
}

// A string storage whose groups hold the given texts.
void setTexts(CAudioParamStorage& s, int32_t g, const std::vector<const char*>& texts)
{
    // This table is gone when the function returns, so the storage must have copied the texts by
    // then.
    CAudioParamData items;
    std::vector<double> ids;
    for (const char* t : texts)
        ids.push_back(items.addString(t));
    setGroup(s, g, ids, &items);
}

TEST(CAudioParamStorageTest, RealSaveIsByteExactAndRoundTrips)
{
    CAudioParamStorage s;
    s.reset(realLayout(2));
    setGroup(s, 0, {1, 2, 3, 4, 5, 6});
    // Adds an empty group 1, which must be written as a bare count of 0 and come back as a group.
    s.setGroupCount(2);
    CCollectingStream out;
    ASSERT_EQ(s.save(out, -1), nullptr);
    // The header is version 1, element size 2, data type 0 and two groups. Each group follows as
    // its element count and then its values: 3 with six doubles, then 0 with none.
    const Bytes expected = CFixture().u32(1).u32(2).u32(0).u32(2).u32(3).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).u32(0).bytes;
    EXPECT_EQ(out.bytes, expected);

    CAudioParamStorage t;
    t.reset(realLayout(2));
    // Old content with more groups than the stream has; the load must replace it, not merge into
    // it.
    setGroup(t, 0, {9, 9});
    t.setGroupCount(5);
    CFixtureReader in(out.bytes);
    ASSERT_EQ(t.load(in), nullptr);
    ASSERT_EQ(t.groupCount(), 2);
    EXPECT_EQ(groupValues(t, 0), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t.elementCount(1), 0);
}

TEST(CAudioParamStorageTest, TypedSaveRenumbersAndLoadTakesNewIds)
{
    CAudioParamStorage s;
    s.reset(typedLayout());
    CAudioParamData items;
    // Nine items with ids 1 to 9, of which the group uses the fifth and the ninth.
    for (int i = 1; i <= 9; ++i)
        items.addString(("t" + std::to_string(i)).c_str());
    setGroup(s, 0, {5, 9}, &items);
    CCollectingStream out;
    ASSERT_EQ(s.save(out, -1), nullptr);
    // After the four header words comes the item table: a count of 2, then an id, a 1 and the text
    // for each item. The group closes the stream with its count and ids. Ids 5 and 9 are written
    // as 1 and 2, so the bytes do not depend on how the table was numbered before, and unused
    // items are left out.
    const Bytes expected = CFixture()
                               .u32(1).u32(1).u32(1).u32(1)
                               .u32(2).u32(1).u32(1).str("t5").u32(2).u32(1).str("t9")
                               .u32(2).u32(1).u32(2)
                               .bytes;
    EXPECT_EQ(out.bytes, expected);

    CAudioParamStorage t;
    t.reset(typedLayout());
    std::vector<double> old(40, 0.0);
    CAudioParamData filler;
    for (double& v : old)
        v = filler.addString("x");
    setGroup(t, 0, old, &filler); // last id 40
    // One more item, which brings the last id given out to 41.
    setGroup(t, 1, {1}, &filler);
    CFixtureReader in(out.bytes);
    ASSERT_EQ(t.load(in), nullptr);
    // Loaded items get the next ids after 41, although the stream calls them 1 and 2 and the old
    // ones are gone. The ids in the group have to be translated along with them.
    EXPECT_EQ(groupValues(t, 0), (std::vector<double>{42, 43}));
    EXPECT_EQ(groupTexts(t, 0), (std::vector<std::string>{"t5", "t9"}));
    EXPECT_EQ(t.groupCount(), 1);
    // Every old item went with its element; only the two loaded remain.
    EXPECT_EQ(t.data().itemCount(), 2);
}

TEST(CAudioParamStorageTest, SavingOneGroupLoadsAsGroupZero)
{
    CAudioParamStorage s;
    s.reset(realLayout(1));
    for (int g = 0; g < 4; ++g)
        setGroup(s, g, {double(g * 10)});
    CCollectingStream out;
    // The stream has no field for the group's index, just a group count of 1, which is why group 2
    // comes back as group 0.
    ASSERT_EQ(s.save(out, 2), nullptr);
    EXPECT_EQ(out.bytes, CFixture().u32(1).u32(1).u32(0).u32(1).u32(1).f64(20).bytes);
    CFixtureReader in(out.bytes);
    ASSERT_EQ(s.load(in), nullptr);
    ASSERT_EQ(s.groupCount(), 1);
    EXPECT_EQ(groupValues(s, 0), std::vector<double>{20});
    // After the load there is one group left, so group 1 is out of range. Minus one means all
    // groups; other negative numbers are errors.
    EXPECT_NE(takeMessage(s.save(out, 1)), "");
    EXPECT_NE(takeMessage(s.save(out, -2)), "");
}

TEST(CAudioParamStorageTest, LoadRefusesBadStreams)
{
    struct Case
    {
        const char* name;
        CAudioParamLayout layout;
        Bytes bytes;
        // Empty where some failure is required but its text is left open.
        const char* message;
    };
    // Counts are read as signed 32-bit numbers, so 0xFFFFFFFF is -1 and 0x80000000 is -2147483648.
    // They are held against what the stream can still supply: a million groups cannot follow when
    // nothing is left to read, and such a count must be refused before memory is set aside for it.
    const Case cases[] = {
        {"version 2", typedLayout(), CFixture().u32(2).bytes, "Unsupported data set version 2."},
        {"element size", realLayout(1), CFixture().u32(1).u32(2).u32(0).bytes,
         "Unsupported storage format (esize=2, dtype=0; should be: esize=1, dtype=0)."},
        {"group count beyond the stream", realLayout(1), CFixture().u32(1).u32(1).u32(0).u32(1000000).bytes,
         "Invalid item count 1000000 in parameter data."},
        {"negative group count", realLayout(1), CFixture().u32(1).u32(1).u32(0).u32(0xFFFFFFFF).bytes,
         "Invalid item count -1 in parameter data."},
        {"huge element count", realLayout(2), CFixture().u32(1).u32(2).u32(0).u32(1).u32(0x7FFFFFFF).bytes,
         "Invalid item count 2147483647 in parameter data."},
        {"negative element count", realLayout(1), CFixture().u32(1).u32(1).u32(0).u32(1).u32(0x80000000).bytes,
         "Invalid item count -2147483648 in parameter data."},
        {"id missing from the table", typedLayout(),
         CFixture().u32(1).u32(1).u32(1).u32(1).u32(1).u32(1).u32(1).str("a").u32(2).u32(1).u32(7).bytes,
         "Item id 7 missing from the data table."},
        {"truncated values", realLayout(1), CFixture().u32(1).u32(1).u32(0).u32(1).u32(2).f64(1).bytes, ""},
    };
    for (const Case& c : cases) {
        CAudioParamStorage s;
        s.reset(c.layout);
        // Gives the storage content of the right kind, so that a failed load has something old to
        // deal with.
        if (c.layout.isTyped())
            setTexts(s, 0, {"a", "b"});
        else
            setGroup(s, 0, std::vector<double>(size_t(c.layout.elementSize), 1.0));
        CFixtureReader in(c.bytes);
        const std::string message = takeMessage(s.load(in));
        EXPECT_FALSE(message.empty()) << c.name;
        if (*c.message) {
            EXPECT_EQ(message, c.message) << c.name;
        }
        if (c.layout.isTyped()) {
            // The old elements are gone with their items; what was read owns
            // exactly its items.
            int32_t elements = 0;
            for (int32_t g = 0; g < s.groupCount(); ++g)
                elements += s.elementCount(g);
            EXPECT_EQ(s.data().itemCount(), elements) << c.name;
            // Two elements were there before, so a limit of 1 proves them gone, even where the
            // load stops at the version.
            EXPECT_LE(elements, 1) << c.name;
        }
    }
}

TEST(CAudioParamStorageTest, SetGroupCountDropsItemsAndKeepsTemplate)
{
    CAudioParamStorage s;
    s.reset(typedLayout());
    CAudioParamData items;
    const double t = items.addString("tmpl");
    s.setTemplate(&t, 1, items);
    setTexts(s, 0, {"a"});
    setTexts(s, 1, {"b", "c"});
    // Three elements and the template own one item each.
    EXPECT_EQ(s.data().itemCount(), 4);
    // Setting the count it already has must change nothing.
    s.setGroupCount(2);
    EXPECT_EQ(s.data().itemCount(), 4);
    s.setGroupCount(0);
    EXPECT_EQ(s.groupCount(), 0);
    ASSERT_EQ(s.templateCount(), 1);
    // The three group items go, while the one the template owns stays.
    EXPECT_EQ(s.data().itemCount(), 1);
    EXPECT_EQ(narrowText(s.data().getString(CAudioParamData::idOf(s.templateValues()[0]))), "tmpl");
}

TEST(CAudioParamStorageTest, ApplyChangeGrowsFromTemplate)
{
    struct Case
    {
        const char* name;
        std::vector<double> templateValues;
        std::vector<double> expected;
    };
    // The group holds elements 0 and 1 and the change writes element 5, so 2, 3 and 4 are the gap.
    // They take the template's element of the same index, or its element 0 when the template has
    // just one, or 0 when it is empty.
    const Case cases[] = {
        {"template element i", {10, 11, 12, 13, 14}, {1, 2, 12, 13, 14, 50}},
        {"template element 0 only", {10}, {1, 2, 10, 10, 10, 50}},
        {"empty template gives zeros", {}, {1, 2, 0, 0, 0, 50}},
    };
    for (const Case& c : cases) {
        CAudioParamStorage s;
        s.reset(realLayout(1));
        // Real templates refer to no items, so an empty table will do.
        CAudioParamData none;
        s.setTemplate(c.templateValues.data(), int32_t(c.templateValues.size()), none);
        setGroup(s, 0, {1, 2});
        const double v = 50;
        CAudioParamChange ch;
        ch.firstElement = 5;
        ch.elementCount = 1;
        ch.layout = s.layout();
        ch.values = &v;
        s.applyChange(ch);
        EXPECT_EQ(groupValues(s, 0), c.expected) << c.name;
    }
}

TEST(CAudioParamStorageTest, TypedChangesOwnTheirItems)
{
    CAudioParamStorage s;
    s.reset(typedLayout());
    setTexts(s, 0, {"0", "1", "2", "3", "4", "5", "6", "7"});
    CAudioParamData items;
    const double id = items.addString("new");
    CAudioParamChange ch;
    ch.firstElement = 1;
    ch.elementCount = 1;
    ch.layout = s.layout();
    ch.values = &id;
    ch.items = &items;
    s.applyChange(ch);
    EXPECT_EQ(groupTexts(s, 0), (std::vector<std::string>{"0", "new", "2", "3", "4", "5", "6", "7"}));
    // The item of the replaced text '1' must be released or reused, otherwise this would be 9.
    EXPECT_EQ(s.data().itemCount(), 8);

    setTexts(s, 0, {"x", "y", "z"});
    EXPECT_EQ(groupTexts(s, 0), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(s.data().itemCount(), 3);

    // Growth copies template items within the storage: one item each.
    const double t = items.addString("t");
    s.setTemplate(&t, 1, items);
    // The same change again, without truncate, now three elements past the start of the gap's
    // predecessor group x, y, z: elements 3 and 4 come from the template and 'new' lands at 5.
    ch.firstElement = 5;
    s.applyChange(ch);
    EXPECT_EQ(groupTexts(s, 0), (std::vector<std::string>{"x", "y", "z", "t", "t", "new"}));
    // Six elements plus the template's own item. Sharing the template's item between elements 3
    // and 4 would give fewer, and releasing one of them would then break the other.
    EXPECT_EQ(s.data().itemCount(), 7);
}

// A change over held elements overwrites their items in place: the texts,
// their widths and the item count come out as a fresh copy would give, for
// a text longer than the inline room, a wide one and back, and an empty one.
TEST(CAudioParamStorageTest, TypedChangesOverHeldElementsTakeTheNewTexts)
{
    CAudioParamStorage s;
    s.reset(typedLayout());
    setTexts(s, 0, {"a", "b", "c"});
    CAudioParamData items;
    CString wide("wide");
    // The characters would fit a narrow string, so the width itself is what has to survive the
    // copy.
    wide.widen();
    const std::string longText(80, 'x');
    const double ids[3] = {double(items.addString(CString(longText.c_str()))), double(items.addString(wide)),
                           double(items.addString(CString()))};
    setGroup(s, 0, std::vector<double>(ids, ids + 3), &items);
    EXPECT_EQ(groupTexts(s, 0), (std::vector<std::string>{longText, "wide", ""}));
    // Comparing narrowed texts cannot tell the widths apart, hence the separate check.
    EXPECT_TRUE(s.data().getString(CAudioParamData::idOf(s.values(0)[1])).isWide());
    EXPECT_EQ(s.data().itemCount(), 3);

    setTexts(s, 0, {"short", "narrow"});
    EXPECT_EQ(groupTexts(s, 0), (std::vector<std::string>{"short", "narrow"}));
    // Element 1 held the wide text until now; its item must not keep the old width.
    EXPECT_FALSE(s.data().getString(CAudioParamData::idOf(s.values(0)[1])).isWide());
    // The third element is truncated away and takes its item with it.
    EXPECT_EQ(s.data().itemCount(), 2);
    // The source table is untouched.
    EXPECT_EQ(narrowText(items.getString(2)), "wide");
}

TEST(CAudioParamStorageTest, ChangesForOtherLayoutsOrInvalidStoragesAreIgnored)
{
    const double v = 7;
    CAudioParamChange ch;
    ch.elementCount = 1;
    ch.layout = realLayout(1);
    ch.values = &v;

    // Without a reset the storage has no valid layout, so even a well-formed change is dropped.
    CAudioParamStorage never;
    never.applyChange(ch);
    EXPECT_EQ(never.groupCount(), 0);

    CAudioParamLayout current = realLayout(1);
    current.version = 3;
    CAudioParamStorage s;
    s.reset(current);
    // Same element size and type but another version: the change was made for a different state of
    // the layout and must not be applied.
    ch.layout.version = 2;
    s.applyChange(ch);
    EXPECT_EQ(s.groupCount(), 0);

    ch.layout.version = 3;
    ch.group = 6;
    s.applyChange(ch);
    // Writing group 6 creates groups 0 to 5 as well, and these stay empty.
    ASSERT_EQ(s.groupCount(), 7);
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(s.elementCount(g), 0);
    EXPECT_EQ(groupValues(s, 6), std::vector<double>{7});

    // Indexes no storage can hold are ignored, not allocated.
    for (auto [group, first, count] : {std::tuple{-1, 0, 1}, {0, -1, 1}, {0, 0, -1}, {5000, 0, 1}, {0, 1 << 20, 1}}) {
        ch.group = group;
        ch.firstElement = first;
        ch.elementCount = count;
        s.applyChange(ch);
        EXPECT_EQ(s.groupCount(), 7);
        EXPECT_EQ(s.elementCount(0), 0);
    }
}

TEST(CAudioParamStorageTest, ResetChangeTakesLayoutAndTemplate)
{
    CAudioParamStorage s;
    s.reset(realLayout(1));
    for (int g = 0; g < 8; ++g)
        setGroup(s, g, {1, 2});
    const double v[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CAudioParamChange ch;
    // A change for all groups resets the storage: its layout is adopted instead of being compared,
    // so the new element size and version do not cause it to be ignored.
    ch.group = CAudioParamChange::kAllGroups;
    ch.elementCount = 4;
    ch.layout = realLayout(2);
    ch.layout.version = 9;
    ch.values = v;
    s.applyChange(ch);
    EXPECT_EQ(s.layout(), ch.layout);
    // The eight old groups collapse into the one that the change describes.
    ASSERT_EQ(s.groupCount(), 1);
    EXPECT_EQ(groupValues(s, 0), std::vector<double>(v, v + 8));
    // The template takes over the same values. templateCount counts doubles here, not elements:
    // four elements of size 2 give 8.
    EXPECT_EQ(std::vector<double>(s.templateValues(), s.templateValues() + s.templateCount()), std::vector<double>(v, v + 8));
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F to share one.
class CAudioParamStorageLimitsTest : public CConverterFixture
{
};

TEST_F(CAudioParamStorageLimitsTest, ClampToLimitsInEitherOrderAndRefusesNaN)
{
    // The converter is made first, since the info refers to it by its name.
    make<CAudioParamConverterReal>("audio:cvt-real", "real");
    // Minimum 5 and maximum 1: limits in the opposite order still hold.
    const CAudioParamInfo info = describe({"real", "real"}, "5 0", "1 10");
    CAudioParamStorage s;
    s.reset(realLayout(2));
    // Elements are pairs, so the values alternate between the two limits: the first of a pair is
    // held to 1 to 5, the second to 0 to 10. That turns 7, 11 into 5, 10 and 0, -1 into 1, 0. NaN
    // becomes the lower bound, 0 in the third pair and 1 in the fourth, where the lower bound is
    // the limit given as the maximum.
    setGroup(s, 0, {7, 11, 0, -1, 3, std::nan(""), std::nan(""), 4});
    s.clampToLimits(info);
    EXPECT_EQ(groupValues(s, 0), (std::vector<double>{5, 10, 1, 0, 3, 0, 1, 4}));
}

TEST(CAudioParamStorageTest, ChangeRecordStreamsByteExact)
{
    CAudioParamData items;
    for (int i = 1; i <= 30; ++i)
        items.addString(("s" + std::to_string(i)).c_str());
    const double ids[] = {17, 30};
    CAudioParamChange ch;
    ch.group = 3;
    ch.firstElement = 1;
    ch.elementCount = 2;
    ch.truncate = true;
    ch.layout = typedLayout();
    ch.layout.singleElement = true;
    ch.layout.version = 4;
    ch.values = ids;
    ch.items = &items;
    CCollectingStream out;
    ASSERT_EQ(CAudioParamStorage::writeChange(ch, out), nullptr);
    // The nine header words begin with group, first element, count, truncate, element size and
    // data type, and end with the single-element flag and the version. The values follow, then the
    // item table, the reverse of a saved storage, where the table precedes the groups. Ids 17 and
    // 30 are renumbered to 1 and 2.
    const Bytes expected = CFixture()
                               .u32(3).u32(1).u32(2).u32(1).u32(1).u32(1).u32(0).u32(1).u32(4)
                               .u32(1).u32(2)
                               .u32(2).u32(1).u32(1).str("s17").u32(2).u32(1).str("s30")
                               .bytes;
    EXPECT_EQ(out.bytes, expected);

    // The change that is read back holds pointers to values and items, so the buffer passed to
    // readChange has to outlive it.
    CAudioParamChangeBuffer buffer;
    CAudioParamChange back;
    CFixtureReader in(out.bytes);
    ASSERT_EQ(CAudioParamStorage::readChange(buffer, in, back), nullptr);
    EXPECT_EQ(back.group, 3);
    EXPECT_EQ(back.firstElement, 1);
    EXPECT_TRUE(back.truncate);
    EXPECT_EQ(back.layout, ch.layout);
    ASSERT_EQ(back.elementCount, 2);
    // The ids are those of the stream and belong to the table that came with it, not to the
    // writer's table.
    EXPECT_EQ(back.values[0], 1);
    EXPECT_EQ(back.values[1], 2);
    EXPECT_EQ(narrowText(back.items->getString(2)), "s30");

    const double reals[] = {0.5, -2};
    CAudioParamChange real;
    real.elementCount = 1;
    real.layout = realLayout(2);
    real.values = reals;
    CCollectingStream realOut;
    ASSERT_EQ(CAudioParamStorage::writeChange(real, realOut), nullptr);
    // A real record ends after its values: one element of size 2 gives two doubles and no item
    // table.
    EXPECT_EQ(realOut.bytes, CFixture().u32(0).u32(0).u32(1).u32(0).u32(2).u32(0).u32(0).u32(0).u32(0).f64(0.5).f64(-2).bytes);
}

TEST(CAudioParamStorageTest, ReadChangeRefusesBadRecords)
{
    // Builds the nine-word header with truncate and the last three words at 0; a case appends
    // values and table itself.
    auto header = [](uint32_t group, uint32_t first, uint32_t count, uint32_t esize, uint32_t dtype) {
        CFixture f;
        f.u32(group).u32(first).u32(count).u32(0).u32(esize).u32(dtype).u32(0).u32(0).u32(0);
        return f;
    };
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // The header is judged first, and a refusal quotes its fields as signed numbers, so 0xFFFFFFFE
    // shows as group -2. If it passes, the count is held against the stream: 1000 doubles need
    // 8000 bytes where 8 follow. The huge element size matters because 2 times 0x40000000 is 2 to
    // the power of 31, one more than a signed 32-bit number can hold. A missing id can be found
    // only once the table behind the values is read.
    const Case cases[] = {
        {"count beyond the stream", header(0, 0, 1000, 1, 0).f64(1).bytes,
         "Invalid item count 1000 in parameter data."},
        {"negative count", header(0, 0, 0xFFFFFFFF, 1, 0).bytes,
         "Invalid parameter change (group 0, first 0, count -1, esize=1, dtype=0)."},
        {"negative group", header(0xFFFFFFFE, 0, 1, 1, 0).f64(1).bytes,
         "Invalid parameter change (group -2, first 0, count 1, esize=1, dtype=0)."},
        {"group beyond the cap", header(100000, 0, 1, 1, 0).f64(1).bytes,
         "Invalid parameter change (group 100000, first 0, count 1, esize=1, dtype=0)."},
        {"first element beyond the cap", header(0, 0x7FFFFFFF, 1, 1, 0).f64(1).bytes,
         "Invalid parameter change (group 0, first 2147483647, count 1, esize=1, dtype=0)."},
        {"element size 0", header(0, 0, 1, 0, 0).bytes,
         "Invalid parameter change (group 0, first 0, count 1, esize=0, dtype=0)."},
        {"huge element size", header(0, 0, 2, 0x40000000, 0).f64(1).bytes,
         "Invalid parameter change (group 0, first 0, count 2, esize=1073741824, dtype=0)."},
        {"unknown data type", header(0, 0, 1, 1, 3).u32(1).bytes,
         "Invalid parameter change (group 0, first 0, count 1, esize=1, dtype=3)."},
        {"typed element size 2", header(0, 0, 1, 2, 1).u32(1).u32(0).bytes,
         "Invalid parameter change (group 0, first 0, count 1, esize=2, dtype=1)."},
        {"id missing", header(0, 0, 1, 1, 1).u32(5).u32(1).u32(1).u32(1).str("a").bytes,
         "Item id 5 missing from the data table."},
        {"truncated table", header(0, 0, 1, 1, 1).u32(1).u32(1).u32(1).bytes,
         "Invalid item count 1 in parameter data."},
    };
    for (const Case& c : cases) {
        CAudioParamChangeBuffer buffer;
        CAudioParamChange ch;
        CFixtureReader in(c.bytes);
        EXPECT_EQ(takeMessage(CAudioParamStorage::readChange(buffer, in, ch)), c.message) << c.name;
    }
}

} // namespace
} // namespace zyn
