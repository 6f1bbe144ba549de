/*
 * Runs the preset compiler as a child process on small sources and one shared definition, then
 * inflates the record it writes and checks it byte for byte or value by value. The fixture's
 * compile() puts the definition and the source into a scratch folder under fixed names, and
 * output() reads the out.bin the last run left there, so the exit code has to be checked before
 * output() is called. Refused sources are judged by exit code, by the line and message on the
 * error stream, and by out.bin being absent.
 */
#include "Tests/Tools/CByteCursor.h"
#include "Tests/Tools/CRecordInflater.h"
#include "Tests/Tools/CScratchFolder.h"
#include "Tests/Tools/CToolProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace zyn {
namespace {

// Null when the compiler cannot be started from this test, which SetUp() turns into a skip.
const char* const kPresetc = CToolProcess::presetCompiler();

// A small shared definition: a gain per group, a single-group enumeration,
// a single-group string list, a global and a persistent parameter that
// presets never hold, and registries of the "plugin" template.
const char kPresetDefinitions[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<shared xmlns:core="x-core" xmlns:audio="x-audio">
  <core:object name="audio">
    <core:object name="paramcvt">
      <audio:cvt-enum name="enum" is-discrete="true"/>
      <audio:cvt-text name="text" is-discrete="true"/>
      <audio:cvt-gain name="gain" decimals="1" label="dB"/>
      <audio:cvt-freq name="freq" label="Hz"/>
    </core:object>
    <audio:process-def name="main">
      <audio:param name="gains" element-size="1" is-storable="true" converter="shared::audio.paramcvt.gain"
          min-values="-12" max-values="12" def-values="0"/>
      <audio:param name="pairs" element-size="1" is-storable="true" is-single-group="true"
          converter="shared::audio.paramcvt.enum" min-values="0" max-values="4" def-values="0,3"/>
      <audio:param name="names" element-size="1" data-type="string" is-storable="true" is-single-group="true"
          converter="shared::audio.paramcvt.text" def-values="A,B"/>
      <audio:param name="corner" element-size="1" is-storable="true" is-single-element="true"
          converter="shared::audio.paramcvt.freq" min-values="20" max-values="20k" def-values="1k"/>
      <audio:param name="bypass" element-size="1" is-global="true" converter="shared::audio.paramcvt.enum"
          min-values="0" max-values="1" def-values="0"/>
      <audio:param name="label" element-size="1" data-type="string" is-persistent="true" is-storable="true"
          converter="shared::audio.paramcvt.text" def-values="x"/>
    </audio:process-def>
  </core:object>
  <template name="plugin">
    <core:object>
      <audio:param-registry name="master" hierarchy="plugin.main" id="T1" def-name-remap="plugin=audio"/>
      <audio:param-registry name="noid" hierarchy="plugin.main"/>
      <core:object name="plain"/>
    </core:object>
  </template>
</shared>
)";

// GoogleTest builds a new fixture for each test, so tests share no files; only the cases looped
// over inside one test share a folder.
class PresetCompilerTest : public ::testing::Test
{
protected:
    // A skip raised in SetUp() keeps the test body from running, so compile() never sees a null
    // kPresetc.
    void SetUp() override
    {
        if (!kPresetc)
            GTEST_SKIP() << "the preset compiler runs on the build machine; a cross-built test cannot start it";
    }

    // The mode is "bank" for a single bank, tagged "abnk", or "list" for a counted run of banks,
    // tagged "alst".
    CToolProcess::Result compile(const std::string& mode, const std::string& source)
    {
        const std::string definitions = scratch.write("defs.xml", kPresetDefinitions);
        // The expected error locations spell this file name, as in "input.txt:4: error: ", so
        // renaming it breaks the refusal test.
        const std::string input = scratch.write("input.txt", source);
        return CToolProcess::run(kPresetc, {mode, definitions, input, scratch.path("out.bin")}, scratch);
    }

    // Reads whatever the latest compile() left in the folder, so it needs a run that ended with
    // exit code 0.
    CRecordInflater::Record output() const { return CRecordInflater::inflate(scratch.read("out.bin")); }

    CScratchFolder scratch;
};

// Splits the double's bits into two words, the low one first: 4.0 has the bits 0x4010000000000000
// and becomes u32(0) followed by u32(0x40100000).
std::string presetF64(double value)
{
    uint64_t bits;
    // The copy takes the bit pattern as it is; a cast would convert 4.0 to the integer 4.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(uint32_t(bits)) + u32(uint32_t(bits >> 32));
}

// The length counts bytes, not characters, and no terminator follows: "T1:First" gives u32(8) and
// its eight bytes.
std::string presetText(const std::string& value)
{
    return u32(uint32_t(value.size())) + value;
}

// The bank record byte for byte: preset names take the registry's id, items
// come in key order, each a state block of the definition's path and a
// storage stream of its layout (string lists with their table first).
TEST_F(PresetCompilerTest, WritesTheBankRecordByteForByte)
{
    // The source gives "pairs" before "names", so the reversed order expected below shows that
    // items are sorted by key. After the C++ escapes are resolved the first name reads "x \"y\""
    // in the source, which stands for the five bytes x "y".
    const auto result = compile("bank", "# a comment\n"
                                        "registry master\n"
                                        "bank Factory\n"
                                        "preset First\n"
                                        "item pairs 1 4\n"
                                        "item names \"x \\\"y\\\"\" z\n");
    // Stops here on failure, with the compiler's own message, because output() would have no
    // record to read.
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const CRecordInflater::Record record = output();
    EXPECT_EQ(record.tag, "abnk");
    // The third word is 1 here, where the numeric blocks of these tests have 0. Both texts come
    // before the closing run 2, 1, 2, which gives the element count and then refers to the texts
    // by number.
    const std::string names = presetText("audio.main.names") + u32(1) + u32(1) + u32(1) + u32(1) + // one group
                              u32(2) + u32(1) + u32(1) + presetText("x \"y\"") + u32(2) + u32(1) + presetText("z") +
                              u32(2) + u32(1) + u32(2);
    // The last count, 2, is the number of doubles that follow. Enumeration values are stored
    // unchanged as doubles, and 4 is the parameter's upper limit.
    const std::string pairs =
        presetText("audio.main.pairs") + u32(1) + u32(1) + u32(0) + u32(1) + u32(2) + presetF64(1.0) + presetF64(4.0);
    // A byte length stands before each state block. For "pairs" it is 56: 4 + 16 for the path, 20
    // for five words and 16 for two doubles.
    const std::string expected = presetText("Factory") + u32(1) + presetText("T1:First") + u32(2) +
                                 presetText("names") + u32(uint32_t(names.size())) + names + presetText("pairs") +
                                 u32(uint32_t(pairs.size())) + pairs;
    EXPECT_EQ(record.content, expected);
}

// Values in the converter's units become stored values; "default" takes the
// definition's defaults; "group" lines add groups; a list holds its banks
// after their count; limits themselves are accepted.
TEST_F(PresetCompilerTest, ConvertsValuesAndAddsGroupsAndDefaults)
{
    // Covers three ways to give values: typed in the converter's units, taken from the defaults,
    // and continued on an indented "group" line. The keys are again out of order in the source.
    const auto result = compile("list", "registry master\n"
                                        "bank\n"
                                        "preset Curve\n"
                                        "item gains 6 -12 12\n"
                                        "    group 0\n"
                                        "item pairs default\n"
                                        "item corner 2.5k\n"
                                        "bank Second\n");
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const CRecordInflater::Record record = output();
    EXPECT_EQ(record.tag, "alst");
    // The cursor reads strictly forward, so the checks below must stay in the order of the
    // record's fields.
    CByteCursor in(reinterpret_cast<const unsigned char*>(record.content.data()), record.content.size());
    EXPECT_EQ(in.u32(), 2u);
    // A "bank" line without a name is accepted and yields an empty name.
    EXPECT_EQ(in.string(), "");
    // Counts are asserted rather than expected, since after a wrong count the later reads would
    // hit the wrong fields.
    ASSERT_EQ(in.u32(), 1u);
    EXPECT_EQ(in.string(), "T1:Curve");
    ASSERT_EQ(in.u32(), 3u);

    EXPECT_EQ(in.string(), "corner");
    // Steps over the byte length of the state block; the fields inside are checked one by one
    // instead.
    in.u32();
    EXPECT_EQ(in.string(), "audio.main.corner");
    // Twenty bytes are five words, the last being the element count of the only group.
    EXPECT_EQ(in.bytes(20), u32(1) + u32(1) + u32(0) + u32(1) + u32(1));
    // The "k" suffix multiplies by 1000, and 2500 is exact in a double, so no tolerance is needed.
    EXPECT_EQ(in.f64(), 2500.0);

    EXPECT_EQ(in.string(), "gains");
    in.u32();
    EXPECT_EQ(in.string(), "audio.main.gains");
    // Here the last of the four words is the group count, 2: the item line makes the first group
    // and the "group 0" line the second. Each group then starts with its own element count, 3 and
    // 1 below.
    EXPECT_EQ(in.bytes(16), u32(1) + u32(1) + u32(0) + u32(2));
    ASSERT_EQ(in.u32(), 3u);
    // Decibels become a linear factor, 10^(dB / 20): 6 dB gives about 1.9953, -12 dB about 0.2512
    // and 12 dB about 3.9811. The tolerance absorbs rounding in the last bits.
    EXPECT_NEAR(in.f64(), std::pow(10.0, 6.0 / 20.0), 1e-12);
    EXPECT_NEAR(in.f64(), std::pow(10.0, -12.0 / 20.0), 1e-12);
    EXPECT_NEAR(in.f64(), std::pow(10.0, 12.0 / 20.0), 1e-12);
    ASSERT_EQ(in.u32(), 1u);
    // 0 dB is 10^0, exactly 1, so this one is compared without a tolerance.
    EXPECT_EQ(in.f64(), 1.0);

    EXPECT_EQ(in.string(), "pairs");
    in.u32();
    EXPECT_EQ(in.string(), "audio.main.pairs");
    EXPECT_EQ(in.bytes(20), u32(1) + u32(1) + u32(0) + u32(1) + u32(2));
    // These two come from def-values="0,3" in the definition, as the source says only "default".
    EXPECT_EQ(in.f64(), 0.0);
    EXPECT_EQ(in.f64(), 3.0);

    EXPECT_EQ(in.string(), "Second");
    // A bank without presets is kept with a count of zero.
    EXPECT_EQ(in.u32(), 0u);
    // Catches trailing bytes that the reads above would not notice.
    EXPECT_TRUE(in.atEnd());
}

// A parameter the definitions lack carries its layout in the source; its
// state block names the path a registry would look it up by.
TEST_F(PresetCompilerTest, DeclaredLayoutsServeKeysWithoutDefinitions)
{
    // No definition is called "extra", so the limits 0 and 31 and the single-group flag come from
    // the "layout" line, which stands before the bank that uses it.
    const auto result = compile("bank", "registry master\n"
                                        "layout extra real 0 31 single-group\n"
                                        "bank B\n"
                                        "preset P\n"
                                        "item extra 2 3\n");
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const CRecordInflater::Record record = output();
    // The path is the registry's hierarchy "plugin.main" with "plugin" remapped to "audio", plus
    // the key. The block has the same shape as that of the defined parameter "pairs".
    const std::string state =
        presetText("audio.main.extra") + u32(1) + u32(1) + u32(0) + u32(1) + u32(2) + presetF64(2.0) + presetF64(3.0);
    EXPECT_EQ(record.content, presetText("B") + u32(1) + presetText("T1:P") + u32(1) + presetText("extra") +
                                  u32(uint32_t(state.size())) + state);
}

// Sources the compiler refuses, with the line it names: nothing is written.
TEST_F(PresetCompilerTest, RefusesSourcesThatDoNotFitTheDefinitions)
{
    const std::string head = "registry master\nbank B\npreset P\n";
    struct Case
    {
        const char* what;
        std::string source;
        // Zero means that the message names the file but no line.
        int line;
        // A fragment is enough, as it is searched for anywhere in the error text.
        const char* message;
    };
    const Case cases[] = {
        {"unknown key", head + "item volume 1\n", 4,
         "'volume' names no parameter definition (looked for audio.main.volume)"},
        {"above the limit", head + "item gains 12.5\n", 4, "12.5 lies outside the limits of audio.main.gains"},
        {"below the limit", head + "item pairs -1\n", 4, "-1 lies outside the limits"},
        {"frequency above the limit", head + "item corner 21k\n", 4, "lies outside the limits"},
        {"fraction of an enumeration", head + "item pairs 1.5\n", 4, "'1.5' is not a value its converter reads (whole"},
        {"word for a number", head + "item gains loud\n", 4, "'loud' is not a value its converter reads"},
        {"quoted number", head + "item gains \"3\"\n", 4, "'3' is not a value its converter reads"},
        {"comma as decimal point", head + "item gains 1,5\n", 4, "'1,5' is not a value"},
        {"not storable", head + "item bypass 0\n", 4, "'bypass' (audio.main.bypass) is not storable"},
        {"persistent", head + "item label x\n", 4, "'label' (audio.main.label) is not storable"},
        {"second group of a single-group parameter", head + "item pairs 1\n    group 2\n", 4,
         "'pairs' has one group only, not 2"},
        {"second element of a single-element parameter", head + "item corner 100 200\n", 4,
         "'corner' has one element per group only"},
        {"item without values", head + "item gains\n", 4, "'gains' has no values"},
        {"repeated item", head + "item pairs 1 0\nitem pairs 2 0\n", 5, "item 'pairs' appears twice in this preset"},
        {"fewer elements than the defaults", head + "item pairs 1\n", 4,
         "'pairs' gives 1 of the 2 elements of its definition's defaults"},
        {"repeated preset", head + "preset P\n", 4, "a second preset 'P' in this bank"},
        {"layout of a defined parameter", "registry master\nlayout gains real 0 1\n", 2,
         "'gains' has a definition (audio.main.gains)"},
        {"layout with its limits swapped", "registry master\nlayout extra real 1 0\n", 2,
         "a real layout needs two limits, the smaller first"},
        {"defaults of a declared layout",
         "registry master\nlayout extra real 0 1\nbank B\npreset P\nitem extra default\n", 5,
         "'extra' has no definition, so no default values"},
        {"value outside a declared layout", "registry master\nlayout extra real 0 1\nbank B\npreset P\nitem extra 2\n",
         5, "lies outside the limits"},
        {"unknown registry", "registry nothing\n", 1, "has no parameter registry 'nothing'"},
        {"element that is no registry", "registry plain\n", 1, "has no parameter registry 'plain'"},
        {"registry without an id", "registry noid\n", 1, "registry 'noid' has no hierarchy or no id"},
        {"entry before the registry", "bank B\n", 1, "the first entry must be 'registry'"},
        {"unknown entry", head + "volume 3\n", 4, "unknown entry 'volume'"},
        {"indented line that is no group", head + "item pairs 1\n    item pairs 2\n", 5,
         "an indented line must be a 'group' of the item above"},
        {"group without an item", head + "    group 1\n", 4, "'group' without an item above it"},
        {"item before a preset", "registry master\nbank B\nitem pairs 1\n", 3, "'item' before any 'preset'"},
        {"unclosed quote", head + "item names \"A\n", 4, "the quoted text is not closed"},
        {"invalid UTF-8", head + "item names \xC3\x28\n", 4, "the file is not valid UTF-8"},
        {"two banks in a bank file", head + "bank C\n", 0, "a bank file holds exactly one 'bank', not 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode matters for the last case: two banks are refused in "bank" mode, while "list"
        // mode takes them.
        const auto result = compile("bank", c.source);
        EXPECT_EQ(result.exitCode, 1);
        // Only the end of the path is matched, so the scratch folder's location does not matter.
        const std::string where =
            c.line > 0 ? "input.txt:" + std::to_string(c.line) + ": error: " : "input.txt: error: ";
        EXPECT_NE(result.errorText.find(where), std::string::npos) << result.errorText;
        EXPECT_NE(result.errorText.find(c.message), std::string::npos) << result.errorText;
        // Nothing in this loop deletes out.bin, so a file written by one case can make the cases
        // after it fail too.
        EXPECT_FALSE(scratch.exists("out.bin"));
    }
}

} // namespace
} // namespace zyn
