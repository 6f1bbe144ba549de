/*
 * Checks how the text of a condition is compiled and then evaluated against input values.
 * Compiling splits the text into groups at "|" and conditions at "&", and asks the inputs object
 * for the full name of each input; evaluating later reads the values by that name. The list holds
 * when one group has all its conditions met. A fake inputs object stands between the two steps, so
 * a test compiles first and then fills in the values under full names such as "ui.a".
 */
#include "UI/CStateConditionList.h"
#include "UI/CStateConditionInputs.h"

#include "Tests/Core/CObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Inputs named "x" or "^x" are watched as "ui.x"; "missing" is not found.
// Values are read by full name and element.
class CFakeConditionInputs : public CStateConditionInputs
{
public:
    ZYN_MUST_CHECK CError* watchInput(const CString& name, CString& inputName) override
    {
        std::string text = narrowText(name);
        if (text == "missing" || text.empty())
            return CError::add(nullptr, ZYN_HERE, "", "@zynstr_Test_watchInput_NotFound No input '%1'", name);
        if (text[0] == '^')
            text.erase(0, 1);
        inputName = CString(("ui." + text).c_str());
        return nullptr;
    }
    // An unknown name, a negative element or one past the end returns false and leaves value
    // untouched. Watching a name does not store a value for it, so a watched input can still fail
    // to be read.
    bool readInput(const CString& inputName, int32_t element, double& value) override
    {
        auto found = values.find(narrowText(inputName));
        if (found == values.end() || element < 0 || size_t(element) >= found->second.size())
            return false;
        value = found->second[size_t(element)];
        return true;
    }
    std::map<std::string, std::vector<double>> values;
};

// The compiled list as text: groups joined by " | ", conditions by " & ",
// each "input[element]=values" or "input[element]!=values".
std::string describeConditions(const CStateConditionList& list)
{
    std::string text;
    for (const CStateConditionGroup* group : list.groups()) {
        if (!text.empty())
            text += " | ";
        // The text may already hold earlier groups, so it cannot tell whether this is the group's
        // first condition.
        bool first = true;
        for (const CStateCondition* condition : group->conditions()) {
            if (!first)
                text += " & ";
            first = false;
            text += narrowText(condition->inputName()) + "[" + std::to_string(condition->element()) + "]" +
                    (condition->isNegated() ? "!=" : "=");
            for (int32_t i = 0; i < condition->values().count(); ++i)
                text += (i ? " " : "") + std::to_string(condition->values()[i]);
        }
    }
    return text;
}

// The compiled form, or the error's message.
std::string compiledConditions(const char* text, const char* defaultInput)
{
    CFakeConditionInputs inputs;
    CStateConditionList list;
    // On an error only the message is returned, so conditions compiled before the fault do not
    // show here.
    const std::string message = takeMessage(list.compile(text, defaultInput, inputs, "ui.switch"));
    return message.empty() ? describeConditions(list) : message;
}

TEST(CStateConditionListTest, TextsCompileToGroupsOfConditionsOrToTheirErrors)
{
    struct Case
    {
        const char* text;
        const char* defaultInput;
        const char* expected; // the compiled form or the error message
    };
    // Empty pieces are dropped but blank ones count: "a=" leaves one piece, taken as values for
    // the default input, while "a= " leaves an input with an empty value list. Signs on both sides
    // of "=" negate once and do not cancel out. In "a![2]=1" the "!" is not next to the "=", so it
    // stays in the name. Only spaces separate values, though other blanks are trimmed at the ends.
    // Element 4294967299 becomes 0, not the 3 that wrapping to 32 bits would give.
    const Case cases[] = {
        // Separators, blanks and empty pieces.
        {"a=1|b=2", "", "ui.a[0]=1 | ui.b[0]=2"},
        {"a=1||b=2", "", "ui.a[0]=1 | ui.b[0]=2"},
        {"|a=1|b=2|", "", "ui.a[0]=1 | ui.b[0]=2"},
        {"a = 1 | b = 2", "", "ui.a[0]=1 | ui.b[0]=2"},
        {"a==1|b=2", "", "ui.a[0]=1 | ui.b[0]=2"},
        {"a=1&b=2|a=3", "", "ui.a[0]=1 & ui.b[0]=2 | ui.a[0]=3"},
        {" a\t=\r\n1  2\n", "", "ui.a[0]=1 2"},
        // Values and negation.
        {"a=1 2 3", "", "ui.a[0]=1 2 3"},
        {"a!=1 2", "", "ui.a[0]!=1 2"},
        {"a=!1 2", "", "ui.a[0]!=1 2"},
        {"a != ! 1", "", "ui.a[0]!=1"},
        {"a=0x10 0X10 #10 $10 -3", "", "ui.a[0]=16 16 16 16 -3"},
        {"a=2147483647 -2147483647", "", "ui.a[0]=2147483647 -2147483647"},
        // Elements: the bracket text as it stands, 0 when it is no number.
        {"a[3]=1", "", "ui.a[3]=1"},
        {"a[ 3]=1", "", "ui.a[0]=1"},
        {"a[x]=1", "", "ui.a[0]=1"},
        {"a[3]b=1", "", "ui.a[3]=1"},
        {"a[4294967299]=1", "", "ui.a[0]=1"},
        {"a[2]!=1", "", "ui.a[2]!=1"},
        {"a![2]=1", "", "ui.a![2]=1"},
        {"a[2=1", "", "ui.a[2[0]=1"},
        // The default input, and a relative name kept as the full name.
        {"1 2", "def", "ui.def[0]=1 2"},
        {"=x", "def", "Invalid integer value 'x'"},
        {"a=", "def", "Invalid integer value 'a'"},
        {"!1", "def", "ui.def[0]!=1"},
        {"^a=1", "", "ui.a[0]=1"},
        // Errors.
        {"1 2", "", "Default bridge name is not set."},
        {"a=", "", "Default bridge name is not set."},
        {"=", "", "Invalid 'if' attribute syntax."},
        {"a=1=2", "", "Invalid 'if' attribute syntax."},
        {"|||", "", "Condition group list cannot be empty: '|||'"},
        {"", "", "Condition group list cannot be empty: ''"},
        {"a=1|&", "", "Condition list cannot be empty: '&'"},
        {"a=1|&&|b=2", "", "Condition list cannot be empty: '&&'"},
        {"a=1| & |b=2", "", "Default bridge name is not set."},
        {"a= ", "", "Value list cannot be empty: 'a= '"},
        {"a=!", "", "Value list cannot be empty: 'a=!'"},
        {"a=1 !2", "", "The '!' sign is only allowed before the list of values: '1 !2'"},
        {"a=!!1", "", "The '!' sign is only allowed before the list of values: '!1'"},
        {"a=+3", "", "Invalid integer value '+3'"},
        {"a=1,2", "", "Invalid integer value '1,2'"},
        {"a=1.0", "", "Invalid integer value '1.0'"},
        {"a=1\t2", "", "Invalid integer value '1\t2'"},
        // Beyond 31 bits no number: never a value that wrapped or saturated.
        {"a=2147483648", "", "Invalid integer value '2147483648'"},
        {"a=#FFFFFFFF", "", "Invalid integer value '#FFFFFFFF'"},
        {"a=1&missing=2", "", "No input 'missing'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' default '" + c.defaultInput + "'");
        EXPECT_EQ(compiledConditions(c.text, c.defaultInput), c.expected);
    }
}

TEST(CStateConditionListTest, ErrorsNameTheSwitchAndStopAtTheFirstFault)
{
    CFakeConditionInputs inputs;
    CStateConditionList list;
    // The fault in "b=x" ends compiling before "c=y" is reached. The condition for b is already in
    // its group by then, without a name or values, which is why the list is described with "[0]="
    // at its end. The first line of the error is the message; the second gives the source position
    // and the switch.
    const std::vector<std::string> lines = takeLines(list.compile("a=1|b=x|c=y", "", inputs, "ui.switch"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Invalid integer value 'x'");
    EXPECT_NE(lines[1].find("Sources/UI/CStateConditionList("), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" // ui.switch"), std::string::npos) << lines[1];
    // What was read before the fault stays.
    EXPECT_EQ(describeConditions(list), "ui.a[0]=1 | [0]=");
}

TEST(CStateConditionListTest, ValuesAreRoundedHalfAwayFromZeroAndComparedWithTheList)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* text;
        std::vector<double> a;
        double b;
        bool holds;
    };
    // Rounding turns 0.5 into 1 and -0.5 into -1, but 2.49 into 2 and -0.49 into 0. A value of
    // 1e12 must not be limited to 2147483647, or it would match that listed value. Not-a-number
    // matches nothing, so "=" fails and "!=" holds.
    const Case cases[] = {
        {"a=1|b=2", {0}, 2, true},
        {"a=1&b=2", {0}, 2, false},
        {"a=1&b=2", {1}, 2, true},
        {"a=1 2 3", {3}, 0, true},
        {"a=1 2 3", {4}, 0, false},
        {"a!=1 2", {3}, 0, true},
        {"a!=1 2", {2}, 0, false},
        {"a=1", {0.5}, 0, true},
        {"a=-1", {-0.5}, 0, true},
        {"a=2", {2.49}, 0, true},
        {"a=3", {2.5}, 0, true},
        {"a=0", {-0.49}, 0, true},
        {"a[2]=7", {0, 0, 7}, 0, true},
        {"a[1]=7", {0, 0, 7}, 0, false},
        // Beyond the integer range or not a number: no listed value.
        {"a=2147483647", {1e12}, 0, false},
        {"a=-2147483647", {-1e12}, 0, false},
        {"a=0", {nan}, 0, false},
        {"a!=0", {nan}, 0, true},
    };
    for (const Case& c : cases) {
        // Uses the first value of a, so each case has to give at least one.
        SCOPED_TRACE(std::string(c.text) + " a[0] " + std::to_string(c.a[0]));
        CFakeConditionInputs inputs;
        CStateConditionList list;
        ASSERT_EQ(takeMessage(list.compile(c.text, "", inputs, "ui.switch")), "");
        // Set after compiling, because holds reads the inputs when it is called. The value of b is
        // supplied even where the text does not mention it.
        inputs.values = {{"ui.a", c.a}, {"ui.b", {c.b}}};
        EXPECT_EQ(list.holds(inputs, "ui.switch"), c.holds);
    }
}

TEST(CStateConditionListTest, AnInputThatIsNotWatchedHoldsAndIsTracedAtEachReading)
{
    CFakeConditionInputs inputs;
    CStateConditionList list;
    ASSERT_EQ(takeMessage(list.compile("c=5&a=1|c=6", "", inputs, "ui.switch")), "");
    // "c" was accepted when compiling but gets no value here, so each reading of it fails.
    inputs.values = {{"ui.a", {0}}};
    CTraceCapture trace;
    // The first group fails on "a"; the second holds on the missing "c".
    EXPECT_TRUE(list.holds(inputs, "ui.switch"));
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"No UIParam for ui.c // ui.switch", "No UIParam for ui.c // ui.switch"}));
    // Cleared so that the next check sees only the lines of the second evaluation.
    trace.lines.clear();
    // With a at 1 the first group holds, so the second is not read and "c" is traced once instead
    // of twice. The empty switch name also leaves out the " // " ending.
    inputs.values["ui.a"] = {1};
    EXPECT_TRUE(list.holds(inputs, ""));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"No UIParam for ui.c"}));
    // An empty list holds nowhere.
    EXPECT_FALSE(CStateConditionList().holds(inputs, ""));
}

} // namespace
} // namespace zyn
