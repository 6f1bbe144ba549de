#pragma once

// The controls of the fixture document "UIControlsEditor.xml" in a main
// window on the headless desktop, joined to the instance's real audio side:
// mouse messages go in as the system delivers them, through the window
// procedure, and the tests read the audio parameters, the undo history and
// the requests the editor sent.

#include "Core/CApplicationData.h"
#include "Core/CLocalData.h"
#include "Core/CTimerClass.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CKeyState.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CPluginControl.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CUIParamController.h"

#include "Tests/UIParams/CUIParamsTestSupport.h"

#include <string>
#include <vector>

namespace zyn::test {

// A read-out as far as its mouse goes: it drives its child controller the
// way read-outs do (offset drags of its own element, fine with SHIFT,
// stopping at the ends; wheel steps).
class CTestReadout : public CView, public CUIParamUpdateHandler
{
public:
    CUIParamController* controller() const { return dynamic_cast<CUIParamController*>(findChild("controller")); }

    ZYN_MUST_CHECK CError* onMousePress(CAttrMap&) override
    {
        m_isPressed = true;
        controller()->beginDrag(1, 0, 1);
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override
    {
        if (m_isPressed)
            controller()->dragTo(attrs.findOrInsertCStr("is-shift")->value.toBool(), false, true);
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap&) override
    {
        m_isPressed = false;
        controller()->endDrag();
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& attrs) override
    {
        controller()->applyDelta(attrs.findOrInsertCStr("delta")->value.toDouble(), 0, 1,
                                 attrs.findOrInsertCStr("is-shift")->value.toBool());
        return nullptr;
    }

private:
    bool m_isPressed = false;
};

// A view that only holds ui-params (in plain mode).
class CTestParamView : public CView, public CUIParamUpdateHandler
{
};

// Notes the popup results and the commands it is sent.
class CTestPickRecorder : public CObject
{
public:
    ZYN_MUST_CHECK CError* onPopupResult(CAttrMap& attrs)
    {
        CUIParamsRecord::note("pick " + narrowText(attrs.findOrInsertCStr("index")->value.toText()) + " " +
                              narrowText(attrs.findOrInsertCStr("combine-changes")->value.toText()));
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onNote()
    {
        CUIParamsRecord::note("note");
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("popup-result", ZYN_EVENT_DATA_THUNK(CTestPickRecorder, onPopupResult));
        info.setEventHandler("note", ZYN_EVENT_THUNK(CTestPickRecorder, onNote));
    }
};

inline void registerControlsTestClasses()
{
    static const bool registered = [] {
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:readout"), &CObject::createInstance<CTestReadout>,
                                                       &CView::registerHandlers)),
                  "");
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:param-view"),
                                                       &CObject::createInstance<CTestParamView>,
                                                       &CView::registerHandlers)),
                  "");
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:pick-recorder"),
                                                       &CObject::createInstance<CTestPickRecorder>,
                                                       &CTestPickRecorder::registerHandlers)),
                  "");
        return true;
    }();
    (void)registered;
}

// Writes the product's stored default preset; an empty record stands for
// none (a read then finds nothing).
inline void storeDefaultPreset(const CMemoryBlock& record)
{
    CError::logAndDelete(
        CLocalData::instance().write(CString("default-preset"), record, nullptr, CApplicationData::kTypePreset));
}

class CUIControlsFixture : public CUIParamsFixture
{
protected:
    static constexpr int32_t kWindowX = 100;
    static constexpr int32_t kWindowY = 100;

    const char* documentName() const override { return "UIControlsEditor.xml"; }

    void SetUp() override
    {
        registerControlsTestClasses();
        CHeadlessDesktop::reset();
        ASSERT_EQ(takeMessage(CTimerClass::instance().init("Zynthar Brisal BSQ vst ")), "");
        ASSERT_EQ(takeMessage(CWindowClass::instance().init("Zynthar Brisal BSQ vst ")), "");
        // No default preset unless a test stores one.
        storeDefaultPreset(CMemoryBlock());
        CUIParamsFixture::SetUp();
        showMainWindow();
    }

    void TearDown() override
    {
        CUIParamsFixture::TearDown();
        CHeadlessDesktop::setKeyState(CVirtualKey::kShift, false);
        CHeadlessDesktop::reset();
    }

    // The main window shown and laid out; the record starts afterwards.
    void showMainWindow()
    {
        renderer = find<CWindowRenderer>("ui.main-window.window-renderer");
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(takeMessage(renderer->applyWindowBounds(false)), "");
        renderer->setWindowPosition(kWindowX, kWindowY);
        ASSERT_EQ(takeMessage(renderer->createWindow(400, 200)), "");
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
        clearRecord();
    }

    // Closes the editor as the host does, and runs what that posted.
    void closeEditor()
    {
        CObject::destroyTree(root);
        root = nullptr;
        renderer = nullptr;
        CMessageQueue::pump();
    }
    // A new editor on the same instance; what it sent while opening stays
    // in the record.
    void reopenEditor()
    {
        closeEditor();
        clearRecord();
        openDocument(true);
        CMessageQueue::pump();
    }

    // The screen point at dx, dy inside a view of the main window.
    void at(const char* path, double dx, double dy, int32_t& x, int32_t& y) const
    {
        CView* v = find<CView>(path);
        EXPECT_NE(v, nullptr) << path;
        if (!v)
            return;
        x = int32_t(renderer->actualX() + v->lastTotalRect().x + dx);
        y = int32_t(renderer->actualY() + v->lastTotalRect().y + dy);
    }
    void mouse(uint32_t message, const char* path, double dx = 5, double dy = 5, int32_t high = 0)
    {
        int32_t x = 0, y = 0;
        at(path, dx, dy, x, y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, x, y, high)) << path;
    }
    void click(const char* path)
    {
        mouse(CWindowMessageId::kMouseMove, path);
        mouse(CWindowMessageId::kLButtonDown, path);
        mouse(CWindowMessageId::kLButtonUp, path);
    }
    // A wheel notch up (+1) or down (-1) over a view.
    void wheel(const char* path, int32_t notches)
    {
        mouse(CWindowMessageId::kMouseMove, path);
        mouse(CWindowMessageId::kMouseWheel, path, 5, 5, notches * CWindowMessageId::kWheelDelta);
    }
    // A render pass, and the paint that puts its tiles on the window.
    void render()
    {
        EXPECT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
    }

    CButton* button(const char* path) const { return find<CButton>(path); }
    // The log lines that start with the text.
    std::vector<std::string> logLines(const std::string& start) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : record.log)
            if (line.rfind(start, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // "r g b" of a pixel of the main window's surface.
    std::string pixel(int32_t x, int32_t y) const
    {
        const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
        if (!surface || x < 0 || y < 0 || x >= surface->width() || y >= surface->height())
            return "none";
        const uint8_t* p = surface->pixels() + (size_t(y) * size_t(surface->width()) + size_t(x)) * 4;
        return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
    }
    std::string pixelOf(const char* path, double dx, double dy) const
    {
        const CView* v = find<CView>(path);
        return v ? pixel(int32_t(v->lastTotalRect().x + dx), int32_t(v->lastTotalRect().y + dy)) : "none";
    }

    CWindowRenderer* renderer = nullptr;
};

} // namespace zyn::test
