#include "UI/CStateSwitch.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// A switch whose inputs are the test inputs of StateSwitchTree.xml, any
// objects: element e of an input is its attribute "v<e>". Logs each input it
// is asked to watch.
class CAttrInputSwitch : public CStateSwitch
{
public:
    ZYN_MUST_CHECK CError* watchInput(const CString& name, CString& inputName) override
    {
        CObject* input = nullptr;
        if (CError* error = findObjectChecked(input, name))
            return error;
        inputName = input->getFullName();
        logEvent("watch " + narrowText(name) + " as " + narrowText(inputName));
        return nullptr;
    }
    bool readInput(const CString& inputName, int32_t element, double& value) override
    {
        CObject* input = findObject(inputName);
        const CString attr(("v" + std::to_string(element)).c_str());
        if (!input || !input->findAttr(attr))
            return false;
        value = input->getAttrDouble(attr);
        return true;
    }
};

// An input that asks the switch named by its "switch" for an update when
// its "v0" changes, as a user-interface parameter reports a change.
class CReportingInput : public CObject
{
public:
    ZYN_MUST_CHECK CError* attrV0(CAttrValue&)
    {
        auto* target = dynamic_cast<CStateSwitch*>(findObject(getAttrString("switch")));
        return target ? target->updateStates(false) : nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setAttrHandler("v0", ZYN_ATTR_THUNK(CReportingInput, attrV0));
    }
};

class CStateSwitchTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CObject::registerCreator("test:state-switch", &CObject::createInstance<CAttrInputSwitch>,
                                            &CObject::registerHandlers);
            delete CObject::registerCreator("test:reporting-input", &CObject::createInstance<CReportingInput>,
                                            &CReportingInput::registerHandlers);
        }
        ASSERT_EQ(load("StateSwitchTree.xml"), "");
        panel = root->findObject("panel");
        frame = root->findObject("panel.frame");
        label = root->findObject("panel.label");
        ASSERT_TRUE(panel && frame && label);
        for (const char* input : {"offline", "mode", "echo"})
            ASSERT_EQ(set(root->findObject((std::string("ui.inputs.") + input).c_str()), "switch", "panel.switch"), "");
        eventLog().clear();
    }

    // The switch from its template as "panel.switch"; "" or the error.
    std::string create(const char* tag, const CAttrMap* attrs = nullptr)
    {
        return takeMessage(panel->createChild(sw, tag, "switch", true, attrs, nullptr));
    }
    // Sets an input's element 0 as its parameter would, with its report.
    void input(const char* name, const char* value)
    {
        ASSERT_EQ(set(root->findObject((std::string("ui.inputs.") + name).c_str()), "v0", value), "");
    }
    static std::string attr(CObject* object, const char* name)
    {
        return object ? narrowText(object->getAttrString(name)) : "(none)";
    }
    // The attribute lines of the log, and the log cleared.
    static std::vector<std::string> takeAttrLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : eventLog())
            if (line.rfind("attr ", 0) == 0)
                lines.push_back(line);
        eventLog().clear();
        return lines;
    }

    CAttrInputSwitch* sw = nullptr;
    CObject* panel = nullptr;
    CObject* frame = nullptr;
    CObject* label = nullptr;
};

TEST_F(CStateSwitchTest, ConditionalValuesApplyWhileTheyHoldAndTheDefaultOtherwise)
{
    // The initial state applies at creation, before any report.
    ASSERT_EQ(create("test:offline-switch"), "");
    EXPECT_EQ(takeAttrLines(), (std::vector<std::string>{"attr b=hidden on panel.frame"}));
    const struct
    {
        const char* value;
        const char* expected;
    } steps[] = {{"1", "shown"}, {"0.4", "hidden"}, {"-0.5", "shown"}, {"0", "hidden"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value);
        input("offline", step.value);
        EXPECT_EQ(takeAttrLines(),
                  (std::vector<std::string>{std::string("attr b=") + step.expected + " on panel.frame"}));
    }
}

TEST_F(CStateSwitchTest, LaterStatesWinAndTheDefaultSetsApplyOnlyWhenNoneHolds)
{
    ASSERT_EQ(create("test:overlap-switch"), "");
    const struct
    {
        const char* mode;
        const char* frameA;
        const char* frameB;
        const char* labelC;
    } cases[] = {
        {"0", "default-later", "", "label"},
        {"1", "1|2", "x", ""},
        {"2", "2", "x", ""},
        {"3", "default-later", "x", "label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(set(label, "c", ""), "");
        input("mode", c.mode);
        EXPECT_EQ(attr(frame, "a"), c.frameA);
        EXPECT_EQ(attr(frame, "b"), c.frameB);
        EXPECT_EQ(attr(label, "c"), c.labelC);
    }
    // Every report applies the chosen states again, in document order.
    eventLog().clear();
    input("mode", "2");
    EXPECT_EQ(takeAttrLines(), (std::vector<std::string>{"attr b=x on panel.frame", "attr a=1|2 on panel.frame",
                                                         "attr a=2 on panel.frame"}));
}

TEST_F(CStateSwitchTest, ADefaultStateSetsEachPathOfItsTargetOnEveryUpdate)
{
    ASSERT_EQ(create("test:default-switch"), "");
    // "a  c": the empty name is no attribute; "c", which the state-data
    // lacks, is set empty.
    const std::vector<std::string> once = {"attr c= on panel.label", "attr a=1 on panel.label",
                                           "attr c= on panel.frame", "attr a=1 on panel.frame"};
    EXPECT_EQ(takeAttrLines(), once);
    ASSERT_EQ(takeMessage(sw->updateStates(false)), "");
    EXPECT_EQ(takeAttrLines(), once);
    EXPECT_EQ(sw->entries().count(), 0);
}

TEST_F(CStateSwitchTest, AStateTagSwapsTheTargetsOnlyWhenItChanges)
{
    ASSERT_EQ(create("test:swap-switch"), "");
    // The default state's template replaces the slot, under its name, as
    // the panel's last child.
    CObject* slot = root->findObject("panel.slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(attr(slot, "a"), "A");
    EXPECT_EQ(panel->getChild(panel->getChildCount() - 1), slot);
    EXPECT_EQ(narrowText(sw->templateTag()), "test:slot-a");

    // The swap comes first, so the state's attributes reach the new object.
    input("mode", "1");
    slot = root->findObject("panel.slot");
    EXPECT_EQ(attr(slot, "a"), "B");
    EXPECT_EQ(attr(slot, "b"), "on-b");
    // A state without a tag leaves the template in place.
    input("mode", "2");
    EXPECT_EQ(root->findObject("panel.slot"), slot);
    EXPECT_EQ(attr(slot, "c"), "two");
    EXPECT_EQ(narrowText(sw->templateTag()), "test:slot-b");
    // The same tag again swaps nothing.
    input("mode", "0");
    slot = root->findObject("panel.slot");
    EXPECT_EQ(attr(slot, "a"), "A");
    input("mode", "3");
    EXPECT_EQ(root->findObject("panel.slot"), slot);
}

// Everything a swap needs is checked before anything is destroyed: a target
// that would take the switch along, lies in another or is missing, and a
// template that does not exist, leave every object where it was.
TEST_F(CStateSwitchTest, BadTargetsAndMissingTemplatesDestroyNothing)
{
    const struct
    {
        const char* tag;
        const char* target;
        const char* message;
    } cases[] = {
        {"test:checked-swap-switch", ".",
         "Target 'panel.switch' of a state switch cannot be the switch, hold it or "
         "lie inside it."},
        {"test:checked-swap-switch", "^",
         "Target 'panel' of a state switch cannot be the switch, hold it or lie "
         "inside it."},
        {"test:checked-swap-switch", ".b",
         "Target 'panel.switch.b' of a state switch cannot be the switch, hold it "
         "or lie inside it."},
        {"test:checked-swap-switch", "^slot ^slot", "Target 'panel.slot' lies in target 'panel.slot'."},
        {"test:checked-swap-switch", "^holder.inner ^holder",
         "Target 'panel.holder.inner' lies in target "
         "'panel.holder'."},
        {"test:checked-swap-switch", "^slot ^nowhere", "Unable to find object '^nowhere' ('panel.nowhere')"},
        {"test:missing-template-switch", "^slot", "Run-time template 'test:no-such-slot' does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CObject* slot = root->findObject("panel.slot");
        CObject* holder = root->findObject("panel.holder");
        CAttrMap attrs;
        attrs.setText("target", c.target);
        EXPECT_EQ(create(c.tag, &attrs), c.message);
        EXPECT_EQ(root->findObject("panel.slot"), slot);
        EXPECT_EQ(root->findObject("panel.holder"), holder);
        EXPECT_NE(root->findObject("panel.holder.inner"), nullptr);
        EXPECT_EQ(narrowText(sw->templateTag()), "");
        CObject::destroyTree(sw);
    }
}

TEST_F(CStateSwitchTest, FaultyStatesFailTheSwitchWithTheirMessages)
{
    const struct
    {
        const char* tag;
        const char* message;
    } cases[] = {
        {"test:no-attrs-switch", "Both state-attrs and state-tag are empty in panel.switch.s"},
        {"test:reserved-switch", "Reserved attribute name specified in state-attrs in panel.switch.s"},
        {"test:bad-if-switch", "Invalid integer value 'x'"},
        {"test:missing-input-switch", "Unable to find object 'ui.inputs.none' ('ui.inputs.none')"},
        {"test:missing-target-switch", "Unable to find object '^nowhere' ('panel.nowhere')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(create(c.tag), c.message);
        CObject::destroyTree(sw);
    }
}

TEST_F(CStateSwitchTest, ConditionsReadTheirInputByItsFullNameHoweverItIsWritten)
{
    ASSERT_EQ(create("test:relative-switch"), "");
    EXPECT_EQ(eventLog(),
              (std::vector<std::string>{"watch ^^ui.inputs.mode as ui.inputs.mode",
                                        "watch ui.inputs.mode as ui.inputs.mode",
                                        "watch /ui.inputs.mode as ui.inputs.mode", "attr b=not on panel.frame"}));
    const struct
    {
        const char* v0;
        const char* v1;
        const char* expected;
    } cases[] = {{"2", "0", "held"}, {"3", "0", "held"}, {"0", "5", "held"}, {"0", "4", "not"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.v0) + " " + c.v1);
        ASSERT_EQ(set(root->findObject("ui.inputs.mode"), "v1", c.v1), "");
        input("mode", c.v0);
        EXPECT_EQ(attr(frame, "b"), c.expected);
    }
}

// A state that changes what its switch watches: the update asked for
// meanwhile runs after the one in progress, so the last state applied is
// the one the values now call for.
TEST_F(CStateSwitchTest, AnUpdateAskedForDuringAnUpdateRunsAfterIt)
{
    ASSERT_EQ(create("test:echo-switch"), "");
    EXPECT_EQ(attr(root->findObject("ui.inputs.echo"), "v0"), "1");
    EXPECT_EQ(takeAttrLines(), (std::vector<std::string>{"attr b=zero on panel.label", "attr b=one on panel.label"}));

    // States that keep setting each other's condition stop after a while.
    CObject::destroyTree(sw);
    input("echo", "0");
    CTraceCapture trace;
    ASSERT_EQ(create("test:toggle-switch"), "");
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"State updates keep coming; update dropped // panel.switch"}));
}

} // namespace
} // namespace zyn
