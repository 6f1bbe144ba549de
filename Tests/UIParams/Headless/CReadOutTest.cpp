// Read-outs against the real audio side: the value text shown, typed
// values, drags and wheel steps, each edit one undo step on the audio
// parameter; the shown element, inactive parameters and plain fields.

#include "UI/CGlobalSettings.h"
#include "UI/CTextWrapper.h"
#include "UI/Controls/CReadOut.h"

#include "Tests/UIParams/Headless/CUIControlsFixture.h"

namespace zyn::test {
namespace {

using Msg = CWindowMessageId;

class CReadOutTest : public CUIControlsFixture
{
protected:
    void SetUp() override
    {
        CUIControlsFixture::SetUp();
        settings = find<CGlobalSettings>("ui.global-settings");
        gain = readout("gain");
        ASSERT_NE(gain, nullptr);
        ASSERT_NE(gain->uiParam(), nullptr);
    }

    CReadOut* readout(const char* name) const
    {
        return find<CReadOut>((std::string("ui.main-window.readouts.") + name).c_str());
    }
    static std::string title(const CReadOut* r) { return narrowText(r->getAttrString("title")); }
    // What the parameter's converter writes for the element.
    static std::string valueText(CReadOut* r, int32_t element = 0)
    {
        CString text;
        r->uiParam()->getValueText(element, text, -1, -1, 0);
        return narrowText(text);
    }
    // The edit box's answer to its owner, as it sends it on Enter.
    std::string type(CReadOut* r, const char* text)
    {
        CAttrMap attrs;
        attrs.findOrInsertCStr("text")->value = CAttrValue::fromVerbatimString(CString(text));
        attrs.setInt("is-cancelled", 0);
        const std::string message = takeMessage(r->runEvent("editbox-text-changed", attrs));
        CMessageQueue::pump();
        return message;
    }
    double outputGain() const { return audioValues("modOutGain.gain", 0)[0]; }
    double plainOf(double normalized) const { return gain->uiParam()->bridge()->normalizedToPlain(normalized, 0); }

    CGlobalSettings* settings = nullptr;
    CReadOut* gain = nullptr;
};

TEST_F(CReadOutTest, ItShowsTheValueTextOfItsElement)
{
    EXPECT_EQ(gain->element(), 0);
    EXPECT_FALSE(valueText(gain).empty());
    EXPECT_EQ(title(gain), valueText(gain));
    EXPECT_EQ(narrowText(gain->wrapper()->getParagraph(0).text), valueText(gain));
    EXPECT_FALSE(gain->isDisabledInTree());
    EXPECT_NE(gain->uiParamController(), nullptr);
    // Without "element" in its definition a read-out shows element 0.
    CReadOut* routing = readout("routing");
    EXPECT_EQ(routing->element(), 0);
    EXPECT_EQ(title(routing), valueText(routing));

    // No element: the default text, and the view is disabled.
    ASSERT_EQ(takeMessage(gain->setAttrValue("element", CAttrValue::fromInt(-1), true)), "");
    EXPECT_EQ(title(gain), "?");
    EXPECT_TRUE(gain->isDisabledInTree());
    ASSERT_EQ(takeMessage(gain->setAttrValue("element", CAttrValue::fromInt(0), true)), "");
    EXPECT_EQ(title(gain), valueText(gain));
    EXPECT_FALSE(gain->isDisabledInTree());

    // A parameter that is not active: disabled, with the default text.
    CReadOut* idle = readout("idle");
    EXPECT_EQ(title(idle), "none");
    EXPECT_TRUE(idle->isDisabledInTree());
}

TEST_F(CReadOutTest, ATypedValueIsOneUndoStepAndTheSameTextNone)
{
    const double before = outputGain();
    ASSERT_EQ(type(gain, " -3.5 "), "");
    EXPECT_NE(outputGain(), before);
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});
    EXPECT_EQ(title(gain), valueText(gain)) << "the parameter's own text of the new value";
    EXPECT_NE(title(gain).find("-3.5"), std::string::npos) << title(gain);

    // The text shown, typed again (blanks around it ignored): no edit.
    clearRecord();
    const double now = outputGain();
    ASSERT_EQ(type(gain, (" " + title(gain) + " ").c_str()), "");
    EXPECT_EQ(outputGain(), now);
    EXPECT_EQ(requestsNamed("create-undo-data").size(), 0u);
    EXPECT_EQ(history().size(), 1u);

    // Text the converter cannot read leaves value and text as they were.
    const std::string shown = title(gain);
    ASSERT_EQ(type(gain, "loud"), "");
    EXPECT_EQ(outputGain(), now);
    EXPECT_EQ(title(gain), shown);
}

TEST_F(CReadOutTest, DragsAndTheWheelEditTheShownElementOneStepEach)
{
    const char* path = "ui.main-window.readouts.gain";
    const double start = gain->uiParam()->getNormalizedValue(0).v[0];
    mouse(Msg::kMouseMove, path, 20, 15);
    mouse(Msg::kLButtonDown, path, 20, 15);
    mouse(Msg::kMouseMove, path, 20, 12);
    mouse(Msg::kMouseMove, path, 20, 10);
    mouse(Msg::kLButtonUp, path, 20, 10);
    // Up is more: five pixels at the drag precision.
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(start + 5 * settings->dragFactor()));
    EXPECT_EQ(requestsNamed("create-undo-data").size(), 1u);
    EXPECT_EQ(title(gain), valueText(gain));

    clearRecord();
    const double dragged = gain->uiParam()->getNormalizedValue(0).v[0];
    wheel(path, -1);
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(dragged - settings->wheelFactor()));
    EXPECT_EQ(requestsNamed("create-undo-data").size(), 1u);
    EXPECT_EQ(title(gain), valueText(gain));

    // With no element shown nothing is edited: neither drags nor the wheel.
    ASSERT_EQ(takeMessage(gain->setAttrValue("element", CAttrValue::fromInt(-1), true)), "");
    clearRecord();
    const double held = outputGain();
    mouse(Msg::kMouseMove, path, 20, 15);
    mouse(Msg::kLButtonDown, path, 20, 15);
    mouse(Msg::kMouseMove, path, 20, 5);
    mouse(Msg::kLButtonUp, path, 20, 5);
    wheel(path, 1);
    EXPECT_EQ(outputGain(), held);
    EXPECT_EQ(requestsNamed("create-undo-data").size(), 0u);
}

TEST_F(CReadOutTest, TheWheelOnADiscreteParameterMovesOnePlainUnit)
{
    CReadOut* routing = readout("routing");
    auto value = [&] { return audioValues("io-params.in-routing", 0)[0]; };
    const double start = value();
    wheel("ui.main-window.readouts.routing", 1);
    EXPECT_EQ(value(), start + 1);
    EXPECT_EQ(title(routing), valueText(routing));
}

TEST_F(CReadOutTest, APlainFieldTakesItsTypedTextAsTitle)
{
    CReadOut* plain = readout("plain");
    EXPECT_EQ(plain->uiParam(), nullptr);
    EXPECT_EQ(plain->uiParamController(), nullptr) << "no controller without a parameter";
    EXPECT_EQ(plain->getChildCount(), 0);
    find<CObject>("ui.picks")->listenObject(plain->getFullName(), CString("text-changed"), CString("note"));
    plain->wrapper()->updateParagraphText(0, CString("  {x} 007 "));
    ASSERT_EQ(takeMessage(plain->onTextChanged()), "");
    EXPECT_EQ(title(plain), "{x} 007") << "trimmed, and kept as typed";
    // "text-changed" after every finished typing, also when nothing changed.
    ASSERT_EQ(takeMessage(plain->onTextChanged()), "");
    EXPECT_EQ(logLines("note").size(), 2u);
    // Drags and the wheel do what a text view does with them: nothing here.
    wheel("ui.main-window.readouts.plain", 1);
    EXPECT_EQ(requestNames(), std::vector<std::string>{});
}

} // namespace
} // namespace zyn::test
