#pragma once

// The hands of a user on the editor's main window, for the tests that drive
// the shipped editor end to end: its buttons clicked, band knobs dragged and
// their values typed with mouse and key messages on the headless desktop,
// time let pass between the moves so that the editor's timers tick, and band
// gains set as an edit of the editor's own.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"
#include "Tests/Support/Instance/CEditorHostLog.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Platform/CCursor.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CParamBridge.h"
#include "UI/CTextView.h"
#include "UI/Controls/CControlSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zyn {

class CMainWindowUserTest : public CHeadlessEditorTest
{
public:
    static constexpr const char* kEqPanelPath = "ui.main-window.background.eq-panel.eq";

    // The host's window, the editor's main window in it, and the audio side
    // running as in a host (48 kHz, 16 channels), the host's calls heard.
    void openWithTheAudioSide(const char16_t* hostClass)
    {
        ASSERT_NO_FATAL_FAILURE(openHostWindow(hostClass, 100, 50));
        ASSERT_NE(openMainWindow(), nullptr);
        ASSERT_NO_FATAL_FAILURE(attachTheAudioSide());
    }

    // The same at an interface scale: the shared tree built again for it
    // when it differs, and the host's window given the editor's size.
    void openAtScaleWithTheAudioSide(const char16_t* hostClass, double scale)
    {
        if (scale != uiScale()) {
            ASSERT_NO_FATAL_FAILURE(restartAt(scale));
        }
        ASSERT_NO_FATAL_FAILURE(openHostWindow(hostClass, 100, 50));
        ASSERT_NE(openScaledMainWindow(), nullptr);
        const CViewRect& size = main->contentView()->lastTotalRect();
        ASSERT_TRUE(CWindowGeometry::setBounds(host, 0, 0, int32_t(size.width), int32_t(size.height),
                                               CWindowGeometry::kNoMove | CWindowGeometry::kNoZOrder |
                                                   CWindowGeometry::kNoActivate));
        ASSERT_NO_FATAL_FAILURE(attachTheAudioSide());
    }

    // The graph running at 48 kHz, the editor's interface client and band
    // list found, and the host's calls heard. The graph's first block
    // describes what the filters derive (the band frequencies), as in a
    // running host.
    void attachTheAudioSide()
    {
        ASSERT_EQ(takeMessage(instance->openAudioPath(48000.0, 16)), "");
        settle();
        client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
        ASSERT_NE(client, nullptr);
        findBands();
        ASSERT_NE(bands, nullptr);
        ASSERT_EQ(takeMessage(hostLog.attach(*instance)), "");
    }

    // Its end: the host's window closed and the shared tree back at scale 1.
    void closeAtScale()
    {
        hostLog.detach();
        closeHostWindow();
        if (uiScale() != 1.0)
            restartAt(1.0);
    }

    // The editor closed as a host closes it, whatever the mouse holds, and
    // opened again on the same instance, its main window drawn. The buttons
    // a gesture held are let go outside the editor.
    void reopenTheEditor()
    {
        closeEditor();
        CMessageQueue::pump();
        for (const uint32_t button : {CVirtualKey::kLButton, CVirtualKey::kRButton})
            CHeadlessDesktop::setKeyState(button, false);
        ASSERT_EQ(openEditor(host), "");
        ASSERT_NE(showMainWindow(), nullptr);
        settle();
        client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
        ASSERT_NE(client, nullptr);
        findBands();
        ASSERT_NE(bands, nullptr);
    }

    // A button of the row along the main window.
    CView* button(const std::string& name) const { return find(std::string(kMainButtonRow) + "." + name); }
    void click(CWindowRenderer* window, const CView* view)
    {
        ASSERT_NE(view, nullptr);
        clickMiddle(window, view);
        settle();
    }
    // A view of the equaliser panel, by its path below the panel.
    CView* eq(const std::string& path) const { return find(std::string(kEqPanelPath) + "." + path); }
    // The band sliders; call once the main window is open.
    void findBands() { bands = find<CControlSurface>(std::string(kEqPanelPath) + ".bands.graph.control-surface"); }

    // The knob of a band slider, in screen pixels.
    void knob(int32_t band, double& x, double& y) const
    {
        const CControlSurfaceSliderBar& bar = bands->sliderBars()[band];
        x = main->actualX() + bands->lastTotalRect().x + bar.rect.x + bar.rect.width / 2.0;
        y = main->actualY() + bar.pixelPos[1];
    }
    // The plot's pixels per dB: its height spans -12 to 12 dB.
    double pixelsPerDb() const { return bands->graphHeight() / 24.0; }
    // Time passing as it does between two moves of a hand: the timers that
    // fall due in it tick (the surface writes what a drag moved at its
    // update timer).
    static void letTimePass(uint32_t ms)
    {
        CWindowTimer::advanceTestClock(ms);
        CMessageQueue::pump();
    }
    // A band's knob dragged by dy pixels (up is negative) in steps, 40 ms
    // apart.
    void dragBand(int32_t band, double dy, int32_t steps = 8, const std::function<void(int32_t)>& atStep = {})
    {
        double x = 0.0;
        double y = 0.0;
        knob(band, x, y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x), int32_t(y)));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, int32_t(x), int32_t(y)));
        for (int32_t i = 1; i <= steps; ++i) {
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x),
                                                int32_t(std::lround(y + dy * i / steps))));
            letTimePass(40);
            settle();
            if (atStep)
                atStep(i);
        }
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, int32_t(x), int32_t(std::lround(y + dy))));
        settle();
    }
    // The right button pressed db above one band's knob and drawn across to
    // another's; let go there unless the stroke is to stay held.
    void strokeAcross(int32_t first, int32_t last, double db, bool release = true)
    {
        double x0 = 0.0;
        double x1 = 0.0;
        double y = 0.0;
        knob(last, x1, y);
        knob(first, x0, y);
        y -= db * pixelsPerDb();
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x0), int32_t(std::lround(y))));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kRButtonDown, int32_t(x0), int32_t(std::lround(y))));
        movePressed(x0, y, x1 - x0, 0.0, 6);
        if (!release)
            return;
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kRButtonUp, int32_t(x1), int32_t(std::lround(y))));
        settle();
    }
    // Moves with a button held, from x, y by dx, dy in steps, 40 ms passing
    // between them; the surface's update timer has not written the last one
    // yet.
    void movePressed(double x, double y, double dx, double dy, int32_t steps)
    {
        for (int32_t i = 1; i <= steps; ++i) {
            if (i > 1)
                letTimePass(40);
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(std::lround(x + dx * i / steps)),
                                                int32_t(std::lround(y + dy * i / steps))));
            settle();
        }
    }
    // A drag as a mouse makes it, in screen pixels: every step goes on from
    // where the pointer is, so a pointer the editor put back or hid goes on
    // from there; the release comes where the pointer ends.
    void dragFollowingThePointer(double x, double y, double dy, int32_t steps)
    {
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(x), int32_t(y)));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, int32_t(x), int32_t(y)));
        CMessageQueue::pump();
        for (int32_t i = 0; i < steps; ++i) {
            int32_t cx = 0;
            int32_t cy = 0;
            CCursor::getPosition(cx, cy);
            const int32_t step = int32_t(std::lround(dy * (i + 1) / steps) - std::lround(dy * i / steps));
            CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, cx, cy + step);
            CMessageQueue::pump();
            settle();
        }
        int32_t cx = 0;
        int32_t cy = 0;
        CCursor::getPosition(cx, cy);
        CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, cx, cy);
        CMessageQueue::pump();
        settle();
    }
    // Erases the text of the field with the keyboard focus, then types.
    static void eraseAndType(const std::string& text)
    {
        for (int32_t i = 0; i < 32; ++i)
            pressKey(CVirtualKey::kBack);
        typeText(text);
    }
    // Sets a band's gain as an edit of the editor's own (one undo step).
    void setBandDb(int32_t band, double db, int32_t group = 0)
    {
        auto* gains = find<CParamBridge>("ui.gains-bridge");
        CParamValue plain;
        plain.v[0] = gains->parsePlainValue(CString(std::to_string(db).c_str()), 0);
        ASSERT_TRUE(gains->beginUndo(group, false, -1, nullptr));
        gains->setPlainValue(group, band, plain);
        gains->submitUndo();
        settle();
    }

    // A band's gain in dB as the audio side holds it, to 0.001 dB.
    double bandDb(int32_t band, int32_t group = 0) const
    {
        CString text;
        find<CParamBridge>("ui.gains-bridge")
            ->formatPlainValue(text, audioValue("plugin.modMain.modBrisalBSQ.gains", band, group), 0, 3);
        return std::atof(narrowText(text).c_str());
    }
    std::vector<std::string> undoTitles() const
    {
        std::vector<std::string> titles;
        for (const CString* title : client->undoHistoryTitles())
            titles.push_back(narrowText(*title));
        return titles;
    }

    CAudioInterfaceClient* client = nullptr;
    // What the host hears of the edits.
    test::CEditorHostLog hostLog;
    CControlSurface* bands = nullptr;
};

} // namespace zyn
