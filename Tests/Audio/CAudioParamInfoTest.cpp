/*
 * Checks how a parameter description turns texts into default groups, limits and converters, how
 * it is written to a byte stream and read back, and how a storage is filled from its defaults. The
 * fixture registers three converters, and describe() builds a description from short converter
 * names and limit texts, to which a test then gives its default values. A refusal comes back as an
 * error whose message is compared word for word, while nullptr or an empty message stands for
 * success. Tests that build a description by hand look up the converters before they convert
 * limits.
 */
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"

#include "Tests/Audio/CAudioConverterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zyn {
namespace {

// The short names passed to describe() stand for full ones: "real" is
// "shared::audio.paramcvt.real", which the hand-built descriptions and the streams below spell
// out.
class CAudioParamInfoTest : public CConverterFixture
{
protected:
    void SetUp() override
    {
        CConverterFixture::SetUp();
        make<CAudioParamConverterReal>("audio:cvt-real", "real", {{"decimals", "2"}});
        make<CAudioParamConverterGain>("audio:cvt-gain", "gain", {{"decimals", "1"}});
        make<CAudioParamConverterText>("audio:cvt-text", "text");
    }

    // Copies group g into a vector so that a comparison covers its length and its values at once.
    // The group must exist, since a pointer and a count are read for it without a check here.
    static std::vector<double> group(const CAudioParamInfo& info, int32_t g)
    {
        return std::vector<double>(info.defaultValues(g), info.defaultValues(g) + info.defaultValueCount(g));
    }
};

TEST_F(CAudioParamInfoTest, DefaultTexts)
{
    struct Case
    {
        int32_t elementSize;
        const char* text;
        std::vector<std::vector<double>> groups;
        const char* message;
    };
    // A semicolon separates groups, a comma separates elements, and a blank separates the values
    // inside one element. With element size 2, "1 2,3 4;5 6" gives a group of four values and a
    // group of two. The position in an error is an offset into the text: in "1,2" the comma at 1
    // comes too early, and in "1 2,3" the text ends at 5 with the second element half filled. A
    // trailing semicolon is an error, not an empty last group.
    const Case cases[] = {
        {1, "1;2", {{1}, {2}}, ""},
        {1, "1,2,0;5", {{1, 2, 0}, {5}}, ""},
        {2, "1 2,3 4;5 6", {{1, 2, 3, 4}, {5, 6}}, ""},
        {1, "1;2;", {}, "Default values parsing error."},
        {1, "", {}, "Default values parsing error."},
        {1, "1,,2", {}, "Default values parsing error."},
        {2, "1 2 3", {}, "Default values parsing error."},
        {2, "1,2", {}, "Not enough default elements at pos 1."},
        {2, "1 2,3", {}, "Not enough default elements at pos 5."},
        // With element size 1 the blank belongs to the token, which no number has.
        {1, "1 2", {}, "Default values parsing error."},
    };
    for (const Case& c : cases) {
        // An element of two values needs two converter names and two numbers in each limit text,
        // so these follow the element size of the case.
        CAudioParamInfo info = describe(c.elementSize == 1 ? std::initializer_list<const char*>{"real"}
                                                           : std::initializer_list<const char*>{"real", "real"},
                                        c.elementSize == 1 ? "0" : "0 0", c.elementSize == 1 ? "10" : "10 10");
        EXPECT_EQ(takeMessage(info.parseDefValues(c.text)), c.message) << c.text;
        if (!*c.message) {
            // Stops here on a wrong group count, because the loop would otherwise ask for groups
            // that the description lacks.
            ASSERT_EQ(info.defaultGroupCount(), int32_t(c.groups.size())) << c.text;
            for (size_t g = 0; g < c.groups.size(); ++g)
                EXPECT_EQ(group(info, int32_t(g)), c.groups[g]) << c.text;
        }
    }
}

TEST_F(CAudioParamInfoTest, StringAndRawDefaultsBecomeItems)
{
    // Both limit texts are empty, yet a string layout gets the limits 0 and 8388608. Its values
    // are not numbers from the text but ids of items in the data table, counted from 1.
    CAudioParamInfo strings = describe({"text"}, "", "", CAudioParamLayout::kString);
    EXPECT_EQ(strings.minValue(0), 0.0);
    EXPECT_EQ(strings.maxValue(0), 8388608.0);
    ASSERT_EQ(strings.parseDefValues("a,a;Unnamed instance"), nullptr);
    // Equal texts are not shared: the two "a" become items 1 and 2, so the name in the next group
    // is item 3. The blank inside that name stays part of it.
    EXPECT_EQ(group(strings, 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(narrowText(strings.data().getString(3)), "Unnamed instance");

    CAudioParamInfo raw = describe({"text"}, "", "", CAudioParamLayout::kRaw);
    // The same splitting serves raw data: "x" and "y" become items 1 and 2, and the item type
    // tells them from strings.
    ASSERT_EQ(raw.parseDefValues("x,y"), nullptr);
    EXPECT_EQ(raw.data().itemCount(), 2);
    EXPECT_EQ(raw.data().findItem(2)->getType(), CAudioParamDataItem::kRaw);
}

TEST_F(CAudioParamInfoTest, LimitsAndTheirErrors)
{
    // Extra blanks before, after and between the numbers are skipped. The limits go through the
    // converter of their own element: the gain converter turns -12 into 10^(-12/20), about 0.2512,
    // and 12 into about 3.981, while the real converter leaves 5 as it is.
    CAudioParamInfo gain = describe({"gain", "real"}, "-12   0", " 12 5 ");
    EXPECT_DOUBLE_EQ(gain.minValue(0), 0.251188643150958);
    EXPECT_DOUBLE_EQ(gain.maxValue(0), 3.9810717055349727);
    EXPECT_EQ(gain.maxValue(1), 5.0);

    struct Case
    {
        const char* minText;
        const char* maxText;
        const char* message;
    };
    // Equal limits are refused because they span no range. A text that is empty or holds blanks
    // counts as zero numbers, and the message gives that count beside the number needed.
    const Case cases[] = {
        {"0", "0", "Zero default min-max values difference detected in element 0."},
        {"", "1", "Not enough minimum values defined 0 (should be 1)."},
        {"0", "  ", "Not enough maximum values defined 0 (should be 1)."},
    };
    for (const Case& c : cases) {
        CAudioParamInfo info;
        info.layout().elementSize = 1;
        info.converterNames().add(new CString("shared::audio.paramcvt.real"));
        // The limits are converted by the element's converter, so the names have to be resolved
        // first.
        ASSERT_EQ(info.parseConverterNames(), nullptr);
        EXPECT_EQ(takeMessage(info.convertMinMaxValues(c.minText, c.maxText)), c.message);
    }
}

TEST_F(CAudioParamInfoTest, ConverterLookup)
{
    struct Case
    {
        std::vector<const char*> names;
        int32_t elementSize;
        const char* message;
    };
    // A name must lead to a converter: "shared::audio", which is just the front part of the
    // converters' names, is refused like an unknown one. The last case has a good name but too few
    // of them, one for an element size of 2.
    const Case cases[] = {
        {{"shared::audio.paramcvt.nothing"}, 1, "Audio parameter converter 'shared::audio.paramcvt.nothing' not found."},
        {{""}, 1, "Audio parameter converter '' not found."},
        {{"shared::audio"}, 1, "Audio parameter converter 'shared::audio' not found."},
        {{"shared::audio.paramcvt.real"}, 2, "Not enough converters defined 1 (should be 2)."},
    };
    for (const Case& c : cases) {
        CAudioParamInfo info;
        info.layout().elementSize = c.elementSize;
        for (const char* name : c.names)
            info.converterNames().add(new CString(name));
        EXPECT_EQ(takeMessage(info.parseConverterNames()), c.message);
    }
}

TEST_F(CAudioParamInfoTest, StreamRoundTripRenumbersItems)
{
    CAudioParamInfo info = describe({"text"}, "", "", CAudioParamLayout::kString);
    info.setValid(true);
    info.setStorable(true);
    info.setVisualName("Name");
    info.setParamName("plugin.name");
    info.layout().version = 3;
    // Makes three items, ids 1, 2 and 3, in two groups: {1} and {2, 3}. The equal texts "x" remain
    // two items in the stream as well.
    ASSERT_EQ(info.parseDefValues("x;x,y"), nullptr);
    CCollectingStream out;
    ASSERT_EQ(info.save(out), nullptr);
    // The layout words end with the version, 3. After them come the converter's full name with its
    // two limits, then the group count, 2. The item table follows, before the groups, so the ids
    // in the groups refer to items already read. The last line holds the groups: one value, id 1,
    // then two values, ids 2 and 3.
    const Bytes expected = CFixture()
                               .u32(1).u32(0).u32(1).u32(0).u32(0).u32(0)
                               .str("Name").str("plugin.name").str("")
                               .u32(1).u32(1).u32(0).u32(0).u32(3)
                               .str("shared::audio.paramcvt.text").f64(0).f64(8388608)
                               .u32(2)
                               .u32(3).u32(1).u32(1).str("x").u32(2).u32(1).str("x").u32(3).u32(1).str("y")
                               .u32(1).u32(1).u32(2).u32(2).u32(3)
                               .bytes;
    EXPECT_EQ(out.bytes, expected);

    CAudioParamInfo back;
    CFixtureReader in(out.bytes);
    ASSERT_EQ(takeMessage(back.load(in)), "");
    EXPECT_TRUE(back.isValid());
    EXPECT_TRUE(back.isStorable());
    EXPECT_EQ(narrowText(back.paramName()), "plugin.name");
    EXPECT_EQ(back.layout(), info.layout());
    // The stream carries the converter by name, so the loaded description must have looked it up
    // again and arrived at the same one.
    EXPECT_EQ(back.converter(0), info.converter(0));
    EXPECT_EQ(group(back, 1), (std::vector<double>{2, 3}));
    EXPECT_EQ(narrowText(back.data().getString(3)), "y");

    // A copy is deep: clearing the original's names leaves the copy's.
    CAudioParamInfo copy = back;
    back.converterNames().clear();
    EXPECT_EQ(copy.converterNames().count(), 1);
    EXPECT_EQ(narrowText(copy.data().getString(1)), "x");
}

TEST_F(CAudioParamInfoTest, InvalidDescriptionStreamsAsZero)
{
    // A new description is not valid, and an invalid one is written as a single zero word with
    // none of its fields.
    CAudioParamInfo info;
    CCollectingStream out;
    ASSERT_EQ(info.save(out), nullptr);
    EXPECT_EQ(out.bytes, CFixture().u32(0).bytes);
    CAudioParamInfo back;
    // Set to valid beforehand, so that the check below proves that load() clears the flag instead
    // of leaving it alone.
    back.setValid(true);
    CFixtureReader in(out.bytes);
    ASSERT_EQ(back.load(in), nullptr);
    EXPECT_FALSE(back.isValid());
}

TEST_F(CAudioParamInfoTest, LoadRefusesBadStreams)
{
    // Writes a good stream up to the end of the layout: the version word, five flag words, three
    // empty strings and five layout words. Each case then adds just enough bytes to reach the
    // check it is about.
    auto head = [](uint32_t esize, uint32_t dtype) {
        CFixture f;
        f.u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).str("").str("").str("");
        f.u32(esize).u32(dtype).u32(0).u32(0).u32(0);
        return f;
    };
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Counts are held against what the stream can still supply, so 50000 elements or 99 groups are
    // refused instead of being taken at their word. Counts are signed: 0xFFFFFFF0 reads as -16. In
    // the last case the item table is empty, so the id 4 in the one group points at nothing.
    const Case cases[] = {
        {"version 2", CFixture().u32(2).bytes, "Unsupported data set version 2."},
        {"element size 0", head(0, 0).bytes, "Invalid parameter layout (esize=0, dtype=0)."},
        {"typed element size 2", head(2, 1).bytes, "Invalid parameter layout (esize=2, dtype=1)."},
        {"data type 3", head(1, 3).bytes, "Invalid parameter layout (esize=1, dtype=3)."},
        {"element size beyond the stream", head(50000, 0).bytes, "Invalid item count 50000 in parameter data."},
        {"NaN limit", head(1, 0).str("shared::audio.paramcvt.real").f64(0).f64(std::nan("")).bytes,
         "Invalid limits in element 0."},
        {"unknown converter", head(1, 0).str("shared::nope").f64(0).f64(1).bytes,
         "Audio parameter converter 'shared::nope' not found."},
        {"group count beyond the stream", head(1, 0).str("shared::audio.paramcvt.real").f64(0).f64(1).u32(99).bytes,
         "Invalid item count 99 in parameter data."},
        {"value count negative",
         head(1, 0).str("shared::audio.paramcvt.real").f64(0).f64(1).u32(1).u32(0xFFFFFFF0).bytes,
         "Invalid item count -16 in parameter data."},
        {"id missing",
         head(1, 1).str("shared::audio.paramcvt.text").f64(0).f64(1).u32(1).u32(0).u32(1).u32(4).bytes,
         "Item id 4 missing from the data table."},
    };
    for (const Case& c : cases) {
        CAudioParamInfo info;
        CFixtureReader in(c.bytes);
        EXPECT_EQ(takeMessage(info.load(in)), c.message) << c.name;
        EXPECT_FALSE(info.isValid()) << c.name;
    }
}

TEST_F(CAudioParamInfoTest, StorageInitFromDefaults)
{
    CAudioParamInfo info = describe({"real"}, "0", "100");
    ASSERT_EQ(info.parseDefValues("1,2,3;4,5;6;7,8,9,10"), nullptr);
    struct Case
    {
        int32_t group;
        int32_t element;
        std::vector<int32_t> counts;
    };
    // The defaults have groups of 3, 2, 1 and 4 values, and -1 stands for all groups or all
    // elements. Picking one group keeps its index: group 3 gives four groups, of which the first
    // three are empty. Picking element 0 as well leaves one value, so group 1 gives {0, 1}. Group
    // 7 does not exist and leaves no groups, yet the storage is still valid.
    const Case cases[] = {
        {-1, -1, {3, 2, 1, 4}},
        {-1, 0, {1, 1, 1, 1}},
        {3, -1, {0, 0, 0, 4}},
        {1, 0, {0, 1}},
        {7, -1, {}},
    };
    for (const Case& c : cases) {
        CAudioParamStorage s;
        s.init(info, c.group, c.element);
        EXPECT_TRUE(s.isValid());
        ASSERT_EQ(s.groupCount(), int32_t(c.counts.size())) << c.group << "," << c.element;
        for (int32_t g = 0; g < s.groupCount(); ++g)
            EXPECT_EQ(s.elementCount(g), c.counts[size_t(g)]) << c.group << "," << c.element << " group " << g;
        // The template is group 0 of the defaults whatever the group index.
        EXPECT_EQ(std::vector<double>(s.templateValues(), s.templateValues() + s.templateCount()),
                  (std::vector<double>{1, 2, 3}));
    }

    CAudioParamInfo strings = describe({"text"}, "", "", CAudioParamLayout::kString);
    ASSERT_EQ(strings.parseDefValues("L,R;M"), nullptr);
    CAudioParamStorage s;
    s.init(strings, -1, -1);
    ASSERT_EQ(s.groupCount(), 2);
    // A value of a string storage is an item id held as a double. idOf() turns it into the key for
    // the data table, and "M" must be found in the storage's own table.
    EXPECT_EQ(narrowText(s.data().getString(CAudioParamData::idOf(s.values(1)[0]))), "M");
    // Template items (2) plus one item per value (3).
    EXPECT_EQ(s.data().itemCount(), 5);
}

} // namespace
} // namespace zyn
