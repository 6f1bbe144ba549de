// The global settings window and the routing windows of the shipped
// document, against the real audio side: each opens from its opener and
// closes with its title bar's button; the precision sliders, checkboxes and
// "Reset to Defaults" write the global store; a routing pick writes one
// element of its parameter as one undo step; the routing window shows the
// routes and groups the audio takes, heard at 16 inputs and outputs; a
// channel name typed into its field becomes the text parameter; the host's
// labels are asked for.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcess.h"
#include "Audio/COrvikContextObject.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/Processes/CModRouter.h"
#include "Core/CAttrMap.h"
#include "Core/CSharedAttribute.h"
#include "Core/CTimer.h"
#include "Core/LibraryStartup.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CControlSurface.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kSettingsRoutingHostClass = u"ZynEditorSettingsRoutingHostWindow";

// The eight settings of the global settings window with their defaults.
struct GlobalSetting
{
    const char* name;
    const char* defaultValue;
};
const GlobalSetting kGlobalSettings[] = {
    {"builtin-refresh", "false"},      {"drag-precision", "0.8"},      {"mouse-wheel-precision", "0.5"},
    {"radial-knob-mode", "false"},     {"shift-key-precision", "0.5"}, {"show-knob-labels", "true"},
    {"show-virtual-keyboard", "true"}, {"tablet-mode", "false"},
};

// The shared looks and window switches of the settings window.
const GlobalSetting kLookSettings[] = {
    {"ui-flat-panels", "false"}, {"ui-shadows", "true"},    {"ui-spotlight", "true"},
    {"ui-textures", "true"},     {"cs-crosshair", "false"}, {"winpos-store", "true"},
};

// The test instance's channels, with a count of the host-label imports.
class CImportCountingProvider : public CEditorTestDataProvider
{
public:
    void importChannelLabels() override { ++imports; }
    int32_t imports = 0;
};

// The instance's channels as a host with 16 inputs and outputs gives them.
class CSixteenChannelProvider : public CEditorTestDataProvider
{
public:
    uint32_t getInputChannelCount() override { return 16; }
    uint32_t getOutputChannelCount() override { return 16; }
};

// The editor's audio side heard at 16 host inputs and outputs: the graph's
// input and output around its main process, as the wrapper links them.
class CSixteenChannelPath
{
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kFrames = 512;

    ~CSixteenChannelPath()
    {
        if (m_input)
            m_input->disconnect();
        if (m_main)
            m_main->disconnect();
        delete m_input;
        delete m_output;
    }
    std::string open(CEditorAudioSide& side)
    {
        CAudioEnv* env = nullptr;
        COrvikContextObject* context = nullptr;
        CAudioProcessDefBase* outputDef = nullptr;
        CError* error = side.audioRoot->findObjectChecked(env, CString("plugin.audio-env"));
        if (!error)
            error = side.audioRoot->findObjectChecked(context, CString("plugin.orvik-context"));
        if (!error)
            error = side.audioRoot->findObjectChecked(m_collector, CString("plugin.param-collector"));
        if (!error)
            error = side.audioRoot->findObjectChecked(outputDef, CString("shared::audio.modOutput"));
        CAudioProcessBase* output = nullptr;
        if (!error) {
            m_env = env;
            m_context = context->context();
            env->sampleRate = 48000.0;
            env->active = 1;
            const CAudioCreationContext creation{env, m_context, m_collector};
            error = outputDef->createProcess(&output, CString("plugin.modOutput"), creation, 0.0, 0, 0, {});
        }
        if (error)
            return takeMessage(error);
        m_output = dynamic_cast<CModOutput*>(output);
        if (!m_output) {
            delete output;
            return "the output is no CModOutput";
        }
        m_output->setOutputChannelCount(kChannels);
        m_main = side.main;
        m_input = new test::CAudioInstanceHarness::CHostInput(m_context);
        m_input->configure(env->sampleRate, kChannels);
        if (CError* e = m_input->addLink(m_main, 0, 0))
            return takeMessage(e);
        if (CError* e = m_main->addLink(m_output, 0, 0))
            return takeMessage(e);
        // As the wrapper's start: one frame makes the graph's processes.
        std::vector<double> silence(kChannels, 0.0);
        std::vector<double*> channels;
        for (double& sample : silence)
            channels.push_back(&sample);
        test::CAudioInstanceHarness::runBlock(*m_env, *m_context, *m_collector, *m_input, *m_main, *m_output, kChannels,
                                              channels.data(), channels.data(), 1);
        m_collector->prepareDispatch(test::CAudioInstanceHarness::kDispatchRoom,
                                     test::CAudioInstanceHarness::kPooledEvents);
        return "";
    }
    // The outputs that carry a 1 kHz sine fed to one input, after a few
    // blocks; the others are silent.
    std::vector<int32_t> outputsOf(int32_t input)
    {
        std::vector<std::vector<double>> in(kChannels, std::vector<double>(kFrames, 0.0));
        std::vector<std::vector<double>> out(kChannels, std::vector<double>(kFrames, 0.0));
        std::vector<const double*> ins;
        std::vector<double*> outs;
        for (int32_t c = 0; c < kChannels; ++c) {
            ins.push_back(in[size_t(c)].data());
            outs.push_back(out[size_t(c)].data());
        }
        for (int32_t block = 0; block < 6; ++block) {
            for (int32_t i = 0; i < kFrames; ++i)
                in[size_t(input)][size_t(i)] = 0.25 * std::sin(2.0 * M_PI * 1000.0 * (block * kFrames + i) / 48000.0);
            test::CAudioInstanceHarness::runBlock(*m_env, *m_context, *m_collector, *m_input, *m_main, *m_output,
                                                  kChannels, ins.data(), outs.data(), kFrames);
        }
        std::vector<int32_t> carrying;
        for (int32_t c = 0; c < kChannels; ++c) {
            double peak = 0.0;
            for (double v : out[size_t(c)])
                peak = std::max(peak, std::fabs(v));
            if (peak > 1e-3)
                carrying.push_back(c);
        }
        return carrying;
    }
    // The input router as the last block left it.
    const CModRouter* inputRouter() const
    {
        const auto* container = dynamic_cast<const CAudioProcess*>(m_main);
        const CAudioProcessChild* child = container ? container->findChild(CString("modInRouter")) : nullptr;
        return child ? dynamic_cast<const CModRouter*>(child->process.get()) : nullptr;
    }

private:
    CAudioEnv* m_env = nullptr;
    COrvikContext* m_context = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    CAudioProcessBase* m_main = nullptr;
    test::CAudioInstanceHarness::CHostInput* m_input = nullptr;
    CModOutput* m_output = nullptr;
};

class EditorSettingsRoutingTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kSettingsRoutingHostClass, 100, 50)); }
    void TearDown() override
    {
        // The settings live in the program's store: the next test starts
        // from the defaults.
        if (root)
            for (const GlobalSetting& setting : kGlobalSettings)
                if (auto* shared = dynamic_cast<CSharedAttribute*>(
                        root->findObject(CString((std::string("ui.global-data.") + setting.name).c_str())))) {
                    EXPECT_EQ(takeMessage(shared->storeValue(CString(setting.defaultValue))), "");
                }
        if (root)
            for (const GlobalSetting& setting : kLookSettings)
                if (auto* shared = dynamic_cast<CSharedAttribute*>(
                        root->findObject(CString((std::string("ui.global-data.") + setting.name).c_str())))) {
                    EXPECT_EQ(takeMessage(shared->storeValue(CString(setting.defaultValue))), "");
                }
        closeHostWindow();
        if (uiScale() != 1.0)
            restartAt(1.0);
    }

    CWindowRenderer* openMainButton(const char* name)
    {
        return openFrom(main, std::string(kMainButtonRow).substr(std::string("ui.main-window").size()) + "." + name);
    }
    // Passes a second apart, so that every fade is over before a picture.
    void settleLooks()
    {
        for (int32_t pass = 0; pass < 3; ++pass) {
            passInterfaceTime(1.0);
            settle();
        }
    }
    std::string setting(const char* name) const
    {
        CObject* shared = root->findObject(CString((std::string("ui.global-data.") + name).c_str()));
        return shared ? narrowText(shared->getAttrString(name)) : "missing";
    }
    // A switch's setting as the checkbox reads it.
    bool isOn(const char* name) const
    {
        CObject* shared = root->findObject(CString((std::string("ui.global-data.") + name).c_str()));
        return shared && shared->getAttrBool(name);
    }
    CAudioParam* audioParam(const char* name) const
    {
        CObject* collector = instance->audioRoot->findObject(CString("plugin.param-collector"));
        return dynamic_cast<CAudioParamCollector*>(collector)->getParam(CString(name));
    }
    double audioValue(const char* name, int32_t element) const
    {
        CAudioParam* param = audioParam(name);
        CCriticalSectionLock hold(param->lock());
        return param->values().values(0)[element];
    }
    int32_t historySteps() const
    {
        auto* client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
        return client ? client->undoHistoryTitles().count() : -1;
    }
    CWindowRenderer* openGlobalSettings()
    {
        CWindowRenderer* settings = openMainButton("settings");
        return settings ? openFrom(settings, ".body.windows.global-settings") : nullptr;
    }
};

// The texts the user reads in the global settings window, and the hint of
// the button that opens it.
TEST_F(EditorSettingsRoutingTest, TheGlobalSettingsWindowShowsItsTitlesAndHints)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CWindowRenderer* settings = openMainButton("settings");
    ASSERT_NE(settings, nullptr);
    CView* opener = inWindow(settings, ".body.windows.global-settings");
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(narrowText(opener->getAttrString("hint")), "Open [B]Global Plug-In Settings[/B] window.");
    CWindowRenderer* window = openFrom(settings, ".body.windows.global-settings");
    ASSERT_NE(window, nullptr);
    // The hint of the view under the pointer shows in the status line; the
    // title bar keeps the title.
    CView* tablet = inWindow(window, ".body.tablet-mode.checkbox");
    ASSERT_NE(tablet, nullptr);
    mouseAt(CWindowMessageId::kMouseMove, window, tablet, 4, 4);
    settle();
    EXPECT_EQ(narrowText(window->contentView()->getAttrString("title")), "Global Plug-In Settings");
    EXPECT_EQ(narrowText(inWindow(window, ".status-frame.status")->getAttrString("title")), "Enables tablet mode.");
    EXPECT_EQ(narrowText(window->contentView()->getAttrString("window-position-id")), "global-settings");

    struct Text
    {
        const char* titlePath;
        const char* hintPath;
        const char* title;
        const char* hint;
    };
    const Text texts[] = {
        {".body.precisions.captions.drag-precision", ".body.precisions.sliders.drag-precision", "Drag Precision:",
         "Control drag precision: how quickly knobs and readouts react to mouse movements being dragged."},
        {".body.precisions.captions.mouse-wheel-precision", ".body.precisions.sliders.mouse-wheel-precision",
         "Mouse Wheel Precision:", "Mouse wheel precision: how quickly all controls react to mouse wheel movements."},
        {".body.precisions.captions.shift-key-precision", ".body.precisions.sliders.shift-key-precision",
         "SHIFT Key Precision:", "Affects 'fine-tuning' precision when the SHIFT key is used."},
        {".body.builtin-refresh.caption", ".body.builtin-refresh.checkbox", "VST Built-In Refresh",
         "Activates VST built-in UI refreshing. Do not enable if UI graphics becomes sluggish."},
        {".body.radial-knob-mode.caption", ".body.radial-knob-mode.checkbox", "Radial Knob Mode",
         "Enables radial mode support in knobs."},
        {".body.show-knob-labels.caption", ".body.show-knob-labels.checkbox", "Show Knob Labels",
         "Shows labels around knob controls."},
        {".body.show-virtual-keyboard.caption", ".body.show-virtual-keyboard.checkbox", "Show Virtual Keyboard",
         "Shows virtual keyboard on keyboard data entry."},
        {".body.tablet-mode.caption", ".body.tablet-mode.checkbox", "Tablet Mode", "Enables tablet mode."},
        {".body.buttons.reset", ".body.buttons.reset", "Reset to Defaults",
         "Resets global settings to default values."},
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.title);
        auto* titled = inWindow<CView>(window, text.titlePath);
        auto* hinted = inWindow<CView>(window, text.hintPath);
        ASSERT_NE(titled, nullptr);
        ASSERT_NE(hinted, nullptr);
        EXPECT_EQ(narrowText(titled->getAttrString("title")), text.title);
        EXPECT_EQ(narrowText(hinted->getAttrString("hint")), text.hint);
        // What the hint line shows under the pointer.
        EXPECT_EQ(narrowText(hinted->hint()), text.hint);
    }
}

// A drag on a precision slider stores the new precision, and the settings
// object follows; a checkbox switches its setting both ways; "Reset to
// Defaults" brings all eight back.
TEST_F(EditorSettingsRoutingTest, SlidersAndCheckboxesWriteTheStoreAndResetBringsTheDefaultsBack)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CWindowRenderer* window = openGlobalSettings();
    ASSERT_NE(window, nullptr);
    CObject* globalSettings = root->findObject(CString("ui.global-settings"));
    ASSERT_NE(globalSettings, nullptr);

    // From the knob at 0.8 to near the left end.
    CView* slider = inWindow(window, ".body.precisions.sliders.drag-precision");
    ASSERT_NE(slider, nullptr);
    const double width = slider->lastTotalRect().width;
    const double y = slider->lastTotalRect().height / 2;
    ASSERT_EQ(setting("drag-precision"), "0.8");
    const double from = std::stod(setting("drag-precision"));
    mouseAt(CWindowMessageId::kMouseMove, window, slider, width * 0.8, y);
    mouseAt(CWindowMessageId::kLButtonDown, window, slider, width * 0.8, y);
    for (int32_t step = 1; step <= 6; ++step)
        mouseAt(CWindowMessageId::kMouseMove, window, slider, width * (0.8 - 0.1 * step), y);
    mouseAt(CWindowMessageId::kLButtonUp, window, slider, width * 0.2, y);
    settle();
    const double moved = std::stod(setting("drag-precision"));
    EXPECT_LT(moved, from - 0.3) << "the knob followed the pointer to the left";
    EXPECT_GE(moved, 0.0);
    EXPECT_EQ(narrowText(globalSettings->getAttrString("drag-precision")), setting("drag-precision"));

    struct Box
    {
        const char* name;
        const char* before;
        const char* after;
    };
    const Box boxes[] = {{"tablet-mode", "false", "true"}, {"show-knob-labels", "true", "false"}};
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        CView* checkbox = inWindow(window, std::string(".body.") + box.name + ".checkbox");
        ASSERT_NE(checkbox, nullptr);
        EXPECT_EQ(isOn(box.name), std::string(box.before) == "true");
        EXPECT_EQ(checkbox->getAttrBool("is-active"), std::string(box.before) == "true");
        clickMiddle(window, checkbox);
        settle();
        EXPECT_EQ(setting(box.name), box.after);
        EXPECT_EQ(checkbox->getAttrBool("is-active"), std::string(box.after) == "true");
        EXPECT_EQ(narrowText(globalSettings->getAttrString(box.name)), box.after);
    }
    // The caption beside a box counts as the box.
    clickMiddle(window, inWindow(window, ".body.radial-knob-mode.caption"));
    settle();
    EXPECT_TRUE(isOn("radial-knob-mode"));

    clickMiddle(window, inWindow(window, ".body.buttons.reset"));
    settle();
    for (const GlobalSetting& each : kGlobalSettings) {
        SCOPED_TRACE(each.name);
        const std::string value = each.defaultValue;
        if (value == "true" || value == "false")
            EXPECT_EQ(isOn(each.name), value == "true");
        else
            EXPECT_EQ(setting(each.name), value);
    }
    EXPECT_FALSE(inWindow(window, ".body.tablet-mode.checkbox")->getAttrBool("is-active"));
}

// A precision slider's drag goes on beyond the slider, wherever the pointer
// goes, and stops at the track's ends; a release anywhere ends it, and a
// later move without a button leaves the setting.
TEST_F(EditorSettingsRoutingTest, APrecisionSliderDragGoesOnBeyondTheSlider)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CWindowRenderer* window = openGlobalSettings();
    ASSERT_NE(window, nullptr);
    auto* slider = inWindow<CControlSurface>(window, ".body.precisions.sliders.drag-precision");
    ASSERT_NE(slider, nullptr);
    const double width = slider->lastTotalRect().width;
    const double y = slider->lastTotalRect().height / 2;
    const struct
    {
        const char* how;
        double travel;     // in track lengths
        bool releaseBelow; // released below the window, off the editor
        double expect;
    } cases[] = {
        {"a flick to the left past the track", -3.0, false, 0.0},
        {"a flick to the right past the track", 4.0, false, 1.0},
        {"released below the window", -0.5, true, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const double from = std::stod(setting("drag-precision"));
        // On the knob, inside the slider's view.
        const double knob = std::clamp(width * from, 3.0, width - 3.0);
        mouseAt(CWindowMessageId::kMouseMove, window, slider, knob, y);
        mouseAt(CWindowMessageId::kLButtonDown, window, slider, knob, y);
        CMessageQueue::pump();
        const double travel = slider->graphWidth() * c.travel;
        const int32_t steps = c.releaseBelow ? 4 : 1;
        for (int32_t i = 1; i <= steps; ++i) {
            mouseAt(CWindowMessageId::kMouseMove, window, slider, knob + travel * i / steps, y);
            CWindowTimer::advanceTestClock(70);
            CMessageQueue::pump();
            settle(1);
        }
        const double releaseY = c.releaseBelow ? window->contentView()->lastTotalRect().height + 40.0 : y;
        if (c.releaseBelow)
            mouseAt(CWindowMessageId::kMouseMove, window, slider, knob + travel, releaseY);
        mouseAt(CWindowMessageId::kLButtonUp, window, slider, knob + travel, releaseY);
        CMessageQueue::pump();
        settle();
        EXPECT_NEAR(std::stod(setting("drag-precision")), c.expect, 0.02);
        EXPECT_GE(CHeadlessDesktop::cursorShowCount(), 0) << "the pointer is shown again";
        mouseAt(CWindowMessageId::kMouseMove, window, slider, width * 0.9, y);
        CWindowTimer::advanceTestClock(70);
        CMessageQueue::pump();
        settle();
        EXPECT_NEAR(std::stod(setting("drag-precision")), c.expect, 0.02) << "a move without a button";
    }
    writePicture(window, "settings-global-precision-drag.png", "global settings after the slider drags");
}

// The look switches of the settings window reach the style every view
// follows, and the crosshair and window-position switches their settings.
TEST_F(EditorSettingsRoutingTest, TheSettingsSwitchesReachTheStyleAndTheirSettings)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CWindowRenderer* settings = openMainButton("settings");
    ASSERT_NE(settings, nullptr);
    CObject* style = root->findObject(CString("ui.style"));
    ASSERT_NE(style, nullptr);
    struct Switch
    {
        const char* path;
        const char* setting;
        const char* styleAttr; // what the style derives from it, or null
        const char* styleOff;
        const char* styleOn;
    };
    const Switch switches[] = {
        {".body.looks.column1.flat-panels", "ui-flat-panels", "button-image-set", "shared::is.button",
         "shared::is.buttonreal"},
        {".body.looks.column2.shadows", "ui-shadows", "is-shadow-hidden", "1", "0"},
        {".body.looks.column3.spotlight", "ui-spotlight", "is-global-light-hidden", "1", "0"},
        {".body.looks.column1.textures", "ui-textures", "panel-color", "RealisticPanel", "Panel"},
        {".body.looks.column2.crosshair", "cs-crosshair", nullptr, nullptr, nullptr},
        {".body.looks.column3.winpos-store", "winpos-store", nullptr, nullptr, nullptr},
    };
    for (const Switch& each : switches) {
        SCOPED_TRACE(each.setting);
        CView* checkbox = inWindow(settings, std::string(each.path) + ".checkbox");
        ASSERT_NE(checkbox, nullptr);
        for (int32_t click = 0; click < 2; ++click) {
            const bool was = isOn(each.setting);
            EXPECT_EQ(checkbox->getAttrBool("is-active"), was);
            clickMiddle(settings, checkbox);
            settle();
            EXPECT_EQ(isOn(each.setting), !was);
            EXPECT_EQ(checkbox->getAttrBool("is-active"), !was);
            if (each.styleAttr) {
                EXPECT_EQ(narrowText(style->getAttrString(each.styleAttr)), was ? each.styleOff : each.styleOn);
            }
        }
    }
}

// Each of these windows opens from its opener and closes with the button of
// its title bar, and is drawn at scale 1.0 and 1.25.
TEST_F(EditorSettingsRoutingTest, EachWindowOpensFromItsOpenerAndClosesWithItsTitleBar)
{
    struct Row
    {
        const char* picture;
        const char* positionId;
        std::vector<std::pair<bool, const char*>> openers; // from the main window, or from the last one
    };
    const Row rows[] = {
        {"settings", "settings", {{true, "settings"}}},
        {"global-settings", "global-settings", {{true, "settings"}, {false, ".body.windows.global-settings"}}},
        {"whatsnew", "whatsnew", {{true, "settings"}, {false, ".body.windows.whatsnew"}}},
        {"routing", "routing", {{true, "routing"}}},
        {"chanlabels", "chanlabels", {{true, "routing"}, {false, ".body.buttons.chanlabels"}}},
        {"groupnames", "groupnames", {{true, "routing"}, {false, ".body.buttons.groupnames"}}},
        {"routing-presets", "preset-manager", {{true, "routing"}, {false, ".body.buttons.presets"}}},
    };
    for (const double scale : {1.0, 1.25}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.picture) + " at " + std::to_string(scale));
            if (uiScale() != scale) {
                ASSERT_NO_FATAL_FAILURE(restartAt(scale));
            }
            ASSERT_NE(openMainWindow(), nullptr);
            CWindowRenderer* window = main;
            for (const auto& [fromMain, path] : row.openers)
                window = fromMain ? openMainButton(path) : openFrom(window, path);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(narrowText(window->contentView()->getAttrString("window-position-id")), row.positionId);
            settleLooks();
            writePicture(window, std::string("zyn-editor-") + row.picture + (scale == 1.0 ? "-100" : "-125") + ".png",
                         row.picture);

            const int32_t open = windowData()->openWindows().count();
            auto* closer = dynamic_cast<CView*>(window->contentView()->findObject(CString(".title-frame.close")));
            ASSERT_NE(closer, nullptr);
            clickMiddle(window, closer);
            settle();
            EXPECT_EQ(windowData()->openWindows().count(), open - 1);
            EXPECT_EQ(traceLinesWith("not found"), std::vector<std::string>{});
            close();
            CMessageQueue::pump();
        }
    }
}

// A version history longer than the what's-new window scrolls inside it:
// the list keeps to the window, its scroller shows, the wheel brings the
// oldest entry into view, and the scroller's arrow scrolls back.
TEST_F(EditorSettingsRoutingTest, ALongVersionHistoryScrollsInsideItsWindow)
{
    // Eight older versions after the shipped ones, three changes each.
    CObject* shared = CObject::sharedObject();
    ASSERT_NE(shared, nullptr);
    // The shared tree outlives the test: the history goes back as it was.
    struct Added
    {
        ~Added()
        {
            for (CObject* block : blocks)
                CObject::destroyTree(block);
        }
        std::vector<CObject*> blocks;
    } added;
    for (int32_t v = 9; v >= 2; --v) {
        const std::string version = "0." + std::to_string(v) + ".0";
        CAttrMap attrs;
        attrs.setText("version", version.c_str());
        attrs.setText("date", "January 1, 2020");
        CObject* block = nullptr;
        ASSERT_EQ(takeMessage(shared->createChild(block, "core:object", ("whatsnew-" + version).c_str(), false, nullptr,
                                                  &attrs)),
                  "");
        added.blocks.push_back(block);
        CObject* paragraph = nullptr;
        ASSERT_EQ(takeMessage(block->createChild(paragraph, "core:object", "p", false, nullptr, nullptr)), "");
        for (int32_t line = 0; line < 3; ++line) {
            CAttrMap content;
            content.setText("value", ("Change " + std::to_string(line + 1) + " of " + version + ".").c_str());
            CObject* item = nullptr;
            ASSERT_EQ(takeMessage(paragraph->createChild(item, "core:object", "content", false, nullptr, &content)),
                      "");
        }
    }

    ASSERT_NE(openMainWindow(), nullptr);
    CWindowRenderer* settings = openMainButton("settings");
    CWindowRenderer* window = settings ? openFrom(settings, ".body.windows.whatsnew") : nullptr;
    ASSERT_NE(window, nullptr);
    settleLooks();
    auto* list = inWindow<CTextView>(window, ".body.list");
    CView* frame = inWindow(window, ".body");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(frame, nullptr);
    // What the list shows keeps to the window, and its lines to the room
    // left of the scroller.
    const CViewRect& box = list->lastClipRect();
    const CViewRect& room = frame->lastTotalRect();
    EXPECT_LE(box.y + box.height, room.y + room.height + 0.5);
    CView* scroller = inWindow(window, ".body.list.scroller-v");
    ASSERT_NE(scroller, nullptr);
    const CViewRect& bar = scroller->lastTotalRect();
    EXPECT_GT(bar.width, 0.0) << "the scroller shows";
    double textWidth = 0.0, textHeight = 0.0;
    list->wrapper()->getContentSize(textWidth, textHeight);
    EXPECT_LE(box.x + textWidth, bar.x + 0.5) << "no line runs under the scroller";
    const double ratio = list->getAttrDouble("ratio-y");
    EXPECT_GT(ratio, 0.0);
    EXPECT_LT(ratio, 1.0) << "the history is longer than the list";
    writePicture(window, "whatsnew-long-history.png", "a long version history at its top");

    const int32_t x = int32_t(window->actualX() + box.x + box.width / 4);
    const int32_t y = int32_t(window->actualY() + box.y + box.height / 2);
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
    for (int32_t turn = 0; turn < 60; ++turn) {
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseWheel, x, y, -120));
        settle();
    }
    settleLooks();
    EXPECT_NEAR(list->getAttrDouble("offset-y"), 1.0 - list->getAttrDouble("ratio-y"), 1e-3)
        << "the wheel reaches the oldest entry";
    writePicture(window, "whatsnew-long-history-end.png", "a long version history scrolled to its end");

    // The arrow at the top scrolls back while it is held and shows its
    // pushed face meanwhile; released, it stops and shows its own again.
    CView* up = inWindow(window, ".body.list.scroller-v.button-prev");
    ASSERT_NE(up, nullptr);
    const double atEnd = list->getAttrDouble("offset-y");
    const CViewRect& arrow = up->lastTotalRect();
    const int32_t ax = int32_t(window->actualX() + arrow.x + arrow.width / 2);
    const int32_t ay = int32_t(window->actualY() + arrow.y + arrow.height / 2);
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, ax, ay));
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, ax, ay));
    settleLooks();
    EXPECT_EQ(narrowText(up->shownAppearance().imageRange), "VButtonPrevPushed");
    EXPECT_LT(list->getAttrDouble("offset-y"), atEnd);
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, ax, ay));
    settleLooks();
    EXPECT_EQ(narrowText(up->shownAppearance().imageRange), "VButtonPrev");
    const double stopped = list->getAttrDouble("offset-y");
    CWindowTimer::advanceTestClock(500);
    settle();
    EXPECT_EQ(list->getAttrDouble("offset-y"), stopped);
}

// A pick in a routing column's popup list writes that one element on the
// audio side as one undo step; the button shows the choice. The switch below
// the columns writes its parameter the same way.
TEST_F(EditorSettingsRoutingTest, ARoutingPickWritesItsElementAsOneUndoStep)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CWindowRenderer* routing = openMainButton("routing");
    ASSERT_NE(routing, nullptr);
    struct Pick
    {
        const char* column;
        const char* param;
        int32_t element;
        int32_t item; // the popup list's entry picked
        double expected;
    };
    const Pick picks[] = {
        // Input 2 feeds channel C instead of B (the list starts with "---").
        {".body.inputs.in-routing", "plugin.modMain.io-params.in-routing", 1, 3, 3.0},
        // Channel D joins the first group.
        {".body.groups.grouping", "plugin.modMain.io-params.grouping", 3, 0, 0.0},
        // Channel A becomes the mid of pair 2.
        {".body.ms-pairs.ms-pairs", "plugin.modMain.io-params.ms-pairs", 0, 2, 2.0},
        // Output 1 plays nothing.
        {".body.outputs.out-routing", "plugin.modMain.io-params.out-routing", 0, 0, 0.0},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.column);
        CView* button =
            inWindow(routing, std::string(pick.column) + ".object" + std::to_string(pick.element) + ".button");
        ASSERT_NE(button, nullptr);
        const int32_t steps = historySteps();
        mouseAt(CWindowMessageId::kMouseMove, routing, button, 10, 10);
        mouseAt(CWindowMessageId::kLButtonDown, routing, button, 10, 10);
        settle();
        CWindowRenderer* popup = lastWindow();
        ASSERT_NE(popup, routing) << "the press opened the choices";
        // A popup that loses the activation closes within a frame: its
        // close timer ticks as often as the window draws (30 per second).
        auto* closeTimer = dynamic_cast<CTimer*>(popup->findChild(CString("deactivate-timer")));
        auto* drawTimer = dynamic_cast<CTimer*>(popup->findChild(CString("render-timer")));
        ASSERT_NE(closeTimer, nullptr);
        ASSERT_NE(drawTimer, nullptr);
        EXPECT_EQ(closeTimer->getInterval(), drawTimer->getInterval());
        auto* list = dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".frame.list")));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->wrapper()->paragraphCount(), pick.item);
        const std::string choice = narrowText(list->wrapper()->getParagraph(pick.item).text);
        const double y = list->wrapper()->getParagraph(pick.item).y + 6;
        mouseAt(CWindowMessageId::kLButtonUp, popup, list, 20, y);
        mouseAt(CWindowMessageId::kMouseMove, popup, list, 20, y);
        mouseAt(CWindowMessageId::kLButtonDown, popup, list, 20, y);
        mouseAt(CWindowMessageId::kLButtonUp, popup, list, 20, y);
        settle();
        EXPECT_EQ(lastWindow(), routing) << "the pick closed the list";
        EXPECT_EQ(audioValue(pick.param, pick.element), pick.expected);
        EXPECT_EQ(historySteps(), steps + 1);
        EXPECT_EQ(narrowText(button->getAttrString("title")), choice);
    }

    // The "show all channels" switch is a routing parameter too.
    const int32_t steps = historySteps();
    clickMiddle(routing, inWindow(routing, ".body.options.caption"));
    settle();
    EXPECT_EQ(audioValue("plugin.modMain.io-params.show-all-channels", 0), 1.0);
    EXPECT_EQ(historySteps(), steps + 1);
    EXPECT_TRUE(inWindow(routing, ".body.options.show-all")->getAttrBool("is-active"));
}

// What the routing window shows of the routing tables, element by element,
// is what the audio does with them, heard at 16 host inputs and outputs:
// at first host channels 1 and 2 on channels A and B, the channels in pairs
// through the 8 groups, nothing else routed; then the user's picks send
// input 9 to channel I and channel I to output 9.
TEST_F(EditorSettingsRoutingTest, TheRoutingWindowShowsTheRoutesTheAudioTakes)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CSixteenChannelProvider provider;
    auto* base = dynamic_cast<CAudioInterfaceBase*>(instance->audioRoot->findObject(CString("plugin.interface-base")));
    ASSERT_NE(base, nullptr);
    base->setDataProvider(&provider);
    base->sendIOChannelCounts(-1);
    CSixteenChannelPath path;
    ASSERT_EQ(path.open(*instance), "");
    CWindowRenderer* routing = openMainButton("routing");
    ASSERT_NE(routing, nullptr);
    settle();

    // A button's choice as a number: channels A to P are 1 to 16, groups
    // "1" to "8" are 0 to 7, "---" and anything else -1.
    const auto shown = [&](const char* column, int32_t element, bool group) {
        CView* button = inWindow(routing, std::string(column) + ".object" + std::to_string(element) + ".button");
        const std::string title = button ? narrowText(button->getAttrString("title")) : "";
        if (group)
            return title.size() == 1 && title[0] >= '1' && title[0] <= '8' ? title[0] - '1' : -1;
        return title.size() == 1 && title[0] >= 'A' && title[0] <= 'P' ? title[0] - 'A' + 1 : -1;
    };
    // The outputs the window says an input reaches.
    const auto routedTo = [&](int32_t input) {
        std::vector<int32_t> outputs;
        const int32_t channel = shown(".body.inputs.in-routing", input, false);
        for (int32_t out = 0; channel > 0 && out < 16; ++out)
            if (shown(".body.outputs.out-routing", out, false) == channel)
                outputs.push_back(out);
        return outputs;
    };

    for (int32_t e = 0; e < 16; ++e) {
        SCOPED_TRACE("element " + std::to_string(e + 1));
        const int32_t channel = e < 2 ? e + 1 : -1;
        EXPECT_EQ(shown(".body.inputs.in-routing", e, false), channel);
        EXPECT_EQ(shown(".body.outputs.out-routing", e, false), channel);
        // A to H in pairs through four groups, I to P in the first.
        EXPECT_EQ(shown(".body.groups.grouping", e, true), e < 8 ? e / 2 : 0);
        EXPECT_EQ(path.outputsOf(e), routedTo(e)) << "input " << e + 1;
    }

    // The user's picks: the choices list "---", then A to P.
    const auto pick = [&](const char* column, int32_t element, int32_t item) {
        CView* button = inWindow(routing, std::string(column) + ".object" + std::to_string(element) + ".button");
        ASSERT_NE(button, nullptr);
        mouseAt(CWindowMessageId::kMouseMove, routing, button, 10, 10);
        mouseAt(CWindowMessageId::kLButtonDown, routing, button, 10, 10);
        settle();
        CWindowRenderer* popup = lastWindow();
        ASSERT_NE(popup, routing);
        CTextView* list = popupList(popup);
        ASSERT_NE(list, nullptr);
        mouseAt(CWindowMessageId::kLButtonUp, popup, list, 20, list->wrapper()->getParagraph(item).y + 6);
        pickPopupRow(popup, list, item);
        settle();
        ASSERT_EQ(lastWindow(), routing);
    };
    ASSERT_NO_FATAL_FAILURE(pick(".body.inputs.in-routing", 8, 9));
    ASSERT_NO_FATAL_FAILURE(pick(".body.outputs.out-routing", 8, 9));
    EXPECT_EQ(shown(".body.inputs.in-routing", 8, false), 9);
    EXPECT_EQ(shown(".body.outputs.out-routing", 8, false), 9);
    EXPECT_EQ(path.outputsOf(8), std::vector<int32_t>{8});
    EXPECT_EQ(routedTo(8), std::vector<int32_t>{8});
    // Channel I goes on in the group the window shows for it.
    const CModRouter* router = path.inputRouter();
    ASSERT_NE(router, nullptr);
    int32_t group = -2;
    for (int32_t r = 0; r < router->routeCount(); ++r)
        if (router->route(r).channel == 8)
            group = router->route(r).group;
    EXPECT_EQ(group, shown(".body.groups.grouping", 8, true));
    EXPECT_EQ(group, 0);
    writePicture(routing, "routing-sixteen-channels.png", "the routing window after input 9 and output 9 went to I");
    base->setDataProvider(&instance->provider);
}

// A name typed into a field of the channel-label window becomes that
// element of the text parameter; "Import host labels" asks the host.
TEST_F(EditorSettingsRoutingTest, ChannelNamesAreTypedAndTheHostLabelsImported)
{
    ASSERT_NE(openMainWindow(), nullptr);
    CImportCountingProvider provider;
    auto* base = dynamic_cast<CAudioInterfaceBase*>(instance->audioRoot->findObject(CString("plugin.interface-base")));
    ASSERT_NE(base, nullptr);
    base->setDataProvider(&provider);
    CWindowRenderer* routing = openMainButton("routing");
    ASSERT_NE(routing, nullptr);
    clickMiddle(routing, inWindow(routing, ".body.buttons.import"));
    EXPECT_EQ(provider.imports, 1);

    CWindowRenderer* labels = openFrom(routing, ".body.buttons.chanlabels");
    ASSERT_NE(labels, nullptr);
    auto* field = inWindow<CTextView>(labels, ".body.names.object1.frame.name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(narrowText(field->wrapper()->getParagraph(0).text), "R");
    const int32_t steps = historySteps();
    mouseAt(CWindowMessageId::kMouseMove, labels, field, 10, 8);
    mouseAt(CWindowMessageId::kLButtonDown, labels, field, 10, 8);
    mouseAt(CWindowMessageId::kLButtonUp, labels, field, 10, 8);
    settle();
    auto* box = dynamic_cast<CTextView*>(
        root->findObject(CString((narrowText(field->getFullName()) + ".temp-editbox.readout").c_str())));
    ASSERT_NE(box, nullptr) << "the click opened the edit box";
    for (const uint32_t key : {uint32_t(CVirtualKey::kBack), uint32_t('S'), uint32_t('I'), uint32_t('D'), uint32_t('E'),
                               uint32_t(CVirtualKey::kReturn)}) {
        const bool letter = key >= 'A' && key <= 'Z';
        if (letter)
            CHeadlessDesktop::key(CVirtualKey::kShift, true);
        CHeadlessDesktop::key(key, true);
        CHeadlessDesktop::key(key, false);
        if (letter)
            CHeadlessDesktop::key(CVirtualKey::kShift, false);
    }
    settle();
    CAudioParam* names = audioParam("plugin.modMain.io-params.in-channel-names");
    {
        CCriticalSectionLock hold(names->lock());
        EXPECT_EQ(narrowText(names->getStringValue(0, 1)), "SIDE");
    }
    EXPECT_EQ(narrowText(field->wrapper()->getParagraph(0).text), "SIDE");
    EXPECT_EQ(historySteps(), steps + 1);
    base->setDataProvider(&instance->provider);
}

} // namespace
} // namespace zyn
