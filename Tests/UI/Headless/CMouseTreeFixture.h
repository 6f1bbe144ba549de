#pragma once

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CDragInfo.h"
#include "UI/CGlobalSettings.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zyn {

// A view that logs the mouse, focus and window events it gets, as
// "press@icon 10 5" (view-relative position) or "enter@button". "is-text"
// makes it count as a text view; "hover-redirect" names a view that its
// "mouse-enter" makes the hovered one instead.
class CMouseRecordingView : public CView
{
public:
    ZYN_MUST_CHECK CError* init() override
    {
        if (CError* error = CView::init())
            return error;
        m_isText = getAttrBool("is-text");
        return nullptr;
    }
    bool isTextView() const override { return m_isText; }

    static std::string position(CAttrMap& attrs)
    {
        char text[64];
        std::snprintf(text, sizeof text, " %g %g", attrs.findOrInsertCStr("x")->value.toDouble(),
                      attrs.findOrInsertCStr("y")->value.toDouble());
        return text;
    }
    std::string shortName() const
    {
        const std::string name = narrowText(getFullName());
        return name.substr(name.rfind('.') + 1);
    }
    CError* record(const std::string& line)
    {
        logEvent(line);
        return nullptr;
    }

    CError* onMousePress(CAttrMap& a) override
    {
        const bool dbl = a.findOrInsertCStr("is-double-click")->value.toBool();
        return record("press@" + shortName() + position(a) + (dbl ? " double" : ""));
    }
    CError* onMousePressR(CAttrMap& a) override { return record("press-r@" + shortName() + position(a)); }
    CError* onMouseRelease(CAttrMap& a) override { return record("release@" + shortName() + position(a)); }
    CError* onMouseReleaseR(CAttrMap& a) override { return record("release-r@" + shortName() + position(a)); }
    CError* onMouseCancel() override { return record("cancel@" + shortName()); }
    CError* onMouseCancelR() override { return record("cancel-r@" + shortName()); }
    CError* onMouseXbuttonPress(CAttrMap& a) override
    {
        return record("xpress@" + shortName() + " " + std::to_string(a.findOrInsertCStr("xbutton")->value.toInt()));
    }
    CError* onMouseXbuttonRelease(CAttrMap& a) override
    {
        return record("xrelease@" + shortName() + " " + std::to_string(a.findOrInsertCStr("xbutton")->value.toInt()));
    }
    CError* onMouseMove(CAttrMap& a) override
    {
        return record("move@" + shortName() + position(a) + " button " +
                      std::to_string(a.findOrInsertCStr("button")->value.toInt()));
    }
    CError* onMouseWheel(CAttrMap& a) override
    {
        return record("wheel@" + shortName() + " " + std::to_string(a.findOrInsertCStr("delta")->value.toInt()) +
                      " button " + std::to_string(a.findOrInsertCStr("button")->value.toInt()));
    }
    CError* onMouseEnter() override
    {
        logEvent("enter@" + shortName());
        const CString& redirect = getAttrString("hover-redirect");
        if (redirect.isEmpty())
            return nullptr;
        CViewSharedData* shared = windowSharedData().get();
        return shared ? shared->updateHoverView(dynamic_cast<CView*>(findObject(redirect))) : nullptr;
    }
    CError* onMouseExit() override { return record("exit@" + shortName()); }
    CError* onMouseTopExit() override { return record("top-exit@" + shortName()); }
    CError* onFocus(CAttrMap&) override { return record("focus@" + shortName()); }
    CError* onBlur() override { return record("blur@" + shortName()); }
    CError* onCloseWindow() override { return record("close-window@" + shortName()); }
    CError* onAutoClick(CAttrMap& a) { return record("auto-click@" + shortName() + position(a)); }

    static void registerHandlers(CClassInfo& info)
    {
        CView::registerHandlers(info);
        info.setEventHandler("auto-click", ZYN_EVENT_DATA_THUNK(CMouseRecordingView, onAutoClick));
    }

private:
    bool m_isText = false;
};

// A control that drags: a press begins its drag (hiding the cursor and
// putting the pointer back at the end), and it ends the drag in its deinit,
// as every dragging control must.
class CDraggingView : public CMouseRecordingView
{
public:
    void deinit() override
    {
        drag.end();
        CMouseRecordingView::deinit();
    }
    CError* onMousePress(CAttrMap&) override { return drag.begin(this, nullptr, false, true, true); }

    CDragInfo drag;
};

// The mouse tree on the headless desktop: the main window at 100, 100 (300 x
// 200) and its popup window at 420, 340 (80 x 40), both with real windows
// whose messages go through the window procedure. No popup is recorded at
// the start; a test that wants the drop-down records it.
class CMouseTreeFixture : public CViewTreeFixture
{
protected:
    static constexpr int32_t kMainX = 100;
    static constexpr int32_t kMainY = 100;

    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CObject::registerCreator("test:mouse-view", &CObject::createInstance<CMouseRecordingView>,
                                            &CMouseRecordingView::registerHandlers);
            delete CObject::registerCreator("test:dragging-view", &CObject::createInstance<CDraggingView>,
                                            &CMouseRecordingView::registerHandlers);
        }
        CHeadlessDesktop::reset();
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(load("MouseTree.xml"), "");
        shared = view<CWindowSharedData>("ui.window-shared-data");
        settings = view<CGlobalSettings>("ui.global-settings");
        main = view<CWindowRenderer>("main.window-renderer");
        popup = view<CWindowRenderer>("main.panel.popup.window-renderer");
        ASSERT_EQ(takeMessage(main->applyWindowBounds(false)), "");
        ASSERT_EQ(takeMessage(popup->applyWindowBounds(false)), "");
        main->setWindowPosition(kMainX, kMainY);
        ASSERT_EQ(takeMessage(main->createWindow(300, 200)), "");
        popup->setWindowPosition(420, 340);
        ASSERT_EQ(takeMessage(popup->createWindow(80, 40)), "");
        shared->setPopupWindows(CString(), CString());
        eventLog().clear();
    }
    void TearDown() override
    {
        CViewTreeFixture::TearDown();
        CHeadlessDesktop::reset();
    }

    // The screen point at x, y of a view's rectangle in its window.
    void at(const char* viewPath, double dx, double dy, int32_t& x, int32_t& y) const
    {
        CView* v = view(viewPath);
        CWindowRenderer* r = v->rootAsView() == popup->contentView() ? popup : main;
        x = int32_t(r->actualX() + v->lastTotalRect().x + dx);
        y = int32_t(r->actualY() + v->lastTotalRect().y + dy);
    }
    // A message at a point of a view, through the headless desktop.
    void mouseAt(uint32_t message, const char* viewPath, double dx, double dy, int32_t high = 0)
    {
        int32_t x = 0, y = 0;
        at(viewPath, dx, dy, x, y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, x, y, high)) << viewPath;
    }
    // The log without the hover and focus events, which follow every move
    // and press.
    static std::vector<std::string> inputEvents()
    {
        std::vector<std::string> lines;
        for (const std::string& line : eventLog())
            if (line.rfind("enter@", 0) != 0 && line.rfind("exit@", 0) != 0 && line.rfind("top-exit@", 0) != 0 &&
                line.rfind("focus@", 0) != 0 && line.rfind("blur@", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    void recordPopup()
    {
        shared->setPopupWindows(view("main.panel.button")->getFullName(), popup->getFullName());
    }

    CWindowSharedData* shared = nullptr;
    CGlobalSettings* settings = nullptr;
    CWindowRenderer* main = nullptr;
    CWindowRenderer* popup = nullptr;
};

} // namespace zyn
