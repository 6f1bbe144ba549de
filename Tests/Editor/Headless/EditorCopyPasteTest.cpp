// Copy and paste of a read-out's text in the shipped editor, end to end: a
// right click on a band's gain, the output gain, the instance's name or a
// channel or group name opens the small popup beside it, and its Copy and
// Paste buttons, clicked with mouse messages on the headless desktop, fill
// the clipboard with the read-out's whole text or replace that text with the
// clipboard's, then close the popup. A pasted value reaches the audio side
// and the host as a typed one does, and is refused where a typed one is.

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Audio/CAudioParam.h"
#include "Platform/CClipboard.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowMessageId.h"
#include "UI/CParamBridge.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace zyn {
namespace {

const char16_t* const kCopyPasteHostClass = u"ZynEditorCopyPasteHostWindow";

class EditorCopyPasteTest : public CMainWindowUserTest
{
protected:
    void TearDown() override { closeAtScale(); }

    // The editor at a scale with the audio side, and an empty clipboard.
    void openAtScale(double scale)
    {
        ASSERT_NO_FATAL_FAILURE(openAtScaleWithTheAudioSide(kCopyPasteHostClass, scale));
        CClipboard::setText(u"", 0);
    }

    static std::string textOf(const CTextView* view)
    {
        return view && view->wrapper()->paragraphCount() ? narrowText(view->wrapper()->getParagraph(0).text) : "";
    }
    static std::string clipboardText()
    {
        std::u16string units;
        if (!CClipboard::getText(units))
            return "<none>";
        return std::string(units.begin(), units.end());
    }

    // The read-out right-clicked in its middle, as the user's mouse does it,
    // and the popup that opened, laid out and drawn; null when none did.
    CWindowRenderer* rightClick(CWindowRenderer* window, const CView* field)
    {
        if (!field)
            return nullptr;
        const int32_t before = windowData()->openWindows().count();
        const double x = field->lastTotalRect().width / 2;
        const double y = field->lastTotalRect().height / 2;
        mouseAt(CWindowMessageId::kMouseMove, window, field, x, y);
        mouseAt(CWindowMessageId::kRButtonDown, window, field, x, y);
        mouseAt(CWindowMessageId::kRButtonUp, window, field, x, y);
        CMessageQueue::pump();
        settle();
        EXPECT_EQ(windowData()->openWindows().count(), before + 1) << "a right click opened no window";
        CWindowRenderer* popup = windowData()->openWindows().count() == before + 1 ? lastWindow() : nullptr;
        // At the read-out's left edge, below it, or above it where it sits
        // in the lower half of its window.
        CScreenRect at;
        if (popup && CWindowGeometry::getScreenRect(popup->windowHandle(), at)) {
            const CViewRect& r = field->lastTotalRect();
            const double top = window->actualY() + r.y;
            EXPECT_NEAR(at.left, window->actualX() + r.x, 1.0);
            EXPECT_TRUE(std::abs(at.top - (top + r.height)) <= 1.0 || std::abs(at.bottom - top) <= 1.0)
                << "the popup spans " << at.top << " to " << at.bottom << ", the read-out " << top << " to "
                << top + r.height;
        }
        return popup;
    }
    // One of the popup's buttons ("copy" or "paste") clicked; the popup
    // closed by it.
    void clickButton(CWindowRenderer* popup, const char* button)
    {
        const int32_t before = windowData()->openWindows().count();
        CView* view = inWindow(popup, std::string(".frame.") + button);
        ASSERT_NE(view, nullptr);
        clickMiddle(popup, view);
        settle();
        EXPECT_EQ(windowData()->openWindows().count(), before - 1) << button << " left its popup open";
    }
    // A right click on the read-out and one of the buttons of the popup it
    // opened; the popup must be the copy/paste popup of that read-out.
    void copyOrPaste(CWindowRenderer* window, const CView* field, const char* button)
    {
        ASSERT_NE(field, nullptr);
        CWindowRenderer* popup = rightClick(window, field);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup, window);
        EXPECT_EQ(narrowText(popup->contentView()->getAttrString("owner-label")), narrowText(field->getFullName()))
            << "the popup acts on the read-out clicked";
        ASSERT_NO_FATAL_FAILURE(clickButton(popup, button));
    }

    // The read-outs the user edits, each in the window that shows it,
    // opened as the user opens it.
    enum class Field {
        kBand3Gain,
        kBand9Gain,
        kOutputGain,
        kInstanceName,
        kChannelLabel,
        kGroupName,
    };
    CTextView* field(Field which, CWindowRenderer*& window)
    {
        window = main;
        switch (which) {
        case Field::kBand3Gain: return dynamic_cast<CTextView*>(gainLabel(3));
        case Field::kBand9Gain: return dynamic_cast<CTextView*>(gainLabel(9));
        case Field::kOutputGain:
            return readoutIn(find<CObject>("ui.main-window.background.eq-panel.eq.output.graph.ruler-values"));
        case Field::kInstanceName:
            return find<CTextView>("ui.main-window.background.title.title-panel.instance-frame.instance-name");
        case Field::kChannelLabel: return routingName("chanlabels", window);
        case Field::kGroupName: return routingName("groupnames", window);
        }
        return nullptr;
    }
    static CTextView* readoutIn(const CObject* ruler)
    {
        for (int32_t i = 0; ruler && i < ruler->getChildCount(); ++i)
            if (auto* view = dynamic_cast<CTextView*>(ruler->getChild(i));
                view && view->getTag() == CString("ui:readout"))
                return view;
        return nullptr;
    }
    // The first name of the names window that the routing window's button
    // opens ("chanlabels" or "groupnames"), that window in `window`.
    CTextView* routingName(const char* button, CWindowRenderer*& window)
    {
        CWindowRenderer* routing = openFrom(main, std::string(kMainButtonRow).substr(14) + ".routing");
        window = routing ? openFrom(routing, std::string(".body.buttons.") + button) : nullptr;
        return window ? inWindow<CTextView>(window, ".body.names.object0.frame.name") : nullptr;
    }
    // A parameter's value in dB as the audio side holds it, through the
    // bridge's own text (three decimals).
    double dbOf(const char* bridge, const char* param, int32_t element) const
    {
        CString text;
        find<CParamBridge>(bridge)->formatPlainValue(text, audioValue(param, element), 0, 3);
        return std::atof(narrowText(text).c_str());
    }
    std::string stringParam(const char* name, int32_t element) const
    {
        CAudioParam* param = audioParam(name);
        if (!param)
            return "<none>";
        CCriticalSectionLock hold(param->lock());
        return narrowText(param->getStringValue(0, element));
    }
    size_t undoSteps() const { return size_t(client->undoHistoryTitles().count()); }
    std::string lastStep() const
    {
        const CPtrArray<CString>& titles = client->undoHistoryTitles();
        return titles.isEmpty() ? "" : narrowText(*titles[titles.count() - 1]);
    }

    // The audio side holds a band gain at this many dB.
    double bandDbAt(int32_t band) const { return dbOf("ui.gains-bridge", "plugin.modMain.modBrisalBSQ.gains", band); }

    // An element of a value in dB set as an edit of the editor's own.
    void setDbOf(const char* bridge, int32_t element, double db)
    {
        auto* values = find<CParamBridge>(bridge);
        CParamValue plain;
        plain.v[0] = values->parsePlainValue(CString(std::to_string(db).c_str()), 0);
        ASSERT_TRUE(values->beginUndo(0, false, -1, nullptr));
        values->setPlainValue(0, element, plain);
        values->submitUndo();
        settle();
    }
    // A double click on the field opens its edit box; its text is erased,
    // the units typed and Enter pressed. A unit the US keyboard has no key
    // for comes as the window raises the key of a layout that has it: the
    // character as the key's code, no modifier held.
    void typeInto(const CView* field, const std::u16string& units)
    {
        ASSERT_NE(field, nullptr);
        doubleClickAt(main, field, field->lastTotalRect().width / 2, field->lastTotalRect().height / 2);
        settle();
        ASSERT_NE(editBoxOf(field), nullptr) << "the double click opened the box";
        eraseAndType("");
        for (const char16_t unit : units) {
            if (unit < 0x80) {
                typeText(std::string(1, char(unit)));
                continue;
            }
            CAttrMap press;
            press.setInt("is-alt", 0);
            press.setInt("is-ctrl", 0);
            press.setInt("is-shift", 0);
            press.setInt("keycode", int32_t(unit));
            EXPECT_EQ(takeMessage(main->runEvent("key-press", press)), "");
        }
        pressKey(CVirtualKey::kReturn);
        settle();
    }
};

// At each scale: a right click on a band's gain opens the popup at it;
// Copy puts the gain's text on the clipboard and changes nothing; a right
// click on another band's gain and Paste give that band the copied value,
// one undo step the host hears as one edit of that band alone. Each time the
// button closes the popup. The open popup is pictured over the main window.
TEST_F(EditorCopyPasteTest, AGainCopiedToAnotherBandChangesItAsTypingWould)
{
    struct Row
    {
        double scale;
        const char* suffix;
    };
    for (const Row& row : {Row{0.8, "80"}, Row{1.0, "100"}, Row{1.25, "125"}}) {
        SCOPED_TRACE(row.suffix);
        ASSERT_NO_FATAL_FAILURE(openAtScale(row.scale));
        findBands();
        ASSERT_NO_FATAL_FAILURE(setBandDb(3, -4.5));
        CView* from = gainLabel(3);
        CView* to = gainLabel(9);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        ASSERT_EQ(textOf(dynamic_cast<CTextView*>(from)), "-4.5");
        ASSERT_EQ(textOf(dynamic_cast<CTextView*>(to)), "0.0");
        hostLog.calls.clear();
        const size_t steps = undoSteps();

        CWindowRenderer* popup = rightClick(main, from);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popupWindow(), popup);
        writeDesktopPicture(std::string("copy-paste@") + row.suffix + ".png", "the copy/paste popup");
        writePicture(popup, std::string("label-copy-paste-open@") + row.suffix + ".png");
        ASSERT_NO_FATAL_FAILURE(clickButton(popup, "copy"));
        EXPECT_EQ(clipboardText(), "-4.5");
        EXPECT_EQ(undoSteps(), steps) << "a copy changes nothing";
        EXPECT_TRUE(hostLog.calls.empty());

        ASSERT_NO_FATAL_FAILURE(copyOrPaste(main, to, "paste"));
        EXPECT_NEAR(bandDbAt(9), -4.5, 0.01);
        EXPECT_NEAR(bandDbAt(3), -4.5, 0.01);
        EXPECT_EQ(textOf(dynamic_cast<CTextView*>(to)), "-4.5") << "the pasted text replaced the whole value";
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(lastStep().rfind("Band gains change", 0), 0u) << lastStep();
        EXPECT_EQ(hostLog.sequenceOf("1EQ9"), "begin automate end");
        EXPECT_EQ(hostLog.bracketFault(), "");
        for (const test::CEditorHostLog::Call& call : hostLog.calls)
            EXPECT_EQ(call.name, "1EQ9") << "only the band pasted into";
        EXPECT_EQ(windowData()->openWindows().count(), 1);
        hostLog.detach();
        closeHostWindow();
    }
}

// Every kind of read-out the user edits takes a paste as its whole new text
// and keeps it where a typed text is kept; a text that a value's characters
// or converter refuse changes nothing, as typed it would change nothing.
TEST_F(EditorCopyPasteTest, EveryEditedReadOutTakesAPasteAsItsWholeText)
{
    ASSERT_NO_FATAL_FAILURE(openAtScale(1.0));
    findBands();
    ASSERT_NO_FATAL_FAILURE(setBandDb(3, -4.5));
    constexpr const char* kGains = "plugin.modMain.modBrisalBSQ.gains";
    constexpr const char* kOutputGain = "plugin.modMain.modOutGain.gain";
    struct Case
    {
        const char* name;
        Field from;
        Field into;
        const char* shown;     // the text the field shows afterwards
        bool isStep;           // the paste made one undo step
        const char* hostHeard; // the host parameter that heard one edit; null: the host heard nothing
        // Where the audio side keeps the field's value: the parameter and
        // its element, and for a value in dB the bridge that reads it out.
        const char* param;
        int32_t element;
        const char* bridge;
        const char* held; // the parameter's text, or its value in dB
    };
    const Case cases[] = {
        {"the instance's name into a gain: no digit in it", Field::kInstanceName, Field::kBand9Gain, "0.0", false,
         nullptr, kGains, 9, "ui.gains-bridge", "0.0"},
        {"the instance's name into a group's name", Field::kInstanceName, Field::kGroupName, "Unnamed instance", true,
         nullptr, "plugin.modMain.io-params.group-names", 0, nullptr, "Unnamed instance"},
        {"a gain into the output gain", Field::kBand3Gain, Field::kOutputGain, "-4.5", true, "1OGain", kOutputGain, 0,
         "ui.outgain-bridge", "-4.5"},
        {"a gain into the instance's name", Field::kBand3Gain, Field::kInstanceName, "-4.5", true, nullptr,
         "plugin.modMain.instance-name", 0, nullptr, "-4.5"},
        {"a gain into a channel's label", Field::kBand3Gain, Field::kChannelLabel, "-4.5", true, nullptr,
         "plugin.modMain.io-params.in-channel-names", 0, nullptr, "-4.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWindowRenderer* window = nullptr;
        CTextView* from = field(c.from, window);
        ASSERT_NO_FATAL_FAILURE(copyOrPaste(window, from, "copy"));
        const std::string copied = textOf(from);
        EXPECT_EQ(clipboardText(), copied);
        CTextView* into = field(c.into, window);
        ASSERT_NE(into, nullptr);
        ASSERT_NE(textOf(into), copied) << "the field must show another text first";
        hostLog.calls.clear();
        const size_t steps = undoSteps();
        ASSERT_NO_FATAL_FAILURE(copyOrPaste(window, into, "paste"));
        EXPECT_EQ(textOf(into), c.shown);
        EXPECT_EQ(undoSteps(), steps + (c.isStep ? 1 : 0));
        if (c.hostHeard) {
            EXPECT_EQ(hostLog.sequenceOf(c.hostHeard), "begin automate end");
            EXPECT_EQ(hostLog.bracketFault(), "");
        } else {
            EXPECT_TRUE(hostLog.calls.empty())
                << "the first call: " << hostLog.calls[0].kind << " " << hostLog.calls[0].name;
        }
        if (c.bridge)
            EXPECT_NEAR(dbOf(c.bridge, c.param, c.element), std::atof(c.held), 0.001);
        else
            EXPECT_EQ(stringParam(c.param, c.element), c.held);
        EXPECT_EQ(windowData()->getKeyFocusView(), nullptr) << "no box took the keys";
        // Back to the main window alone.
        while (windowData()->openWindows().count() > 1) {
            ASSERT_EQ(takeMessage(windowData()->closeWindowTree(lastWindow())), "");
            settle();
        }
    }
}

// A gain pasted or typed with the minus sign documents and web pages write
// (U+2212) is negative, as with '-'; the host hears one edit of that value.
TEST_F(EditorCopyPasteTest, AMinusSignPastedOrTypedIntoAGainIsNegative)
{
    ASSERT_NO_FATAL_FAILURE(openAtScale(1.0));
    struct Target
    {
        Field field;
        const char* bridge;
        const char* param;
        int32_t element;
        const char* hostName;
    };
    const Target band{Field::kBand9Gain, "ui.gains-bridge", "plugin.modMain.modBrisalBSQ.gains", 9, "1EQ9"};
    const Target output{Field::kOutputGain, "ui.outgain-bridge", "plugin.modMain.modOutGain.gain", 0, "1OGain"};
    struct Case
    {
        const char* name;
        const char16_t* text;
        bool typed;
        Target into;
        double db;
    };
    const Case cases[] = {
        {"minus sign pasted into a band", u"\u22123.5", false, band, -3.5},
        {"hyphen-minus pasted into a band", u"-3.5", false, band, -3.5},
        {"no sign pasted into a band", u"3.5", false, band, 3.5},
        {"minus sign typed into a band", u"\u22123.5", true, band, -3.5},
        {"hyphen-minus typed into a band", u"-3.5", true, band, -3.5},
        {"no sign typed into a band", u"3.5", true, band, 3.5},
        {"minus sign pasted into the output", u"\u22123.5", false, output, -3.5},
        {"hyphen-minus pasted into the output", u"-3.5", false, output, -3.5},
        {"no sign pasted into the output", u"3.5", false, output, 3.5},
        {"minus sign typed into the output", u"\u22123.5", true, output, -3.5},
        {"hyphen-minus typed into the output", u"-3.5", true, output, -3.5},
        {"no sign typed into the output", u"3.5", true, output, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(setDbOf(c.into.bridge, c.into.element, 0.0));
        CWindowRenderer* window = nullptr;
        CTextView* into = field(c.into.field, window);
        ASSERT_NE(into, nullptr);
        ASSERT_EQ(textOf(into), "0.0");
        hostLog.calls.clear();
        const size_t steps = undoSteps();
        if (c.typed) {
            ASSERT_NO_FATAL_FAILURE(typeInto(into, c.text));
        } else {
            const std::u16string units = c.text;
            CClipboard::setText(units.data(), uint32_t(units.size()));
            ASSERT_NO_FATAL_FAILURE(copyOrPaste(window, into, "paste"));
        }
        EXPECT_NEAR(dbOf(c.into.bridge, c.into.param, c.into.element), c.db, 0.01);
        EXPECT_EQ(textOf(into), c.db < 0 ? "-3.5" : "3.5");
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(hostLog.sequenceOf(c.into.hostName), "begin automate end");
        for (const test::CEditorHostLog::Call& call : hostLog.calls)
            EXPECT_EQ(call.name, c.into.hostName) << "only the value edited";
        EXPECT_EQ(windowData()->getKeyFocusView(), nullptr) << "no box kept the keys";
    }
}

} // namespace
} // namespace zyn
