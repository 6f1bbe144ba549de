/*
 * Builds parameter allocation and remap definitions from small in-memory nodes and compares what
 * they parsed, or the message they failed with. The fixture's helpers do the building; pairsOf
 * then flattens a remap object into plain text pairs, whose order counts in the comparison.
 * Failure cases fix the exact message text, and the last test looks at what a failed build leaves
 * in the object.
 */
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamRemapDef.h"

#include "Tests/Audio/CAudioDefTestSupport.h"

#include <string>
#include <vector>

namespace zyn {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class CAudioParamRemapDefTest : public CAudioDefFixture
{
protected:
    // Copies the texts out so that two lists compare by content and not by pointer.
    static Pairs pairsOf(const CAudioParamRemapDef* remap)
    {
        Pairs pairs;
        for (const CStringPair* pair : remap->pairs())
            pairs.emplace_back(narrowText(pair->origName), narrowText(pair->newName));
        return pairs;
    }
};

TEST_F(CAudioParamRemapDefTest, AllocationReadsItsAttributes)
{
    const auto* alloc = buildOk<CAudioParamAllocDef>(
        {"audio:param-alloc", "alloc", {{"param-name", "^io-params.grouping"}, {"index", "7"}, {"use-all-groups", "true"}}});
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(narrowText(alloc->paramName()), "^io-params.grouping");
    EXPECT_EQ(alloc->index(), 7);
    EXPECT_TRUE(alloc->useAllGroups());
    EXPECT_FALSE(alloc->useAllElements());
    // The name was given, yet no definition is attached: the build keeps it as plain text, caret
    // included.
    EXPECT_EQ(alloc->paramDef(), nullptr);

    // A number that cannot be parsed is no error; the index falls back to 0.
    const auto* noNumber = buildOk<CAudioParamAllocDef>({"audio:param-alloc", "odd", {{"param-name", "x"}, {"index", "abc"}}});
    ASSERT_NE(noNumber, nullptr);
    EXPECT_EQ(noNumber->index(), 0);

    buildExpect({"audio:param-alloc", "nameless", {{"index", "1"}}}, "Invalid parameter name specified.");
}

TEST_F(CAudioParamRemapDefTest, PairsComeFromTheAttributesThenEachContent)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> attrs;
        std::vector<const char*> contents;
        Pairs pairs;
        // Empty for a build that must succeed; with a message given, pairs is not compared.
        const char* message;
    };
    // Parts are separated by exactly one blank: 'a=b c=d' would give two pairs, but two blanks in
    // a row fail the whole string, as does a part with no equals sign or with two.
    const Case cases[] = {
        {{}, {"enable=^bypass-enable group-solo=^io-params.channel-group-solo"},
         {{"enable", "^bypass-enable"}, {"group-solo", "^io-params.channel-group-solo"}}, ""},
        {{{"orig", "a"}, {"new", "/b"}}, {"c=d"}, {{"a", "/b"}, {"c", "d"}}, ""},
        // An empty content is skipped; the attribute pair alone suffices.
        {{{"orig", "a"}, {"new", "b"}}, {""}, {{"a", "b"}}, ""},
        // A trailing equals sign gives an empty new name.
        {{}, {"a=", "b=c"}, {{"a", ""}, {"b", "c"}}, ""},
        {{{"orig", "a"}}, {}, {}, "No remappings defined."},
        {{}, {""}, {}, "No remappings defined."},
        {{}, {"a=b  c=d"}, {}, "Invalid remapping string 'a=b  c=d' defined."},
        {{}, {"a=b c"}, {}, "Invalid remapping string 'a=b c' defined."},
        {{}, {"a=b=c"}, {}, "Invalid remapping string 'a=b=c' defined."},
    };
    int n = 0;
    for (const Case& c : cases) {
        CDefNode node{"audio:param-remap", "", c.attrs, {}};
        for (const char* value : c.contents)
            node.children.push_back({"content", "content", {{"value", value}}, {}});
        const std::string name = "remap" + std::to_string(n++);
        node.name = name.c_str();
        const CObject* made = buildExpect(node, c.message);
        if (!*c.message) {
            EXPECT_EQ(pairsOf(dynamic_cast<const CAudioParamRemapDef*>(made)), c.pairs) << name;
        }
    }
}

TEST_F(CAudioParamRemapDefTest, PairsBeforeAnInvalidPartStay)
{
    // The object is handed out in spite of the failure: 'a=b' is stored before 'c', which has no
    // equals sign, is reached, and it is not taken back.
    CObject* made = nullptr;
    EXPECT_EQ(takeMessage(build({"audio:param-remap", "remap", {}, {{"content", "content", {{"value", "a=b c"}}, {}}}}, &made)),
              "Invalid remapping string 'a=b c' defined.");
    EXPECT_EQ(pairsOf(dynamic_cast<CAudioParamRemapDef*>(made)), (Pairs{{"a", "b"}}));
}

} // namespace
} // namespace zyn
