/*
 * Checks how a link definition parses its attributes: the two port references, the state it
 * belongs to and the list of bypass states. Both tests run a table in which each row builds a link
 * under a fresh name and gives either the expected values or the message of a refusal. A null
 * entry leaves the attribute out altogether, which is a different input from an empty string.
 */
#include "Audio/CAudioProcessLinkDef.h"

#include "Tests/Audio/CAudioDefTestSupport.h"

#include <string>
#include <vector>

namespace zyn {
namespace {

using CAudioProcessLinkDefTest = CAudioDefFixture;

TEST_F(CAudioProcessLinkDefTest, PortReferencesGiveProcessesAndPortsOrTheirMessage)
{
    struct Case
    {
        const char* src;
        const char* dst;
        const char* srcProcess;
        int32_t srcPort;
        const char* dstProcess;
        int32_t dstPort;
        const char* message;
    };
    // A reference is a process name with an optional port after one slash, 0 if absent.
    // Hexadecimal needs a prefix: a/#10 is 16, a/010 is decimal 10 and a/1F is refused. The source
    // is checked before the destination, and within a reference the port before the process, so /x
    // is reported for its port though its process is empty too. The large negative number would
    // wrap to 0 in 32 bits and must still be refused.
    const Case cases[] = {
        {"modMainPre", "modBypass/1", "modMainPre", 0, "modBypass", 1, ""},
        {"*", "*/0", "*", 0, "*", 0, ""},
        {"a/0x10", "b/0X10", "a", 16, "b", 16, ""},
        {"a/#10", "b/$10", "a", 16, "b", 16, ""},
        {"a/010", "b/-0", "a", 10, "b", 0, ""},
        // Out of 32 bits the number saturates instead of wrapping round.
        {"a/4294967296", "b", "a", 2147483647, "b", 0, ""},
        {nullptr, nullptr, "", 0, "", 0, "No 'src' attribute defined."},
        {"a", nullptr, "", 0, "", 0, "No 'dst' attribute defined."},
        {"a/1F", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value 'a/1F' specified."},
        {"a/", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value 'a/' specified."},
        {"a/-1", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value 'a/-1' specified."},
        {"a/1/2", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value 'a/1/2' specified."},
        {"a/-4294967296", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value 'a/-4294967296' specified."},
        {"a/#FFFFFFFF", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value 'a/#FFFFFFFF' specified."},
        {"/2", "b", "", 0, "", 0, "Invalid process in the 'src' attribute value '/2' specified."},
        {"/x", "b", "", 0, "", 0, "Invalid port in the 'src' attribute value '/x' specified."},
        {"a", "b/x", "", 0, "", 0, "Invalid port in the 'dst' attribute value 'b/x' specified."},
        {"a", "/3", "", 0, "", 0, "Invalid process in the 'dst' attribute value '/3' specified."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "link" + std::to_string(n++);
        CDefNode node{"audio:process-link", name.c_str(), {}};
        if (c.src)
            node.attrs.push_back({"src", c.src});
        if (c.dst)
            node.attrs.push_back({"dst", c.dst});
        const CObject* made = buildExpect(node, c.message);
        // A refused link has no values to compare. Skipping it also keeps the null entries out of
        // the label below, which builds a string from both.
        if (*c.message)
            continue;
        const std::string label = std::string(c.src) + " " + c.dst;
        const auto* link = dynamic_cast<const CAudioProcessLinkDef*>(made);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(narrowText(link->srcProcess()), c.srcProcess) << label;
        EXPECT_EQ(link->srcPort(), c.srcPort) << label;
        EXPECT_EQ(narrowText(link->dstProcess()), c.dstProcess) << label;
        EXPECT_EQ(link->dstPort(), c.dstPort) << label;
        // No row sets a state, so each link must carry the default of -1.
        EXPECT_EQ(link->stateId(), -1) << label;
    }
}

TEST_F(CAudioProcessLinkDefTest, StateAndBypassStateIds)
{
    struct Case
    {
        const char* stateId;
        const char* bypass;
        int32_t state;
        std::vector<int32_t> bypassIds;
        const char* message;
    };
    // Empty or non-numeric text gives the default state -1, whereas an explicit -2 is refused. The
    // bypass list is more lenient and drops what it can't use: from "1 -2  x 3 " the negative
    // number, the word and the extra blanks disappear, leaving 1 and 3.
    const Case cases[] = {
        {nullptr, nullptr, -1, {}, ""},
        {"", "", -1, {}, ""},
        {"abc", "7", -1, {7}, ""},
        {nullptr, "0 2", -1, {0, 2}, ""},
        {"3", "1 -2  x 3 ", 3, {1, 3}, ""},
        {"#10", "0x10", 16, {16}, ""},
        {"-2", nullptr, 0, {}, "Invalid state identifier '-2' specified."},
        // Wrapped, this would read as state 1. The attribute store keeps a
        // whole number as an integer, so the message quotes it saturated.
        {"-4294967295", nullptr, 0, {}, "Invalid state identifier '-2147483648' specified."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "state" + std::to_string(n++);
        // Source and destination are always given, since a link without them is refused and the
        // state attributes would go untested.
        CDefNode node{"audio:process-link", name.c_str(), {{"src", "a"}, {"dst", "b"}}};
        if (c.stateId)
            node.attrs.push_back({"state-id", c.stateId});
        if (c.bypass)
            node.attrs.push_back({"bypass-state-id", c.bypass});
        const CObject* made = buildExpect(node, c.message);
        if (*c.message)
            continue;
        const auto* link = dynamic_cast<const CAudioProcessLinkDef*>(made);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->stateId(), c.state) << name;
        EXPECT_EQ(std::vector<int32_t>(link->bypassStateIds().begin(), link->bypassStateIds().end()), c.bypassIds)
            << name;
    }
}

} // namespace
} // namespace zyn
