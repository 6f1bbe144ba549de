// Control arrays against the real audio side: objects counted by a title
// list, valued from a parameter through a value list, rebuilt while earlier
// objects still wait for their release, and the commands that change values.

#include "UI/Controls/CControlArray.h"
#include "UI/CValueListAudio.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceClientConnector.h"
#include "Tests/UILists/CListsTestSupport.h"

namespace zyn::test {
namespace {

using Texts = std::vector<std::string>;

// Looks up "routing" afresh for each test. It starts with one object, so tests that need more post
// an input count first. Its values 0 to 3 show as "---", "A", "B" and "C", and picking index 4
// gives "D".
class CControlArrayTest : public CListsFixture
{
protected:
    void SetUp() override
    {
        CListsFixture::SetUp();
        routing = find<CControlArray>("ui.main-window.routing");
        ASSERT_NE(routing, nullptr);
    }
    // Sends the channel counts through the client's connector, with the input count as the first
    // of three integers. The array has its new object count as soon as this returns; pumping the
    // message queue is what then releases the dropped objects, so tests pump when they need a
    // settled child list.
    void postInputCount(uint32_t inputs)
    {
        CInterfaceMessageWriter out{CString("update-io-channel-counts")};
        for (uint32_t v : {inputs, 2u, 0u})
            out.putInt(v);
        client->clientConnector()->postBaseData(out.block());
    }
    static std::string attr(CObject* object, const char* name)
    {
        return narrowText(object->getAttrString(CString(name)));
    }
    static Texts column(CControlArray* array, const char* name)
    {
        Texts out;
        for (int32_t i = 0; i < array->objectCount(); ++i)
            out.push_back(attr(array->object(i), name));
        return out;
    }
    // A pick in the popup of one object.
    CError* pick(CControlArray* array, int32_t object, int32_t index, bool combine = false)
    {
        CAttrMap attrs;
        // A negative object leaves "source" out, as the attribute-mode test needs. Otherwise the
        // object is given by its full path, and the array has to find it again from that.
        if (object >= 0)
            attrs.findOrInsertCStr("source")->value =
                CAttrValue::fromVerbatimString(array->object(object)->getFullName());
        attrs.setInt(CString("index"), index);
        if (combine)
            attrs.findOrInsertCStr("combine-changes")->value = CAttrValue::fromBool(true);
        return array->runEvent(CString("popup-result"), attrs);
    }
    int32_t historyLength() const { return client->undoHistoryTitles().count(); }

    CControlArray* routing = nullptr;
};

TEST_F(CControlArrayTest, ObjectsFollowTheTitleListAndTheValues)
{
    EXPECT_EQ(column(routing, "object-title"), Texts{"L"});
    EXPECT_EQ(column(routing, "object-value-title"), Texts{"A"});
    postInputCount(4);
    CMessageQueue::pump();
    ASSERT_EQ(routing->objectCount(), 4);
    EXPECT_EQ(column(routing, "object-title"), (Texts{"L", "R", "IN3", "IN4"}));
    EXPECT_EQ(column(routing, "object-index"), (Texts{"0", "1", "2", "3"}));
    EXPECT_EQ(column(routing, "object-index-incr"), (Texts{"1", "2", "3", "4"}));
    // Routing 1, 2, 0, 0: the items valued 1, 2 and 0.
    EXPECT_EQ(column(routing, "object-value"), (Texts{"1", "2", "0", "0"}));
    EXPECT_EQ(column(routing, "object-value-title"), (Texts{"A", "B", "---", "---"}));
    // An item marked unavailable shows without its marker; a value no item
    // carries has no title and takes the error state.
    setPlain("ui.in-routing-bridge", {3, 9}, 2);
    EXPECT_EQ(column(routing, "object-value-title"), (Texts{"A", "B", "C", "?"}));
    // Elements 2 and 3 now hold 3 and 9. No item has the value 9, so object 3 reports -1 instead
    // of the number stored in the parameter.
    EXPECT_EQ(column(routing, "object-value"), (Texts{"1", "2", "3", "-1"}));
    EXPECT_FALSE(routing->object(2)->isStateSet(CString("error")));
    EXPECT_TRUE(routing->object(3)->isStateSet(CString("error")));
    // Names from outside are shown as written.
    setText("ui.in-channel-names-bridge", 0, "{object-index}");
    EXPECT_EQ(attr(routing->object(0), "object-title"), "{object-index}");
}

TEST_F(CControlArrayTest, RebuiltTwiceBeforeTheReleasesArePumped)
{
    postInputCount(4);
    CMessageQueue::pump();
    CView* first = routing->object(0);
    // Four objects shrink to one and grow to three with no pump between. Object 0 survives both
    // steps; the three dropped ones stay children until the pump, while two new objects take names
    // that dropped ones still hold.
    postInputCount(1);
    postInputCount(3);
    // The dropped objects wait, hidden, beside the new ones of their names.
    ASSERT_EQ(routing->objectCount(), 3);
    EXPECT_EQ(routing->object(0), first);
    int32_t hidden = 0;
    for (int32_t i = 0; i < routing->getChildCount(); ++i)
        hidden += routing->getChild(i)->getAttrBool("is-hidden");
    EXPECT_EQ(hidden, 3);
    CView* live = routing->object(2);
    EXPECT_FALSE(live->getAttrBool("is-hidden"));
    // The path of object 2 also fits a hidden, dropped object. The pick must reach the live one:
    // index 2 stores 2 in element 2, and the live object then shows "B".
    ASSERT_EQ(takeMessage(pick(routing, 2, 2)), "");
    EXPECT_EQ(plainValues("ui.in-routing-bridge")[2], 2.0);
    EXPECT_EQ(attr(live, "object-value-title"), "B");

    CMessageQueue::pump();
    int32_t views = 0;
    // The array also has children that are no views, such as its "ui-param-values", so the cast
    // keeps them out of the count.
    for (int32_t i = 0; i < routing->getChildCount(); ++i)
        views += dynamic_cast<CView*>(routing->getChild(i)) != nullptr;
    EXPECT_EQ(views, 3);
    EXPECT_EQ(routing->object(2), live);
    EXPECT_EQ(column(routing, "object-index"), (Texts{"0", "1", "2"}));
    ASSERT_EQ(takeMessage(pick(routing, 1, 4)), "");
    EXPECT_EQ(attr(routing->object(1), "object-value-title"), "D");
}

TEST_F(CControlArrayTest, APickIsOneUndoStep)
{
    postInputCount(4);
    CMessageQueue::pump();
    auto* unique = find<CControlArray>("ui.main-window.unique");
    ASSERT_NE(unique, nullptr);
    ASSERT_EQ(unique->objectCount(), 4);
    struct Case
    {
        const char* name;
        CControlArray* array;
        int32_t object;
        int32_t index;
        bool combine;
        // Expected values of the first four elements. The cases run in order on one instance, so
        // each starts from the result of the one before; the first starts from 1, 2, 0, 0.
        std::vector<double> routingAfter;
    };
    // The plain array lets two inputs share a channel: its first pick leaves 1 in elements 0 and
    // 3. The unique array does not: from 1, 2, 4, 1, picking 2 for object 0 clears element 1;
    // picking 1 for object 2 then clears element 3.
    const Case cases[] = {
        {"a pick", routing, 3, 1, false, {1, 2, 0, 1}},
        {"a pick into one group step", routing, 2, 4, true, {1, 2, 4, 1}},
        // The picked channel is taken from every other input.
        {"unique values", unique, 0, 2, false, {2, 0, 4, 1}},
        {"unique values in one group step", unique, 2, 1, true, {2, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = historyLength();
        ASSERT_EQ(takeMessage(pick(c.array, c.object, c.index, c.combine)), "");
        const std::vector<double> values = plainValues("ui.in-routing-bridge");
        EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 4), c.routingAfter);
        // One step is added even where a unique pick writes two elements, with or without
        // "combine-changes".
        EXPECT_EQ(historyLength(), before + 1);
    }
}

// An ignored pick is silent: no error, no changed value, no undo step. The last two are checked at
// the end, over the whole run of picks.
TEST_F(CControlArrayTest, PicksThatNameNoObjectOrItemAreIgnored)
{
    postInputCount(2);
    CMessageQueue::pump();
    const std::vector<double> before = plainValues("ui.in-routing-bridge");
    const int32_t history = historyLength();
    CAttrMap unknownSource;
    unknownSource.findOrInsertCStr("source")->value = CAttrValue::fromVerbatimString(CString("ui.no-such-object"));
    unknownSource.setInt(CString("index"), 1);
    EXPECT_EQ(takeMessage(routing->runEvent(CString("popup-result"), unknownSource)), "");
    for (int32_t index : {-1, 5, 99})
        EXPECT_EQ(takeMessage(pick(routing, 1, index)), "") << index;
    // An object whose index is negative picks nothing.
    ASSERT_EQ(takeMessage(routing->object(1)->setAttrInt(CString("object-index"), -1, true)), "");
    EXPECT_EQ(takeMessage(pick(routing, 1, 1)), "");
    EXPECT_EQ(plainValues("ui.in-routing-bridge"), before);
    EXPECT_EQ(historyLength(), history);
}

TEST_F(CControlArrayTest, ToggleDefaultValue)
{
    postInputCount(4);
    CMessageQueue::pump();
    auto toggle = [&](int32_t k) {
        CAttrMap attrs;
        attrs.setInt(CString("object-index"), k);
        EXPECT_EQ(takeMessage(routing->runEvent(CString("toggle-default-value"), attrs)), "");
        return plainValues("ui.in-routing-bridge")[1];
    };
    // Element 1's default is 2.
    setPlain("ui.in-routing-bridge", {5}, 1);
    // From 5, the first toggle stores the default 2 and remembers 5, the second brings 5 back, and
    // the third returns to 2 with 5 still remembered for the last check below.
    EXPECT_EQ(toggle(1), 2.0);
    EXPECT_EQ(toggle(1), 5.0);
    EXPECT_EQ(toggle(1), 2.0);
    // Only objects of the array name an element.
    const std::vector<double> before = plainValues("ui.in-routing-bridge");
    for (int32_t k : {-1, 4, 1000000})
        toggle(k);
    EXPECT_EQ(plainValues("ui.in-routing-bridge"), before);
    // Another "element" keeps its own saved values: at the default, a fresh
    // map gives the default back.
    ASSERT_EQ(takeMessage(routing->setAttrInt(CString("element"), 7, true)), "");
    EXPECT_EQ(toggle(1), 2.0);
}

TEST_F(CControlArrayTest, AttributeModeForwardsThePick)
{
    auto* array = find<CControlArray>("ui.main-window.attr-mode");
    auto* picks = find<CTestPickRecorder>("ui.picks");
    ASSERT_NE(array, nullptr);
    ASSERT_NE(picks, nullptr);
    picks->picks.clear();
    EXPECT_EQ(column(array, "object-value-title"), Texts{"80%"});
    // This array keeps its value in its own "object-value" attribute, so the pick names no source.
    // Index 2 gives the value 2 and the title "125%", which the recorder joins as "2|2|125%".
    ASSERT_EQ(takeMessage(pick(array, -1, 2)), "");
    EXPECT_EQ(attr(array, "object-value"), "2");
    EXPECT_EQ(column(array, "object-value-title"), Texts{"125%"});
    EXPECT_EQ(picks->picks, Texts{"2|2|125%"});
    ASSERT_EQ(takeMessage(pick(array, -1, 3)), "");
    EXPECT_EQ(picks->picks.size(), 1u);

    CAttrMap byText;
    byText.setText(CString("string"), CString("100%"));
    ASSERT_EQ(takeMessage(array->runEvent(CString("set-object-value-by-string"), byText)), "");
    EXPECT_EQ(column(array, "object-value-title"), Texts{"100%"});
    byText.setText(CString("string"), CString("100"));
    ASSERT_EQ(takeMessage(array->runEvent(CString("set-object-value-by-string"), byText)), "");
    EXPECT_EQ(attr(array, "object-value"), "1");
}

TEST_F(CControlArrayTest, ErrorStatesAndTheDisabledArray)
{
    auto* counted = find<CControlArray>("ui.main-window.counted");
    ASSERT_NE(counted, nullptr);
    ASSERT_EQ(counted->objectCount(), 2);
    // No values parameter: no value, so the state goes where the object's
    // "object-state-path" points.
    EXPECT_EQ(column(counted, "object-value"), (Texts{"-1", "-1"}));
    EXPECT_EQ(attr(counted->object(0), "object-state-path"), ".mark");
    // The path ".mark" leads from the object to its child "mark". The child carries the error
    // state and the object stays free of it, whereas in the routing array the object itself takes
    // the state.
    EXPECT_TRUE(counted->object(0)->findChild(CString("mark")) != nullptr);
    EXPECT_TRUE(dynamic_cast<CView*>(counted->object(0)->findChild(CString("mark")))->isStateSet(CString("error")));
    EXPECT_FALSE(counted->object(0)->isStateSet(CString("error")));

    auto* inactive = find<CControlArray>("ui.main-window.inactive");
    ASSERT_NE(inactive, nullptr);
    EXPECT_TRUE(inactive->isDisabled());
    // Clearing the attribute does not enable this array, so isDisabled() depends on more than
    // "is-disabled". For the routing array, setting the attribute is enough to disable it.
    ASSERT_EQ(takeMessage(inactive->setAttrInt(CString("is-disabled"), 0, true)), "");
    EXPECT_TRUE(inactive->isDisabled());
    EXPECT_FALSE(routing->isDisabled());
    ASSERT_EQ(takeMessage(routing->setAttrInt(CString("is-disabled"), 1, true)), "");
    EXPECT_TRUE(routing->isDisabled());
}

TEST_F(CControlArrayTest, AGrowthThatFailsKeepsTheObjectsMade)
{
    struct Case
    {
        const char* tag;
        const char* message;
    };
    // Both tags make the very first object fail, one by the type of what is created and one by the
    // template lookup, so no object has been made and the count stays 0.
    const Case cases[] = {
        {"test:not-a-view", "Object is not a view."},
        {"test:no-such-template", "Run-time template 'test:no-such-template' does not exist."},
    };
    CObject* window = root->findObject(CString("ui.main-window"));
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CAttrMap attrs;
        attrs.setText(CString("object-tag"), CString(c.tag));
        attrs.setText(CString("object-count"), CString("-1"));
        CControlArray* array = nullptr;
        ASSERT_EQ(takeMessage(window->createChild(array, CString("ui:control-array"),
                                                  CString(("failing" + std::to_string(n++)).c_str()), false, &attrs,
                                                  nullptr)),
                  "");
        EXPECT_EQ(array->objectCount(), 0);
        CError* error = array->changeObjectCount(3);
        ASSERT_NE(error, nullptr);
        // The array adds its own location, named as its class is documented.
        int32_t own = 0;
        // The location lines are read first, because takeMessage() below takes the error over.
        for (int32_t i = 0; i < error->lineCount(); ++i) {
            const std::string line = narrowText(error->line(i));
            own += line.rfind("Sources/UI/CControlArray( ", 0) == 0;
            EXPECT_EQ(line.find("Controls/CControlArray"), std::string::npos) << line;
        }
        EXPECT_GE(own, 1);
        EXPECT_EQ(takeMessage(error), c.message);
        EXPECT_EQ(array->objectCount(), 0);
        EXPECT_EQ(takeMessage(array->updateItemValues()), "");
    }
    CAttrMap none;
    CControlArray* untagged = nullptr;
    EXPECT_EQ(takeMessage(window->createChild(untagged, CString("ui:control-array"), CString("untagged"), false, &none,
                                              nullptr)),
              "Object tag not defined.");
}

TEST_F(CControlArrayTest, AUIParamThatGoesIsForgotten)
{
    // Destroys the parameter object and leaves the array in place. The array must drop its pointer
    // at this moment, or the pick and the toggle below would work on a destroyed object.
    CObject::destroyTree(root->findObject(CString("ui.main-window.routing.ui-param-values")));
    EXPECT_EQ(routing->valuesParam(), nullptr);
    const std::vector<double> before = plainValues("ui.in-routing-bridge");
    EXPECT_EQ(takeMessage(pick(routing, 0, 2)), "");
    CAttrMap toggle;
    toggle.setInt(CString("object-index"), 0);
    EXPECT_EQ(takeMessage(routing->runEvent(CString("toggle-default-value"), toggle)), "");
    EXPECT_EQ(plainValues("ui.in-routing-bridge"), before);
    ASSERT_EQ(takeMessage(routing->updateItemValues()), "");
    EXPECT_EQ(column(routing, "object-value"), Texts{"-1"});

    // The same for a list's role.
    auto* full = list("full");
    // The list loses its grouping parameter; rebuild() then gives an empty list and no error.
    CObject::destroyTree(full->findChild(CString("ui-param-grouping")));
    EXPECT_EQ(takeMessage(full->rebuild()), "");
    EXPECT_EQ(texts(full->values()), Texts{});
}

} // namespace
} // namespace zyn::test
