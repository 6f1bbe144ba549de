/*
 * Checks how a parameter definition turns its text attributes into a CAudioParamInfo. The first
 * three tests look up definitions by path in the fixture's object tree and read the finished info:
 * layout, flags, converters, limits and defaults. Limits and numeric defaults pass through the
 * converter of their component, so values written in decibels are expected as factors. The last
 * test builds broken definitions one at a time and compares the error message, which also fixes
 * the order in which attributes are checked.
 */
#include "Audio/CAudioParamDef.h"
#include "Audio/Converters/CAudioParamConverter.h"

#include "Tests/Audio/CAudioDefTestSupport.h"

#include <cmath>
#include <vector>

namespace zyn {
namespace {

class CAudioParamDefTest : public CAudioDefFixture
{
protected:
    // Copies default group g into a vector, so that a whole group can be compared at once. The
    // values lie in one run of memory, and g has to be below defaultGroupCount.
    static std::vector<double> group(const CAudioParamInfo& info, int32_t g)
    {
        return std::vector<double>(info.defaultValues(g), info.defaultValues(g) + info.defaultValueCount(g));
    }
    // Expected factor for a level: 6 gives 10^0.3, about 1.995. It is worked out apart from the
    // converter, so results are compared with a tolerance of 1e-12.
    static double decibels(double db) { return std::pow(10.0, db / 20.0); }
};

TEST_F(CAudioParamDefTest, ARealParameterTakesItsDescriptionFromItsAttributes)
{
    const CAudioParamDef* def = find<CAudioParamDef>("audio.params.gains");
    ASSERT_NE(def, nullptr);
    const CAudioParamInfo& info = def->info();
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(info.layout().elementSize, 1);
    EXPECT_EQ(info.layout().dataType, CAudioParamLayout::kReal);
    EXPECT_TRUE(info.layout().singleGroup);
    EXPECT_FALSE(info.layout().singleElement);
    // Storable implies global.
    EXPECT_TRUE(info.isStorable());
    EXPECT_TRUE(info.isGlobal());
    EXPECT_FALSE(info.isPersistent());
    EXPECT_TRUE(info.isDiscrete());
    EXPECT_TRUE(info.isUndoDisabled());
    EXPECT_EQ(narrowText(info.visualName()), "Band gain");
    EXPECT_EQ(narrowText(info.paramName()), "audio.params.gains");
    EXPECT_EQ(narrowText(info.registryName()), "plugin.param-registry");
    ASSERT_EQ(info.converterCount(), 1);
    // Compares pointers: the info has to refer to the converter object in the tree, not to a copy.
    EXPECT_EQ(info.converter(0), find<CAudioParamConverter>("audio.paramcvt.gain"));
    EXPECT_NEAR(info.minValue(0), decibels(-12), 1e-12);
    EXPECT_NEAR(info.maxValue(0), decibels(12), 1e-12);
    ASSERT_EQ(info.defaultGroupCount(), 2);
    // Each group passes through the gain converter, so the factor 1.0 stands for 0 dB, and the
    // next group for 6 dB.
    EXPECT_EQ(group(info, 0), std::vector<double>{1.0});
    ASSERT_EQ(info.defaultValueCount(1), 1);
    EXPECT_NEAR(info.defaultValues(1)[0], decibels(6), 1e-12);
}

TEST_F(CAudioParamDefTest, EachComponentHasItsOwnConverterAndLimits)
{
    const CAudioParamInfo& info = find<CAudioParamDef>("audio.params.point")->info();
    EXPECT_EQ(info.layout().elementSize, 3);
    EXPECT_TRUE(info.layout().singleElement);
    // Persistent wins over storable; both imply global.
    EXPECT_TRUE(info.isPersistent());
    EXPECT_FALSE(info.isStorable());
    EXPECT_TRUE(info.isGlobal());
    ASSERT_EQ(info.converterCount(), 3);
    EXPECT_EQ(info.converter(1), find<CAudioParamConverter>("audio.paramcvt.gain"));
    EXPECT_EQ(info.converter(2), find<CAudioParamConverter>("audio.paramcvt.real"));
    // Repeated blanks separate nothing; a surplus limit is ignored.
    EXPECT_EQ(info.minValues().count(), 3);
    EXPECT_EQ(info.minValue(0), 0.0);
    EXPECT_NEAR(info.minValue(1), decibels(-6), 1e-12);
    EXPECT_EQ(info.minValue(2), 1.0);
    EXPECT_EQ(info.maxValue(2), 2.0);
    ASSERT_EQ(info.defaultGroupCount(), 1);
    // Six values in one group are two elements of three components. The component is the index
    // modulo 3, so indexes 1 and 4 pass through the gain converter and hold the factors for 0 and
    // 6 dB.
    const std::vector<double> values = group(info, 0);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], 1.5);
    EXPECT_EQ(values[3], 2.0);
    EXPECT_NEAR(values[4], decibels(6), 1e-12);
}

TEST_F(CAudioParamDefTest, DataTypesAreMatchedExactly)
{
    struct Case
    {
        const char* path;
        uint32_t dataType;
        bool global;
    };
    const Case cases[] = {
        {"audio.params.names", CAudioParamLayout::kString, true},
        {"audio.params.blob", CAudioParamLayout::kRaw, false},
        {"audio.params.capital", CAudioParamLayout::kReal, false}, // "Str" is not "str"
        {"audio.params.counted", CAudioParamLayout::kString, false},
    };
    for (const Case& c : cases) {
        const CAudioParamInfo& info = find<CAudioParamDef>(c.path)->info();
        EXPECT_EQ(info.layout().dataType, c.dataType) << c.path;
        EXPECT_EQ(info.isGlobal(), c.global) << c.path;
    }
    const CAudioParamInfo& names = find<CAudioParamDef>("audio.params.names")->info();
    // A string parameter's values are item ids, not numbers to convert: the limits are 0 and
    // 8388608, the defaults are ids 1 and 2, and the texts are found in info.data().
    EXPECT_EQ(names.minValue(0), 0.0);
    EXPECT_EQ(names.maxValue(0), 8388608.0);
    EXPECT_EQ(group(names, 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(narrowText(names.data().getString(3)), "Unnamed instance");
    // Attribute texts are read after their references are expanded.
    const CAudioParamInfo& counted = find<CAudioParamDef>("audio.params.counted")->info();
    EXPECT_EQ(narrowText(counted.data().getString(1)), "counted");
}

// Each case is valid up to the attribute it tests. Element size comes first, then converters,
// limits and defaults, so a case can leave out what is checked after its own error.
TEST_F(CAudioParamDefTest, InvalidAttributesFailWithTheElementNamed)
{
    const char* gain = "shared::audio.paramcvt.gain";
    const char* real = "shared::audio.paramcvt.real";
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> attrs;
        const char* message;
    };
    // The missing size shows up as an empty text, hence the two blanks in the message.
    const Case cases[] = {
        {{{"converter", gain}, {"def-values", "0"}}, "Invalid element size  specified."},
        {{{"element-size", "0"}, {"converter", gain}}, "Invalid element size 0 specified."},
        {{{"element-size", "abc"}}, "Invalid element size abc specified."},
        {{{"element-size", "2"}, {"data-type", "raw"}}, "Invalid element size 2 for non-float data specified."},
        {{{"element-size", "2"}, {"data-type", "str"}}, "Invalid element size 2 for non-float data specified."},
        // Component 1 has no converter: the empty name is the one not found.
        {{{"element-size", "3"}, {"converter", real}, {"converter3", real}},
         "Audio parameter converter '' not found."},
        // A size far beyond the converters given fails the same way and
        // never builds a list of that size.
        {{{"element-size", "2147483647"}, {"converter", real}}, "Audio parameter converter '' not found."},
        {{{"element-size", "1"}, {"converter", "shared::audio.params"}},
         "Audio parameter converter 'shared::audio.params' not found."},
        {{{"element-size", "1"}, {"converter", real}, {"max-values", "1"}},
         "Not enough minimum values defined 0 (should be 1)."},
        {{{"element-size", "1"}, {"converter", real}, {"min-values", "0"}, {"max-values", "0"}},
         "Zero default min-max values difference detected in element 0."},
        // Absent defaults are a parse error, not "no default values".
        {{{"element-size", "1"}, {"converter", real}, {"min-values", "0"}, {"max-values", "1"}},
         "Default values parsing error."},
        {{{"element-size", "1"}, {"converter", real}, {"min-values", "0"}, {"max-values", "1"}, {"def-values", "1;2;"}},
         "Default values parsing error."},
    };
    for (const Case& c : cases) {
        buildExpect({"audio:param", "bad", c.attrs}, c.message);
        // Every case builds its object under the same name, so the one just built has to go before
        // the next is created.
        CObject::destroyTree(scratch->findChild("bad"));
    }
}

} // namespace
} // namespace zyn
