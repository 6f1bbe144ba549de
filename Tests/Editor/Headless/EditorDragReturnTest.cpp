// A slider drag that comes back onto the pixel it was pressed on leaves the
// value as it found it. In the shipped editor, at each interface scale, a
// knob is pressed, moved away in steps as a hand moves it and brought back,
// then let go there: the band sliders (in 5- and 1-pixel steps, below the
// press pixel and across it, from a value off 0 dB, a group of bands, fine
// with Shift, the band of the underlay group following under Ctrl), the
// output slider and the precision sliders of the global settings. Each
// value ends where it began bit for bit, as the audio side and the host
// hold it, and the undo history is as it was: no step is added and the
// redoable one stays. Rows that end one pixel beside the press pixel are
// the controls: they change the value, as one step in place of the
// redoable one.

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CCursor.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CControlSurface.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kDragReturnHostClass = u"ZynEditorDragReturnHostWindow";

constexpr const char* kDragReturnGains = "plugin.modMain.modBrisalBSQ.gains";
constexpr const char* kDragReturnOutGain = "plugin.modMain.modOutGain.gain";
constexpr const char* kDragReturnPrecisions[] = {"drag-precision", "mouse-wheel-precision"};
// The band the band rows drag.
constexpr int32_t kDragReturnBand = 4;

enum class DragReturnSlider { kBand, kOutput, kDragPrecision, kWheelPrecision };

struct DragReturnRow
{
    const char* name;
    DragReturnSlider slider;
    // The moves along the slider in screen pixels, each from where the
    // pointer is: down or right is positive.
    std::vector<int32_t> moves;
    // The dragged band's start in dB. With Ctrl, the underlay group's band
    // starts a dB below it.
    double startDb = 0.0;
    // Shift held for the moves, not at the press: fine motion.
    bool fine = false;
    // Ctrl held from the press: the band of the underlay group follows.
    bool ctrl = false;
    // The band's two neighbours selected with it, off 0 dB themselves.
    bool group = false;
};

void PrintTo(const DragReturnRow& row, std::ostream* out)
{
    *out << row.name;
}

using DragReturnState = std::map<std::string, std::string>;

std::string dragReturnBits(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

class EditorDragReturnTest : public CMainWindowUserTest,
                             public ::testing::WithParamInterface<std::tuple<DragReturnRow, double>>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAtScaleWithTheAudioSide(kDragReturnHostClass, std::get<1>(GetParam())));
        for (const char* name : kDragReturnPrecisions)
            m_storedSettings.push_back(setting(name));
    }
    void TearDown() override
    {
        for (const uint32_t key : {CVirtualKey::kShift, CVirtualKey::kControl})
            CHeadlessDesktop::setKeyState(key, false);
        // The precision settings live in the global store, which outlasts
        // the test.
        for (size_t i = 0; root && i < m_storedSettings.size(); ++i)
            if (auto* shared = sharedSetting(kDragReturnPrecisions[i])) {
                EXPECT_EQ(takeMessage(shared->storeValue(CString(m_storedSettings[i].c_str()))), "");
            }
        closeAtScale();
    }

    static bool isPrecision(DragReturnSlider slider)
    {
        return slider == DragReturnSlider::kDragPrecision || slider == DragReturnSlider::kWheelPrecision;
    }
    CSharedAttribute* sharedSetting(const char* name) const
    {
        return dynamic_cast<CSharedAttribute*>(
            root->findObject(CString((std::string("ui.global-data.") + name).c_str())));
    }
    std::string setting(const char* name) const
    {
        CSharedAttribute* shared = sharedSetting(name);
        return shared ? narrowText(shared->getAttrString(name)) : "missing";
    }

    // Everything a drag may change, each value bit for bit: the values of
    // the edited and the underlay group as the audio side holds them, what
    // the host holds of each host parameter, the undo history's titles and
    // position, and the precision settings.
    DragReturnState state() const
    {
        DragReturnState values;
        for (int32_t group = 0; group < 2; ++group) {
            const std::string prefix = "group " + std::to_string(group + 1);
            for (int32_t band = 0; band < 16; ++band)
                values[prefix + " band " + std::to_string(band)] =
                    dragReturnBits(audioValue(kDragReturnGains, band, group));
            values[prefix + " output"] = dragReturnBits(audioValue(kDragReturnOutGain, 0, group));
        }
        if (auto* list =
                dynamic_cast<CAudioExtParamList*>(instance->audioRoot->findObject(CString("plugin.ext-param-list"))))
            for (int32_t i = 0; i < list->count(); ++i)
                if (CAudioExtParam* item = list->entry(i))
                    values["host " + narrowText(item->extName())] = dragReturnBits(item->lastNormalized());
        std::string history;
        for (const std::string& title : undoTitles())
            history += title + " | ";
        values["history"] = history + "position " + std::to_string(client->undoHistoryPos());
        // A setting is kept as text, written back with four decimals: "0.8"
        // and "0.8000" are the same setting.
        for (const char* name : kDragReturnPrecisions)
            values[name] = dragReturnBits(std::stod(setting(name)));
        return values;
    }
    // What differs between two states, a line each.
    static std::string changes(const DragReturnState& before, const DragReturnState& after)
    {
        std::string text;
        for (const auto& [name, value] : after) {
            const auto found = before.find(name);
            const std::string old = found == before.end() ? "(none)" : found->second;
            if (old != value)
                text += name + ": " + old + " -> " + value + "\n";
        }
        return text;
    }
    // The last value each host parameter was sent that differs from what
    // the host held before the drag, a line each.
    std::string heardAtTheEnd(const DragReturnState& before) const
    {
        std::map<std::string, double> last;
        for (const test::CEditorHostLog::Call& call : hostLog.calls)
            if (call.kind == "automate")
                last[call.name] = call.value;
        std::string text;
        for (const auto& [name, value] : last) {
            const auto found = before.find("host " + name);
            if (found == before.end() || found->second != dragReturnBits(value))
                text += name + " heard " + dragReturnBits(value) + " last\n";
        }
        return text;
    }

    // The start of a band row: the band (with the group its neighbours,
    // with Ctrl the underlay's band) off 0 dB, each an edit of its own.
    void prepare(const DragReturnRow& row)
    {
        if (row.startDb != 0.0)
            setBandDb(kDragReturnBand, row.startDb);
        if (row.group) {
            setBandDb(kDragReturnBand - 1, -3.3);
            setBandDb(kDragReturnBand + 1, 1.7);
        }
        if (row.ctrl)
            setBandDb(kDragReturnBand, row.startDb - 1.0, 1);
    }
    // An edit made and undone, so that it can be redone: an edit that adds
    // a step of its own drops it.
    void makeAStepRedoable()
    {
        setBandDb(11, 5.0, 1);
        click(main, button("history.button-undo"));
        ASSERT_NEAR(bandDb(11, 1), 0.0, 0.01);
        ASSERT_EQ(client->undoHistoryPos() + 2, client->undoHistoryTitles().count()) << "the edit is redoable";
    }

    // The window of the precision sliders, opened from the settings window.
    CWindowRenderer* openGlobalSettings()
    {
        const std::string row = std::string(kMainButtonRow).substr(std::string("ui.main-window").size());
        CWindowRenderer* settings = openFrom(main, row + ".settings");
        return settings ? openFrom(settings, ".body.windows.global-settings") : nullptr;
    }

    // The row's knob pressed, moved as a hand moves it (time passes between
    // the moves, so that the surface writes what they moved) and let go
    // where the pointer is; the state before the press is kept.
    void drag(const DragReturnRow& row)
    {
        CWindowRenderer* window = main;
        CControlSurface* surface = bands;
        int32_t point = kDragReturnBand;
        if (row.slider == DragReturnSlider::kOutput) {
            surface = find<CControlSurface>(std::string(kEqPanelPath) + ".output.graph.control-surface");
            point = 0;
        } else if (isPrecision(row.slider)) {
            window = openGlobalSettings();
            ASSERT_NE(window, nullptr);
            surface = inWindow<CControlSurface>(window, std::string(".body.precisions.sliders.") +
                                                            (row.slider == DragReturnSlider::kDragPrecision
                                                                 ? "drag-precision"
                                                                 : "mouse-wheel-precision"));
            point = 0;
        }
        ASSERT_NE(surface, nullptr);
        settle();
        const bool vertical = !isPrecision(row.slider);
        ASSERT_GT(surface->sliderBars().count(), point);
        const CControlSurfaceSliderBar& bar = surface->sliderBars()[point];
        const CViewRect& view = surface->lastTotalRect();
        const int32_t x =
            int32_t(window->actualX() + (vertical ? view.x + bar.rect.x + bar.rect.width / 2.0 : bar.pixelPos[0]));
        const int32_t y = int32_t(window->actualY() + (vertical ? bar.pixelPos[1] : view.y + view.height / 2.0));
        if (row.group) {
            // Sliders give up their selection at each release; a group is
            // what other controls may have selected.
            surface->clearSelection(false);
            for (int32_t band = kDragReturnBand - 1; band <= kDragReturnBand + 1; ++band)
                surface->addToSelection({0, band}, true);
        }
        m_before = state();
        hostLog.calls.clear();
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
        if (row.ctrl)
            CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y));
        settle();
        if (row.fine)
            CHeadlessDesktop::setKeyState(CVirtualKey::kShift, true);
        for (const int32_t move : row.moves) {
            int32_t cx = 0;
            int32_t cy = 0;
            CCursor::getPosition(cx, cy);
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, vertical ? cx : cx + move,
                                                vertical ? cy + move : cy));
            letTimePass(40);
            settle();
            m_travel += move;
        }
        int32_t cx = 0;
        int32_t cy = 0;
        CCursor::getPosition(cx, cy);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, cx, cy));
        for (const uint32_t key : {CVirtualKey::kShift, CVirtualKey::kControl})
            CHeadlessDesktop::setKeyState(key, false);
        settle();
        // The parameter updates the gesture held back come in.
        letTimePass(300);
        settle();
    }

    DragReturnState m_before;
    int32_t m_travel = 0;

private:
    std::vector<std::string> m_storedSettings;
};

TEST_P(EditorDragReturnTest, AValueEndsWhereItBeganOnlyOnThePressPixel)
{
    const DragReturnRow& row = std::get<0>(GetParam());
    ASSERT_NO_FATAL_FAILURE(prepare(row));
    ASSERT_NO_FATAL_FAILURE(makeAStepRedoable());
    ASSERT_NO_FATAL_FAILURE(drag(row));
    const std::string changed = changes(m_before, state());
    if (m_travel == 0) {
        EXPECT_EQ(changed, "");
        EXPECT_EQ(heardAtTheEnd(m_before), "");
    } else {
        EXPECT_NE(changed, "");
        if (!isPrecision(row.slider)) {
            EXPECT_EQ(client->undoHistoryPos() + 1, client->undoHistoryTitles().count())
                << "the edit is a step of its own in place of the redoable one";
        }
    }
    EXPECT_EQ(hostLog.bracketFault(), "");
}

const DragReturnRow kDragReturnRows[] = {
    {"BandUpFiveUpFiveDownFiveDownFive", DragReturnSlider::kBand, {-5, -5, 5, 5}},
    {"BandInOnePixelSteps", DragReturnSlider::kBand, {-1, -1, -1, 1, 1, 1}},
    {"BandBelowAndBack", DragReturnSlider::kBand, {3, 3, -6}},
    {"BandAcrossThePressPixelAndBack", DragReturnSlider::kBand, {-5, 9, -4}},
    // 2.7 dB and 1.7 dB are values whose way through the normalised range
    // and back lands an ulp off.
    {"BandFromAValueOffZero", DragReturnSlider::kBand, {-5, -5, 5, 5}, 2.7},
    {"BandsOfAGroup", DragReturnSlider::kBand, {-5, -5, 5, 5}, -6.1, false, false, true},
    {"BandFineWithShift", DragReturnSlider::kBand, {-1, -2, -3, -7, 4, 6, 3}, 1.3, true},
    {"BandWithItsUnderlayUnderCtrl", DragReturnSlider::kBand, {-1, -2, -3, -7, 4, 6, 3}, 2.7, false, true},
    {"Output", DragReturnSlider::kOutput, {-5, -5, 5, 5}},
    {"DragPrecision", DragReturnSlider::kDragPrecision, {-5, -5, -5, -5, 5, 5, 5, 5}},
    {"WheelPrecision", DragReturnSlider::kWheelPrecision, {5, 5, 5, 5, -5, -5, -5, -5}},
    // The controls: one pixel beside the press pixel is a change.
    {"BandEndingOnePixelAbove", DragReturnSlider::kBand, {-5, -5, 5, 4}},
    {"OutputEndingOnePixelBelow", DragReturnSlider::kOutput, {-5, -5, 5, 6}},
    {"DragPrecisionEndingOnePixelLeft", DragReturnSlider::kDragPrecision, {-5, -5, -5, -5, 5, 5, 5, 4}},
};

INSTANTIATE_TEST_SUITE_P(Row, EditorDragReturnTest,
                         ::testing::Combine(::testing::ValuesIn(kDragReturnRows), ::testing::Values(1.0, 0.8, 1.25)),
                         [](const ::testing::TestParamInfo<std::tuple<DragReturnRow, double>>& info) {
                             return std::string(std::get<0>(info.param).name) + "At" +
                                    std::to_string(int(std::get<1>(info.param) * 100.0 + 0.5));
                         });

} // namespace
} // namespace zyn
