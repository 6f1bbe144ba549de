// The main window's equaliser panel of the shipped document against the
// real audio side: its layout at the three interface scales (drawn and
// written as pictures), a band slider dragged with the mouse, the group
// rows, the rulers following the band count, and the curve and group tools.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"
#include "Tests/Support/Instance/CEditorHostLog.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CSharedAttribute.h"
#include "Core/LibraryStartup.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CCursor.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CControlSurface.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CSelectorGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kEqPanelHostClass = u"ZynEditorEqPanelHostWindow";
const std::string kEq = "ui.main-window.background.eq-panel.eq";

class EditorEqPanelTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kEqPanelHostClass, 100, 50)); }
    void TearDown() override
    {
        CHeadlessDesktop::key(CVirtualKey::kControl, false);
        hostLog.detach();
        closeHostWindow();
        if (uiScale() != 1.0)
            restartAt(1.0);
    }

    // The editor's main window at the scale, laid out and drawn.
    void openMain(double scale = 1.0)
    {
        if (uiScale() != scale) {
            ASSERT_NO_FATAL_FAILURE(restartAt(scale));
        }
        ASSERT_EQ(open(host), "");
        renderer = dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
        ASSERT_NE(renderer, nullptr);
        CObject* main = root->findObject(CString("ui.main-window"));
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
        ASSERT_EQ(takeMessage(renderer->createWindow(main->getAttrDouble("width") * scale,
                                                     main->getAttrDouble("height") * scale)),
                  "");
        render();
        render();
        client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
        ASSERT_NE(client, nullptr);
        bands = eq<CControlSurface>("bands.graph.control-surface");
        ASSERT_NE(bands, nullptr);
    }
    // The host's part, until the test ends (the audio side must live as
    // long).
    void listenAsHost() { ASSERT_EQ(takeMessage(hostLog.attach(*instance)), ""); }
    void render()
    {
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
    }

    template <class T = CView>
    T* eq(const std::string& path) const
    {
        T* found = dynamic_cast<T*>(root->findObject(CString((kEq + "." + path).c_str())));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    CParamBridge* bridge(const char* name) const
    {
        return dynamic_cast<CParamBridge*>(root->findObject(CString((std::string("ui.") + name).c_str())));
    }

    // A band's gain in dB in a group, as the audio side holds it.
    double bandDb(int32_t band, int32_t group = 0) const
    {
        CAudioParamCollector* collector = nullptr;
        EXPECT_EQ(takeMessage(instance->audioRoot->findObjectChecked(collector, CString("plugin.param-collector"))),
                  "");
        CAudioParam* param = collector->getParam(CString("plugin.modMain.modBrisalBSQ.gains"));
        if (!param)
            return -999.0;
        double value = 0.0;
        {
            CCriticalSectionLock hold(param->lock());
            const CAudioParamStorage& values = param->values();
            if (group >= values.groupCount() || band >= values.elementCount(group))
                return -999.0;
            value = values.values(group)[band];
        }
        CString text;
        bridge("gains-bridge")->formatPlainValue(text, value, 0, 3);
        return std::atof(narrowText(text).c_str());
    }
    void setBandDb(int32_t band, double db, int32_t group = 0)
    {
        CParamBridge* gains = bridge("gains-bridge");
        CParamValue plain;
        plain.v[0] = gains->parsePlainValue(CString(std::to_string(db).c_str()), 0);
        gains->setPlainValue(group, band, plain);
        render();
    }
    size_t historySize() const { return size_t(client->undoHistoryTitles().count()); }
    std::string lastStep() const
    {
        const auto& titles = client->undoHistoryTitles();
        return titles.count() ? narrowText(*titles[titles.count() - 1]) : std::string();
    }

    // Mouse messages at a point of a view, in window pixels.
    void mouse(uint32_t message, double x, double y)
    {
        EXPECT_TRUE(
            CHeadlessDesktop::mouse(message, int32_t(renderer->actualX() + x), int32_t(renderer->actualY() + y)));
        CMessageQueue::pump();
    }
    void drag(double x0, double y0, double x1, double y1, int32_t steps = 4)
    {
        mouse(CWindowMessageId::kMouseMove, x0, y0);
        mouse(CWindowMessageId::kLButtonDown, x0, y0);
        for (int32_t i = 1; i <= steps; ++i)
            mouse(CWindowMessageId::kMouseMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        mouse(CWindowMessageId::kLButtonUp, x1, y1);
        render();
    }
    void click(const CView* view)
    {
        const CViewRect r = view->lastTotalRect();
        drag(r.x + r.width / 2.0, r.y + r.height / 2.0, r.x + r.width / 2.0, r.y + r.height / 2.0, 0);
    }
    // A drag as a mouse makes it: every step goes on from where the pointer
    // is, so a pointer the editor moved (a wrap, a return) goes on from
    // there, after the move the system reports for such a jump. Starts at a
    // point of the window, ends where the pointer is.
    void pointerDrag(double x, double y, double dy, int32_t steps)
    {
        mouse(CWindowMessageId::kMouseMove, x, y);
        mouse(CWindowMessageId::kLButtonDown, x, y);
        int32_t sentX = 0;
        int32_t sentY = 0;
        CCursor::getPosition(sentX, sentY);
        for (int32_t i = 0; i < steps; ++i) {
            int32_t cx = 0;
            int32_t cy = 0;
            CCursor::getPosition(cx, cy);
            if (cx != sentX || cy != sentY)
                CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, cx, cy);
            const int32_t step = int32_t(std::lround(dy * (i + 1) / steps) - std::lround(dy * i / steps));
            sentX = cx;
            sentY = cy + step;
            CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, sentX, sentY);
            CMessageQueue::pump();
        }
        int32_t cx = 0;
        int32_t cy = 0;
        CCursor::getPosition(cx, cy);
        CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, cx, cy);
        CMessageQueue::pump();
        render();
    }
    // The knob of a band slider, in window pixels.
    void knob(int32_t band, double& x, double& y) const
    {
        const CControlSurfaceSliderBar& bar = bands->sliderBars()[band];
        x = bands->lastTotalRect().x + bar.rect.x + bar.rect.width / 2.0;
        y = bar.pixelPos[1];
    }

    // A click on a row of the open popup's list.
    void pickRow(CTextView* list, int32_t row)
    {
        pickPopupRow(popupWindow(), list, row);
        render();
    }

    // The label views of a ruler that show, from left to right.
    static std::vector<const CView*> shownLabels(const CRuler* ruler)
    {
        std::vector<const CView*> out;
        for (const CView* view : ruler->labelViews())
            if (view && view->opacity() > 0.5)
                out.push_back(view);
        std::sort(out.begin(), out.end(),
                  [](const CView* a, const CView* b) { return a->lastTotalRect().x < b->lastTotalRect().x; });
        return out;
    }

    CWindowRenderer* renderer = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CControlSurface* bands = nullptr;
    // What the host hears: the band gains of the first two groups are host
    // parameters, "1EQ0" ... "1EQ15" and "2EQ0" ... "2EQ15".
    test::CEditorHostLog hostLog;
};

// At each scale the document opens cleanly, the window keeps its size, the
// band plot stays within the slider track and every band has its labels.
TEST_F(EditorEqPanelTest, TheMainWindowKeepsItsLayoutLimitsAtEachScale)
{
    struct Case
    {
        double scale;
        const char* file;
    };
    for (const Case& c :
         {Case{0.8, "eqpanel-main-080.png"}, Case{1.0, "eqpanel-main-100.png"}, Case{1.25, "eqpanel-main-125.png"}}) {
        SCOPED_TRACE(c.scale);
        ASSERT_NO_FATAL_FAILURE(openMain(c.scale));
        EXPECT_EQ(traceLinesWith("not found"), std::vector<std::string>());
        EXPECT_EQ(traceLinesWith("Not found"), std::vector<std::string>());
        writePicture(renderer, c.file, "main window");

        auto* mainView = dynamic_cast<CView*>(root->findObject(CString("ui.main-window")));
        ASSERT_NE(mainView, nullptr);
        const CViewRect window = mainView->lastTotalRect();
        EXPECT_NEAR(window.width, 800.0 * c.scale, 1.0);
        EXPECT_NEAR(window.height, 480.0 * c.scale, 1.0);

        // The plot is at most one slider track tall; sixteen sliders.
        EXPECT_GT(bands->graphHeight(), 150.0 * c.scale);
        EXPECT_LE(bands->graphHeight(), 480.0 * c.scale);
        ASSERT_EQ(bands->sliderBarCount(), 16);

        // Sixteen frequency and value labels, 34 pixels wide at scale 1,
        // side by side within the plot without overlapping.
        const CViewRect plot = bands->lastTotalRect();
        for (const char* name : {"bands.graph.ruler-freqs", "bands.graph.ruler-values"}) {
            SCOPED_TRACE(name);
            const std::vector<const CView*> labels = shownLabels(eq<CRuler>(name));
            ASSERT_EQ(labels.size(), 16u);
            double right = -1e9;
            for (const CView* label : labels) {
                const CViewRect r = label->lastTotalRect();
                EXPECT_NEAR(r.width, 34.0 * c.scale, 1.0);
                EXPECT_GE(r.x, right);
                EXPECT_GE(r.x + r.width / 2.0, plot.x);
                EXPECT_LE(r.x + r.width / 2.0, plot.x + plot.width);
                right = r.x + r.width;
            }
        }
        // The one output slider and its read-out.
        auto* output = eq<CControlSurface>("output.graph.control-surface");
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->sliderBarCount(), 1);
        EXPECT_NEAR(output->graphHeight(), bands->graphHeight(), 1.0);
        EXPECT_EQ(shownLabels(eq<CRuler>("output.graph.ruler-values")).size(), 1u);
        closeHostWindow();
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kEqPanelHostClass, 100, 50));
    }
}

// The back buffer's pixels, tile by tile.
std::vector<std::vector<uint8_t>> backBufferPixels(CSectorMap& grid)
{
    std::vector<std::vector<uint8_t>> out;
    for (int32_t r = 0; r < grid.tilesY(); ++r) {
        for (int32_t c = 0; c < grid.tilesX(); ++c) {
            const CSectorMapTile* tile = grid.tile(c, r);
            std::vector<uint8_t> pixels;
            for (int32_t y = 0; tile && y < tile->height(); ++y)
                pixels.insert(pixels.end(), tile->pixel(0, y), tile->pixel(0, y) + tile->width() * 4);
            out.push_back(std::move(pixels));
        }
    }
    return out;
}

// Frames that redraw only what a band drag and a group switch changed show
// the same pixels as a redraw of the whole window.
TEST_F(EditorEqPanelTest, PartlyRedrawnFramesEqualAWholeRedraw)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    // Each frame a second later: every state change has finished.
    const auto frame = [&] {
        passInterfaceTime(1.0);
        render();
    };
    CSectorMap* grid = renderer->contentView()->sectorMap();
    ASSERT_NE(grid, nullptr);
    const auto wholeRedraw = [&] {
        grid->invalidateRect(CViewRect{0.0, 0.0, 128.0 * grid->tilesX(), 128.0 * grid->tilesY()});
        frame();
        return backBufferPixels(*grid);
    };
    // Whole redraws repeat their pixels, the window's rounded corners too,
    // once the state changes of the opening have run their course.
    frame();
    const std::vector<std::vector<uint8_t>> first = wholeRedraw();
    const std::vector<std::vector<uint8_t>> second = wholeRedraw();
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t)
        EXPECT_TRUE(first[t] == second[t]) << "tile " << t;
    const auto compareWithWholeRedraw = [&](const char* step) {
        SCOPED_TRACE(step);
        const std::vector<std::vector<uint8_t>> partial = backBufferPixels(*grid);
        const std::vector<std::vector<uint8_t>> whole = wholeRedraw();
        ASSERT_EQ(partial.size(), whole.size());
        for (size_t t = 0; t < whole.size(); ++t)
            EXPECT_TRUE(partial[t] == whole[t]) << "tile " << t;
    };
    double x = 0.0;
    double y = 0.0;
    knob(7, x, y);
    mouse(CWindowMessageId::kMouseMove, x, y);
    mouse(CWindowMessageId::kLButtonDown, x, y);
    frame();
    // Every frame of the drag, not only the last: a knob's strip repainted a
    // frame late would show there.
    for (const double dy : {-3.0, -17.5, 9.0, 40.0, -1.0}) {
        mouse(CWindowMessageId::kMouseMove, x, y + dy);
        frame();
        compareWithWholeRedraw("drag");
    }
    mouse(CWindowMessageId::kLButtonUp, x, y + 20.0);
    frame();
    frame();
    compareWithWholeRedraw("release");

    auto* selector = dynamic_cast<CParamGroupSelector*>(root->findObject(CString("ui.groupsel")));
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(takeMessage(selector->selectGroup(1)), "");
    frame();
    frame();
    compareWithWholeRedraw("group switch");
}

// A drag on a band slider is one gain change of that band on the audio
// side, one undo step; the output slider edits the output gain.
TEST_F(EditorEqPanelTest, ADraggedBandSliderChangesThatBandOnTheAudioSide)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    const size_t before = historySize();
    double x = 0.0;
    double y = 0.0;
    knob(3, x, y);
    // A quarter of the plot over -12..12 dB: +6 dB.
    drag(x, y, x, y - bands->graphHeight() / 4.0);
    EXPECT_NEAR(bandDb(3), 6.0, 0.15);
    EXPECT_NEAR(bandDb(2), 0.0, 0.01);
    EXPECT_NEAR(bandDb(4), 0.0, 0.01);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStep().rfind("Band gains change", 0), 0u) << lastStep();
    // The knob follows the new value.
    double x2 = 0.0;
    double y2 = 0.0;
    knob(3, x2, y2);
    EXPECT_NEAR(y2, y - bands->graphHeight() / 4.0, 1.5);
}

// With Ctrl held, a band dragged in the edited group carries the same band
// of the underlay group along, step by step: every mouse move that carries
// Ctrl moves both, and the host hears both bands' edits bracketed and
// automated on each of those steps; moves without Ctrl leave the underlay.
TEST_F(EditorEqPanelTest, CtrlCarriesTheUnderlayAlongOnEveryStep)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    ASSERT_NO_FATAL_FAILURE(listenAsHost());
    auto* underlay = dynamic_cast<CParamGroupSelector*>(root->findObject(CString("ui.groupsel2")));
    ASSERT_NE(underlay, nullptr);
    ASSERT_EQ(takeMessage(underlay->selectGroup(1)), "");
    const struct
    {
        const char* how;
        bool ctrl[4];
        size_t carriedSteps;
    } cases[] = {
        {"Ctrl held throughout", {true, true, true, true}, 4},
        {"Ctrl let go after two steps", {true, true, false, false}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The sliders take what came while the last drag held them, as the
        // surface's unhold timer has them do.
        ASSERT_EQ(takeMessage(bands->unholdParams()), "");
        setBandDb(3, 6.0, 0);
        setBandDb(3, 0.0, 1);
        render();
        hostLog.calls.clear();
        const size_t before = historySize();
        double x = 0.0;
        double y = 0.0;
        knob(3, x, y);
        mouse(CWindowMessageId::kMouseMove, x, y);
        CHeadlessDesktop::key(CVirtualKey::kControl, true);
        mouse(CWindowMessageId::kLButtonDown, x, y);
        // Four steps of a sixteenth of the plot (1.5 dB each), each drawn
        // and written by a tick of the surface's update timer, as in a
        // window.
        for (int32_t i = 1; i <= 4; ++i) {
            CHeadlessDesktop::key(CVirtualKey::kControl, c.ctrl[i - 1]);
            mouse(CWindowMessageId::kMouseMove, x, y + bands->graphHeight() / 16.0 * i);
            render();
            ASSERT_EQ(takeMessage(bands->runEvent(CString("update-timer"))), "");
            render();
            const size_t carried = std::min<size_t>(size_t(i), c.carriedSteps);
            EXPECT_NEAR(bandDb(3, 0), 6.0 - 1.5 * i, 0.1) << "step " << i;
            EXPECT_NEAR(bandDb(3, 1), -1.5 * double(carried), 0.1) << "step " << i;
            EXPECT_EQ(hostLog.countOf("2EQ3", "automate"), carried) << "step " << i;
        }
        mouse(CWindowMessageId::kLButtonUp, x, y + bands->graphHeight() / 4.0);
        CHeadlessDesktop::key(CVirtualKey::kControl, false);
        render();
        EXPECT_NEAR(bandDb(3, 0), 0.0, 0.1);
        EXPECT_NEAR(bandDb(3, 1), -1.5 * double(c.carriedSteps), 0.1);
        EXPECT_NEAR(bandDb(2, 1), 0.0, 0.01);
        EXPECT_EQ(historySize(), before + 1);
        EXPECT_EQ(hostLog.bracketFault(), "");
        for (const char* name : {"1EQ3", "2EQ3"}) {
            SCOPED_TRACE(name);
            const std::vector<std::string> calls = hostLog.callsOf(name);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front(), "begin");
            EXPECT_EQ(calls.back(), "end");
            EXPECT_EQ(hostLog.countOf(name, "begin"), 1u);
        }
        EXPECT_EQ(hostLog.countOf("1EQ3", "automate"), 4u);
    }
}

// The two rows select the edited group and the one beneath it; the
// sliders then edit the selected group and the label names its channels.
TEST_F(EditorEqPanelTest, TheGroupRowsSwitchTheEditedGroup)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    auto* editRow = eq<CSelectorGroup>("bands.groups.edit-group.selector");
    auto* underlayRow = eq<CSelectorGroup>("bands.groups.underlay.selector");
    ASSERT_NE(editRow, nullptr);
    ASSERT_NE(underlayRow, nullptr);
    // The groups that have channels: by default channels A to H go in pairs
    // through four groups and I to P sit in the first.
    ASSERT_EQ(editRow->buttonCount(), 4);
    ASSERT_EQ(underlayRow->buttonCount(), editRow->buttonCount());
    auto* edited = dynamic_cast<CParamGroupSelector*>(root->findObject(CString("ui.groupsel")));
    auto* underlay = dynamic_cast<CParamGroupSelector*>(root->findObject(CString("ui.groupsel2")));
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(underlay, nullptr);
    EXPECT_EQ(edited->currentGroup(), 0);
    CView* label = eq("bands.tools.group-label");
    ASSERT_NE(label, nullptr);
    const std::string firstChannels = narrowText(label->getAttrString("title"));
    EXPECT_NE(firstChannels.find('L'), std::string::npos) << firstChannels;

    click(editRow->button(1));
    EXPECT_EQ(edited->currentGroup(), 1);
    EXPECT_NE(narrowText(label->getAttrString("title")), firstChannels);
    double x = 0.0;
    double y = 0.0;
    knob(6, x, y);
    drag(x, y, x, y + bands->graphHeight() / 4.0);
    EXPECT_NEAR(bandDb(6, 1), -6.0, 0.15);
    EXPECT_NEAR(bandDb(6, 0), 0.0, 0.01);

    click(underlayRow->button(0));
    EXPECT_EQ(underlay->currentGroup(), 0);
    click(underlayRow->button(1));
    EXPECT_EQ(underlay->currentGroup(), 1);
    click(editRow->button(0));
    EXPECT_EQ(edited->currentGroup(), 0);
    EXPECT_EQ(narrowText(label->getAttrString("title")), firstChannels);
    // A right click on one row picks that group in the other.
    const CViewRect third = editRow->button(2)->lastTotalRect();
    mouse(CWindowMessageId::kMouseMove, third.x + 4.0, third.y + 4.0);
    mouse(CWindowMessageId::kRButtonDown, third.x + 4.0, third.y + 4.0);
    mouse(CWindowMessageId::kRButtonUp, third.x + 4.0, third.y + 4.0);
    render();
    EXPECT_EQ(underlay->currentGroup(), 2);
    EXPECT_EQ(edited->currentGroup(), 0);
    EXPECT_TRUE(traceLinesWith("Opposite group selector not found").empty());
}

// The frequency and value rulers hold one label per band and follow the
// band count; the value labels show the band gains.
TEST_F(EditorEqPanelTest, TheRulersFollowTheBandCount)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    auto* freqs = eq<CRuler>("bands.graph.ruler-freqs");
    auto* values = eq<CRuler>("bands.graph.ruler-values");
    ASSERT_NE(freqs, nullptr);
    ASSERT_NE(values, nullptr);
    setBandDb(2, 3.0);
    render();
    // Label i sits under slider i and shows its band's gain.
    const std::vector<const CView*> shown = shownLabels(values);
    ASSERT_EQ(shown.size(), 16u);
    for (int32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const CViewRect r = shown[size_t(i)]->lastTotalRect();
        double x = 0.0;
        double y = 0.0;
        knob(i, x, y);
        EXPECT_NEAR(r.x + r.width / 2.0, x, 2.0);
        EXPECT_EQ(narrowText(shown[size_t(i)]->getAttrString("title")), i == 2 ? "3.0" : "0.0");
    }
    // A double-click on a gain label opens its box; a typed number sets
    // the band's gain. The box takes only what the ruler accepts, the
    // characters of a number: a plus sign or a letter typed among the
    // digits is left out.
    const CViewRect fifth = shown[4]->lastTotalRect();
    const double lx = fifth.x + fifth.width / 2.0;
    const double ly = fifth.y + fifth.height / 2.0;
    for (const uint32_t message :
         {CWindowMessageId::kMouseMove, CWindowMessageId::kLButtonDown, CWindowMessageId::kLButtonUp,
          CWindowMessageId::kLButtonDoubleClick, CWindowMessageId::kLButtonUp})
        mouse(message, lx, ly);
    render();
    auto* box = dynamic_cast<CTextView*>(
        root->findObject(CString((narrowText(shown[4]->getFullName()) + ".temp-editbox.readout").c_str())));
    ASSERT_NE(box, nullptr);
    struct Key
    {
        uint32_t key;
        bool isShifted;
    };
    for (const Key key :
         {Key{CVirtualKey::kOemMinus, false}, Key{uint32_t('4'), false}, Key{CVirtualKey::kOemPlus, true},
          Key{uint32_t('X'), false}, Key{CVirtualKey::kOemPeriod, false}, Key{uint32_t('5'), false},
          Key{CVirtualKey::kReturn, false}}) {
        if (key.isShifted)
            CHeadlessDesktop::key(CVirtualKey::kShift, true);
        CHeadlessDesktop::key(key.key, true);
        CHeadlessDesktop::key(key.key, false);
        if (key.isShifted)
            CHeadlessDesktop::key(CVirtualKey::kShift, false);
    }
    CMessageQueue::pump();
    render();
    EXPECT_NEAR(bandDb(4), -4.5, 0.01);
    EXPECT_EQ(narrowText(shown[4]->getAttrString("title")), "-4.5");

    for (int32_t count : {8, 16}) {
        SCOPED_TRACE(count);
        CParamValue plain;
        plain.v[0] = count;
        bridge("bandcount-bridge")->setPlainValue(0, 0, plain);
        render();
        render();
        EXPECT_EQ(bands->sliderBarCount(), count);
        EXPECT_EQ(shownLabels(freqs).size(), size_t(count));
        EXPECT_EQ(shownLabels(values).size(), size_t(count));
    }
}

// "Invert" and a drag on "Scale" change the gains of every band about
// 0 dB; "Reset group" and "Copy to" act on the edited group. Each is one
// undo step on the audio side.
TEST_F(EditorEqPanelTest, TheCurveAndGroupToolsReachTheAudioSide)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    setBandDb(2, 6.0);
    setBandDb(5, -3.0);
    size_t before = historySize();
    // The caption passes the click on to its button.
    click(eq("bands.tools.invert.caption"));
    EXPECT_NEAR(bandDb(2), -6.0, 0.05);
    EXPECT_NEAR(bandDb(5), 3.0, 0.05);
    EXPECT_NEAR(bandDb(0), 0.0, 0.01);
    EXPECT_EQ(historySize(), before + 1);
    // The status line shows the hint of the tool under the mouse.
    CObject* status = root->findObject(CString("ui.main-window.background.status-panel.status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(narrowText(status->getAttrString("title")), narrowText(eq("bands.tools.invert")->getAttrString("hint")));

    before = historySize();
    const CViewRect scale = eq("bands.tools.scale.button")->lastTotalRect();
    // Up within the button, released off it: the drag ends either way.
    const double sx = scale.x + scale.width / 2.0;
    const double sy = scale.y + scale.height / 2.0;
    mouse(CWindowMessageId::kMouseMove, sx, sy);
    mouse(CWindowMessageId::kLButtonDown, sx, sy);
    for (int32_t i = 1; i <= 2; ++i)
        mouse(CWindowMessageId::kMouseMove, sx, sy - 4.0 * i);
    mouse(CWindowMessageId::kLButtonUp, sx, sy - 40.0);
    render();
    EXPECT_LT(bandDb(2), -6.05);
    EXPECT_NEAR(bandDb(2) / bandDb(5), -2.0, 0.1);
    EXPECT_NEAR(bandDb(0), 0.0, 0.01);
    EXPECT_EQ(historySize(), before + 1);

    before = historySize();
    click(eq("bands.tools.copy-group.button"));
    CTextView* list = popupList(popupWindow());
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->wrapper()->paragraphCount(), 2);
    pickRow(list, 1);
    EXPECT_NEAR(bandDb(2, 1), bandDb(2, 0), 0.01);
    EXPECT_NEAR(bandDb(5, 1), bandDb(5, 0), 0.01);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStep().rfind("Group ", 0), 0u) << lastStep();
    EXPECT_NE(lastStep().find(" copy"), std::string::npos) << lastStep();

    before = historySize();
    click(eq("bands.tools.reset-group.button"));
    for (int32_t band : {0, 2, 5})
        EXPECT_NEAR(bandDb(band), 0.0, 0.01) << band;
    EXPECT_NE(bandDb(2, 1), 0.0);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_NE(lastStep().find(" reset"), std::string::npos) << lastStep();
}

// A drag on "Scale" scales the band gains about 0 dB by its whole length,
// up or down, slow or fast: the pointer, hidden during the drag, may leave
// the small button and wrap around the tool row.
TEST_F(EditorEqPanelTest, AScaleDragCountsItsWholeLength)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    auto* settings = dynamic_cast<CGlobalSettings*>(root->findObject(CString("ui.global-settings")));
    ASSERT_NE(settings, nullptr);
    const double perPixel = settings->dragFactor();
    const CViewRect button = eq("bands.tools.scale.button")->lastTotalRect();
    const struct
    {
        double dy;
        int32_t steps;
    } cases[] = {{-40.0, 20}, {-100.0, 50}, {-300.0, 150}, {80.0, 40}, {-100.0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dy);
        SCOPED_TRACE(c.steps);
        setBandDb(2, 6.0);
        setBandDb(5, -3.0);
        const size_t before = historySize();
        pointerDrag(button.x + button.width / 2.0, button.y + button.height / 2.0, c.dy, c.steps);
        // Moving up makes the curve steeper: the normalised distance from
        // 0 dB grows by the drag factor per pixel.
        const double factor = 1.0 - perPixel * c.dy;
        EXPECT_NEAR(bandDb(2), 6.0 * factor, 0.05);
        EXPECT_NEAR(bandDb(5), -3.0 * factor, 0.05);
        EXPECT_NEAR(bandDb(0), 0.0, 0.01);
        EXPECT_EQ(historySize(), before + 1);
    }
}

// The panel's two kinds of slider: a band of the band sliders and the
// output gain, each with the parameter and host parameter it edits.
struct PanelSlider
{
    const char* picture;
    const char* surface;
    int32_t point;
    const char* param;
    const char* bridge;
    const char* hostName;
};

// A slider drag goes on beyond the slider's view wherever the pointer goes,
// a flick as much as a slow drag, and stops at the end of the track; a
// release anywhere, outside the editor too, ends it as one undo step that
// the host hears bracketed, with the pointer shown again, and a later move
// without a button leaves the slider where the drag put it.
TEST_F(EditorEqPanelTest, ASliderDragGoesOnBeyondItsViewAndEndsAtAnyRelease)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    ASSERT_NO_FATAL_FAILURE(listenAsHost());
    const PanelSlider sliders[] = {
        {"band", "bands.graph.control-surface", 3, "plugin.modMain.modBrisalBSQ.gains", "gains-bridge", "1EQ3"},
        {"output", "output.graph.control-surface", 0, "plugin.modMain.modOutGain.gain", "outgain-bridge", "1OGain"},
    };
    enum class Gesture { kFlick, kSteps, kReleaseOutside };
    const struct
    {
        const char* how;
        const char* file;
        Gesture gesture;
        double travel; // in plot heights, up is negative
        double expectDb;
    } cases[] = {
        {"a flick up past the track", "flick-up", Gesture::kFlick, -2.0, 12.0},
        {"a flick down past the track", "flick-down", Gesture::kFlick, 2.0, -12.0},
        // Half the plot up to the track's top, and a sixth beyond it.
        {"twelve steps to above the track", "steps-up", Gesture::kSteps, -2.0 / 3.0, 12.0},
        {"released outside the editor", "released-outside", Gesture::kReleaseOutside, -0.25, 6.0},
    };
    // Time passing as between two moves of a hand: the surface's update
    // timer writes what the drag moved.
    const auto letTimePass = [this] {
        CWindowTimer::advanceTestClock(40);
        CMessageQueue::pump();
        render();
    };
    const auto moveTo = [&](uint32_t message, int32_t x, int32_t y) {
        CHeadlessDesktop::mouse(message, x, y);
        CMessageQueue::pump();
    };
    for (const PanelSlider& slider : sliders) {
        SCOPED_TRACE(slider.surface);
        auto* surface = eq<CControlSurface>(slider.surface);
        ASSERT_NE(surface, nullptr);
        const auto valueDb = [&] {
            CParamBridge* gains = bridge(slider.bridge);
            CAudioParam* param = audioParam(slider.param);
            if (!gains || !param)
                return -999.0;
            double value = 0.0;
            {
                CCriticalSectionLock hold(param->lock());
                value = param->values().values(0)[slider.point];
            }
            CString text;
            gains->formatPlainValue(text, value, 0, 3);
            return std::atof(narrowText(text).c_str());
        };
        const double height = surface->graphHeight();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.how);
            CParamValue zero;
            zero.v[0] = bridge(slider.bridge)->parsePlainValue(CString("0"), 0);
            bridge(slider.bridge)->setPlainValue(0, slider.point, zero);
            render();
            ASSERT_EQ(takeMessage(surface->unholdParams()), "");
            render();
            ASSERT_NEAR(valueDb(), 0.0, 0.01);
            const CControlSurfaceSliderBar& bar = surface->sliderBars()[slider.point];
            const int32_t x =
                int32_t(renderer->actualX() + surface->lastTotalRect().x + bar.rect.x + bar.rect.width / 2.0);
            const int32_t y = int32_t(renderer->actualY() + bar.pixelPos[1]);
            hostLog.calls.clear();
            const size_t before = historySize();

            moveTo(CWindowMessageId::kMouseMove, x, y);
            moveTo(CWindowMessageId::kLButtonDown, x, y);
            const int32_t travel = int32_t(std::lround(c.travel * height));
            if (c.gesture == Gesture::kFlick) {
                moveTo(CWindowMessageId::kMouseMove, x, y + travel);
                letTimePass();
            } else {
                // Each step goes on from where the pointer is: the surface
                // may have put it back at the other edge of its view.
                const int32_t steps = c.gesture == Gesture::kSteps ? 12 : 4;
                for (int32_t i = 0; i < steps; ++i) {
                    int32_t cx = 0;
                    int32_t cy = 0;
                    CCursor::getPosition(cx, cy);
                    const int32_t step = int32_t(std::lround(double(travel) * (i + 1) / steps) -
                                                 std::lround(double(travel) * i / steps));
                    moveTo(CWindowMessageId::kMouseMove, cx, cy + step);
                    letTimePass();
                }
            }
            if (c.gesture == Gesture::kReleaseOutside) {
                // Sideways off the editor's window, and released there.
                const int32_t outsideX = int32_t(renderer->actualX()) - 30;
                moveTo(CWindowMessageId::kMouseMove, outsideX, y + travel);
                letTimePass();
                moveTo(CWindowMessageId::kLButtonUp, outsideX, y + travel);
            } else {
                int32_t cx = 0;
                int32_t cy = 0;
                CCursor::getPosition(cx, cy);
                moveTo(CWindowMessageId::kLButtonUp, cx, cy);
            }
            render();
            ASSERT_EQ(takeMessage(surface->unholdParams()), "");
            render();
            writePicture(renderer, std::string("eqpanel-slider-") + slider.picture + "-" + c.file + ".png");
            EXPECT_NEAR(valueDb(), c.expectDb, 0.15);
            EXPECT_EQ(historySize(), before + 1);
            EXPECT_EQ(hostLog.bracketFault(), "");
            const std::string calls = hostLog.sequenceOf(slider.hostName);
            EXPECT_EQ(calls.rfind("begin ", 0), 0u) << calls;
            EXPECT_TRUE(calls.size() > 4 && calls.compare(calls.size() - 4, 4, " end") == 0) << calls;
            EXPECT_GE(CHeadlessDesktop::cursorShowCount(), 0) << "the pointer is shown again";

            // Moves without a button over the slider, above and below the
            // knob.
            for (const int32_t dy : {int32_t(height / 3.0), int32_t(-height / 3.0)}) {
                moveTo(CWindowMessageId::kMouseMove, x, y + dy);
                letTimePass();
            }
            EXPECT_NEAR(valueDb(), c.expectDb, 0.15);
            EXPECT_EQ(historySize(), before + 1);
        }
    }
}

// One click on the instance's name opens its edit box; the typed name
// goes to the audio side, whose answer the read-out then shows.
TEST_F(EditorEqPanelTest, OneClickOnTheInstanceNameRenamesTheInstance)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    auto* name = dynamic_cast<CTextView*>(
        root->findObject(CString("ui.main-window.background.title.title-panel.instance-frame.instance-name")));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(narrowText(name->getAttrString("title")), "Unnamed instance");
    click(name);
    render();
    auto* box = dynamic_cast<CTextView*>(
        root->findObject(CString((narrowText(name->getFullName()) + ".temp-editbox.readout").c_str())));
    ASSERT_NE(box, nullptr) << "one click opens the box";
    // Letters go in as their keys' codes, capitals with Shift.
    for (const char c : std::string("Kick 2")) {
        const bool capital = c >= 'A' && c <= 'Z';
        const uint32_t code = c >= 'a' && c <= 'z' ? uint32_t(c - 'a' + 'A') : uint32_t(c);
        if (capital)
            CHeadlessDesktop::key(CVirtualKey::kShift, true);
        CHeadlessDesktop::key(code, true);
        CHeadlessDesktop::key(code, false);
        if (capital)
            CHeadlessDesktop::key(CVirtualKey::kShift, false);
    }
    EXPECT_EQ(narrowText(box->wrapper()->getParagraph(0).text), "Kick 2");
    CHeadlessDesktop::key(CVirtualKey::kReturn, true);
    CHeadlessDesktop::key(CVirtualKey::kReturn, false);
    CMessageQueue::pump();
    render();
    EXPECT_EQ(narrowText(name->getAttrString("title")), "Kick 2");
    EXPECT_EQ(lastStep().rfind("Instance name", 0), 0u) << lastStep();
}

// The minimal interface hides the title; the equaliser panel takes its
// room and its plot still fits the slider track.
TEST_F(EditorEqPanelTest, TheMinimalInterfaceGivesTheTitlesRoomToThePanel)
{
    ASSERT_NO_FATAL_FAILURE(openMain());
    auto* setting = dynamic_cast<CSharedAttribute*>(root->findObject(CString("ui.local-data.ui-min-infrastructure")));
    ASSERT_NE(setting, nullptr);
    CView* title = dynamic_cast<CView*>(root->findObject(CString("ui.main-window.background.title")));
    ASSERT_NE(title, nullptr);
    const double plotBefore = bands->graphHeight();
    ASSERT_EQ(takeMessage(setting->storeValue(CString("true"))), "");
    render();
    render();
    EXPECT_TRUE(title->getAttrBool("is-hidden"));
    EXPECT_GT(bands->graphHeight(), plotBefore);
    EXPECT_LE(bands->graphHeight(), 480.0);
    writePicture(renderer, "eqpanel-main-minimal.png", "main window, minimal interface");
    // The setting lives in the program's store: the next test starts with
    // the full interface.
    EXPECT_EQ(takeMessage(setting->storeValue(CString("false"))), "");
}

// A point-list file the band surface cannot read or write is told in a
// message popup with the surface's texts, which closes again.
TEST_F(EditorEqPanelTest, APointListFileErrorShowsItsMessage)
{
    const struct
    {
        const char* event;
        const char* title;
        const char* message;
    } cases[] = {
        {"error-csv-load", "Loading CSV file", "File open error."},
        {"error-csv-save", "Saving CSV file", "File write error."},
    };
    ASSERT_NO_FATAL_FAILURE(openMain());
    auto* shared = windowData();
    ASSERT_NE(shared, nullptr);
    for (const auto& c : cases) {
        const int32_t before = shared->openWindows().count();
        ASSERT_EQ(takeMessage(bands->runCommand(CString(c.event), nullptr)), "") << c.event;
        CMessageQueue::pump();
        ASSERT_EQ(shared->openWindows().count(), before + 1) << c.event;
        auto* popup = dynamic_cast<CWindowRenderer*>(root->findObject(*shared->openWindows()[before]));
        ASSERT_NE(popup, nullptr) << c.event;
        EXPECT_EQ(takeMessage(popup->renderPass()), "") << c.event;
        EXPECT_EQ(narrowText(popup->contentView()->getAttrString("title")), c.title);
        auto* message = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".body.message")));
        ASSERT_NE(message, nullptr) << c.event;
        EXPECT_EQ(narrowText(message->wrapper()->getParagraph(0).text), c.message);
        ASSERT_EQ(takeMessage(popup->contentView()->runEvent(CString("close-window"))), "") << c.event;
        CMessageQueue::pump();
        EXPECT_EQ(shared->openWindows().count(), before) << c.event;
    }
}

} // namespace
} // namespace zyn
