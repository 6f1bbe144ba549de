// The whole editor as a user meets it, joined to the real audio side in one
// process: the shipped document opens at every interface scale, every window
// it defines opens and closes again, and the button row's commands change
// the instance's parameters. Each window is written as a picture at each
// scale into the build folder's "screenshots", to be looked at.
//
// The windows come from the document itself (its "ui:win-*" templates and
// every "popup-tag" opener of the main window), so a window added later is
// covered without a change here.

#include "Tests/Editor/Headless/CDocumentTemplates.h"
#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CAttrMap.h"
#include "Core/LibraryStartup.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CParamBridge.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "Audio/CAudioInterfaceClient.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CControlSurface.h"

#include <algorithm>
#include <cmath>

namespace zyn {
namespace {

const char16_t* const kEndToEndHostClass = u"ZynEditorEndToEndHostWindow";
constexpr const char* kGainsParam = "plugin.modMain.modBrisalBSQ.gains";

// The names of the document's window templates ("ui:win-...").
std::vector<std::string> documentWindowTemplates(std::string& failure)
{
    std::vector<std::string> names;
    for (const CDocumentTemplates::Template& each : CDocumentTemplates::read(failure))
        if (each.name.rfind("ui:win-", 0) == 0)
            names.push_back(each.name);
    return names;
}

class EditorEndToEndTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kEndToEndHostClass, 100, 50)); }
    void TearDown() override
    {
        closeHostWindow();
        if (uiScale() != 1.0)
            restartAt(1.0);
    }

    // The newest window, of the expected template, drawn, pictured and closed.
    void pictureAndCloseLastWindow(const std::string& tag, const std::string& picture)
    {
        ASSERT_EQ(windowData()->openWindows().count(), 2) << tag << " opened beside the main window";
        CWindowRenderer* window = lastWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->contentView(), nullptr);
        writePicture(window, picture + ".png");
        ASSERT_EQ(takeMessage(windowData()->closeWindowTree(window)), "");
        settle();
        EXPECT_EQ(windowData()->openWindows().count(), 1) << tag << " closed again";
        EXPECT_FALSE(main->contentView()->getAttrBool("is-blocked")) << tag;
    }
};

// At each scale the document opens without an error and without a reference
// left unresolved, the main window takes the scaled size, and every window
// template of the document opens over it, draws, and closes again.
TEST_F(EditorEndToEndTest, EveryWindowOpensAndClosesAtEveryScale)
{
    std::string failure;
    const std::vector<std::string> templates = documentWindowTemplates(failure);
    ASSERT_EQ(failure, "");
    ASSERT_FALSE(templates.empty());
    struct Row
    {
        double scale;
        const char* suffix;
        int32_t width, height;
    };
    const Row rows[] = {{0.8, "80", 640, 384}, {1.0, "100", 800, 480}, {1.25, "125", 1000, 600}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.suffix);
        ASSERT_NO_FATAL_FAILURE(restartAt(row.scale));
        ASSERT_NE(openScaledMainWindow(), nullptr);
        // The graph's first block describes what the filters derive (the
        // band frequencies the rulers show).
        ASSERT_EQ(takeMessage(instance->openAudioPath(48000.0)), "");
        settle();
        EXPECT_EQ(traceLinesWith("not found"), std::vector<std::string>{});
        const CBitmapSurface* surface = CHeadlessDesktop::surface(main->windowHandle());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->width(), row.width);
        EXPECT_EQ(surface->height(), row.height);
        writePicture(main, std::string("main-window@") + row.suffix + ".png");

        CView* opener = find(std::string(kMainButtonRow) + ".reset");
        ASSERT_NE(opener, nullptr);
        for (const std::string& tag : templates) {
            SCOPED_TRACE(tag);
            CAttrMap request;
            request.setText("popup-tag", tag.c_str());
            request.setText("title-message", "A message of the editor.");
            ASSERT_EQ(takeMessage(opener->runEvent("popup-toggle", request)), "");
            settle();
            ASSERT_NO_FATAL_FAILURE(pictureAndCloseLastWindow(tag, tag.substr(3) + "@" + row.suffix));
        }
        EXPECT_EQ(traceLinesWith("not found"), std::vector<std::string>{});
        close();
        CMessageQueue::pump();
    }
}

// Every opener the main window holds (an object with a "popup-tag" whose
// view toggles it on a mouse event) opens its window when clicked, and the
// window closes again.
TEST_F(EditorEndToEndTest, EveryOpenerOfTheMainWindowOpensItsWindow)
{
    ASSERT_NE(openScaledMainWindow(), nullptr);
    struct Opener
    {
        std::string view;
        std::string tag;
    };
    std::vector<Opener> openers;
    for (CObject* object : objectsOf(root->findObject(CString("ui.main-window")))) {
        const std::string tag = narrowText(object->getAttrString("popup-tag"));
        auto* view = dynamic_cast<CView*>(object->getParent());
        if (tag.empty() || !view)
            continue;
        const std::string full = narrowText(object->getFullName());
        const std::string params = "^" + full.substr(full.rfind('.') + 1);
        bool toggled = false;
        for (int32_t i = 0; i < view->getChildCount(); ++i) {
            CObject* command = view->getChild(i);
            const std::string on = narrowText(command->getAttrString("on-event"));
            toggled = toggled || (narrowText(command->getAttrString("run-event")) == "popup-toggle" &&
                                  narrowText(command->getAttrString("run-event-params")) == params &&
                                  (on == "mouse-press" || on == "mouse-release"));
        }
        // A view that is not shown in this interface cannot be clicked.
        if (toggled && !view->getAttrBool("is-hidden") && view->lastTotalRect().width > 0)
            openers.push_back({narrowText(view->getFullName()), tag});
    }
    ASSERT_FALSE(openers.empty());
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.view);
        CView* view = find(opener.view);
        ASSERT_NE(view, nullptr);
        clickMiddle(main, view);
        settle();
        std::string picture = opener.view.substr(std::string("ui.main-window.background.").size());
        std::replace(picture.begin(), picture.end(), '.', '-');
        ASSERT_NO_FATAL_FAILURE(pictureAndCloseLastWindow(opener.tag, "opener-" + picture));
    }
    EXPECT_EQ(traceLinesWith("not found"), std::vector<std::string>{});
}

// The button row against the audio side: an edit of a band's gain made in
// the editor, copied to the other side, swapped, reset, undone and redone;
// each command changes what the instance holds.
TEST_F(EditorEndToEndTest, TheButtonRowsCommandsReachTheAudioSide)
{
    ASSERT_NE(openScaledMainWindow(), nullptr);
    auto* gains = find<CParamBridge>("ui.gains-bridge");
    ASSERT_NE(gains, nullptr);
    constexpr int32_t kBand = 5;
    const double initial = audioValue(kGainsParam, kBand);
    ASSERT_FALSE(std::isnan(initial));
    // The editor's own write: one undo step around the new value.
    CParamValue boost;
    boost.v[0] = gains->maxValue(0);
    ASSERT_TRUE(gains->beginUndo(0, false, -1, nullptr));
    gains->setPlainValue(0, kBand, boost);
    gains->submitUndo();
    const double edited = audioValue(kGainsParam, kBand);
    ASSERT_NE(edited, initial) << "the edit reached the audio side";

    auto* ab = find<CButtonAB>(std::string(kMainButtonRow) + ".ab");
    ASSERT_NE(ab, nullptr);
    const auto side = [&] { return audioValue("plugin.modMain.ab-state", 0); };
    struct Step
    {
        const char* button;
        double abState;
        double gain;
    };
    // Copy makes B the edited state; a swap to B keeps the edit; reset
    // clears it on B; undo brings it back and redo clears it again; the
    // swap back to A shows A's own edit.
    const Step steps[] = {
        {"copy", 0.0, edited},
        {"ab", 1.0, edited},
        {"reset", 1.0, initial},
        {"history.button-undo", 1.0, edited},
        {"history.button-redo", 1.0, initial},
        {"ab", 0.0, edited},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        CView* button = find(std::string(kMainButtonRow) + "." + step.button);
        ASSERT_NE(button, nullptr);
        clickMiddle(main, button);
        settle();
        EXPECT_EQ(side(), step.abState);
        EXPECT_EQ(audioValue(kGainsParam, kBand), step.gain);
    }
    EXPECT_EQ(ab->isStateA(), true);
}

// The level in dB of a sine at the frequency after it went through the
// instance: enough blocks for the filter's latency and any crossfade, then
// the level of the last 0.3 s of the left channel. The sine starts each
// render at phase 0; its onset lies in the blocks not measured.
double renderedLevelDb(CEditorAudioSide& audio, double frequency)
{
    constexpr double kRate = 48000.0;
    constexpr int32_t kBlock = 4800;
    constexpr int32_t kBlocks = 12;
    constexpr int32_t kMeasured = 3;
    std::vector<double> in(kBlock), outLeft(kBlock), outRight(kBlock);
    const double* inputs[2] = {in.data(), in.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};
    int64_t phase = 0;
    double sum = 0.0;
    for (int32_t block = 0; block < kBlocks; ++block) {
        for (int32_t i = 0; i < kBlock; ++i, ++phase)
            in[size_t(i)] = 0.25 * std::sin(2.0 * M_PI * frequency * double(phase) / kRate);
        audio.process(inputs, outputs, kBlock);
        if (block >= kBlocks - kMeasured)
            for (const double sample : outLeft)
                sum += sample * sample;
    }
    const double rms = std::sqrt(sum / (kBlock * kMeasured));
    return 20.0 * std::log10(rms / (0.25 / std::sqrt(2.0)));
}

// A band slider dragged with the mouse in the main window: that band's gain
// changes on the audio side as one undo step, and a sine at the band's
// frequency comes out louder by the dragged amount, a sine far from it as
// before.
TEST_F(EditorEndToEndTest, ADraggedBandSliderIsHeardAtThatBand)
{
    ASSERT_NE(openScaledMainWindow(), nullptr);
    ASSERT_EQ(takeMessage(instance->openAudioPath(48000.0)), "");
    auto* surface =
        find<CControlSurface>("ui.main-window.background.eq-panel.eq.bands.graph.control-surface");
    ASSERT_NE(surface, nullptr);
    auto* client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
    ASSERT_NE(client, nullptr);
    constexpr int32_t kBand = 10;
    constexpr int32_t kFarBand = 3;
    ASSERT_GT(surface->sliderBars().count(), kBand + 1);
    const double bandFrequency = audioValue("plugin.modMain.modBrisalBSQ.freqs", kBand);
    const double farFrequency = audioValue("plugin.modMain.modBrisalBSQ.freqs", kFarBand);
    ASSERT_GT(bandFrequency, farFrequency * 4.0) << bandFrequency << " " << farFrequency;
    const double bandBefore = renderedLevelDb(*instance, bandFrequency);
    const double farBefore = renderedLevelDb(*instance, farFrequency);
    EXPECT_NEAR(bandBefore, 0.0, 0.5) << "flat at the start";
    const int32_t steps = client->undoHistoryTitles().count();
    const double gainBefore = audioValue(kGainsParam, kBand);

    // The knob, dragged up a quarter of the plot over -12..12 dB: +6 dB.
    const CControlSurfaceSliderBar& bar = surface->sliderBars()[kBand];
    const double x = main->actualX() + surface->lastTotalRect().x + bar.rect.x + bar.rect.width / 2.0;
    const double y = main->actualY() + bar.pixelPos[1];
    const double up = surface->graphHeight() / 4.0;
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x), int32_t(y)));
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, int32_t(x), int32_t(y)));
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x), int32_t(y - up * i / 8)));
        settle();
    }
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, int32_t(x), int32_t(y - up)));
    settle();

    EXPECT_NE(audioValue(kGainsParam, kBand), gainBefore);
    EXPECT_EQ(audioValue(kGainsParam, kBand - 1), gainBefore);
    EXPECT_EQ(audioValue(kGainsParam, kBand + 1), gainBefore);
    ASSERT_EQ(client->undoHistoryTitles().count(), steps + 1) << "one step for the whole drag";
    EXPECT_EQ(narrowText(*client->undoHistoryTitles()[steps]).rfind("Band gains change", 0), 0u);
    writePicture(main, "band-drag@100.png", "main window after a band drag");

    EXPECT_NEAR(renderedLevelDb(*instance, bandFrequency) - bandBefore, 6.0, 1.0);
    EXPECT_NEAR(renderedLevelDb(*instance, farFrequency) - farBefore, 0.0, 0.5);
}

} // namespace
} // namespace zyn
