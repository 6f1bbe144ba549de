#pragma once

// The surfaces of the fixture document "UISurfaceEditor.xml" in a main
// window on the headless desktop, joined to the instance's real audio side:
// mouse messages go in as the system delivers them, through the window
// procedure, and the tests read the audio parameters, the undo history and
// the requests the editor sent.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Core/CTimerClass.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CKeyState.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CMinMax.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CControlSurface.h"

#include "Tests/UIParams/CUIParamsTestSupport.h"

#include <string>
#include <vector>

namespace zyn::test {

// A view that only holds ui-params (in plain mode).
class CTestSurfaceParamView : public CView, public CUIParamUpdateHandler
{
};

inline void registerSurfaceTestClasses()
{
    static const bool registered = [] {
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:param-view"),
                                                       &CObject::createInstance<CTestSurfaceParamView>,
                                                       &CView::registerHandlers)),
                  "");
        return true;
    }();
    (void)registered;
}

class CSurfaceFixture : public CUIParamsFixture
{
protected:
    static constexpr int32_t kWindowX = 100;
    static constexpr int32_t kWindowY = 100;

    const char* documentName() const override { return "UISurfaceEditor.xml"; }

    void SetUp() override
    {
        registerSurfaceTestClasses();
        CHeadlessDesktop::reset();
        ASSERT_EQ(takeMessage(CTimerClass::instance().init("Zynthar Brisal BSQ vst ")), "");
        ASSERT_EQ(takeMessage(CWindowClass::instance().init("Zynthar Brisal BSQ vst ")), "");
        CUIParamsFixture::SetUp();
        renderer = find<CWindowRenderer>("ui.main-window.window-renderer");
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(takeMessage(renderer->applyWindowBounds(false)), "");
        renderer->setWindowPosition(kWindowX, kWindowY);
        ASSERT_EQ(takeMessage(renderer->createWindow(600, 700)), "");
        render();
        clearRecord();
    }

    // The parameters of the point-list surface, added to the instance as
    // its own definitions would add them: the definitions are read and their
    // information given to the instance's parameters.
    void prepareInstance() override
    {
        struct Row
        {
            const char* name;
            const char* visualName;
            int32_t size;
            const char* converters[2];
            const char* minValues;
            const char* maxValues;
            const char* defValues;
        };
        static constexpr Row kParams[] = {
            {"points", "Curve points", 2, {"freq", "gain"}, "20 -12", "20000 12", "20 0,1000 0,20000 0;20 0,20000 0"},
            {"narrow-points",
             "Narrow points",
             2,
             {"freq", "gain"},
             "50 -12",
             "10000 12",
             "50 0,1000 0,10000 0;50 0,1000 0,10000 0"},
            {"list-count", "Point count", 1, {"real", nullptr}, "0", "8", "3;3"},
            {"freeform", "Freeform drawing", 1, {"enum-enable", nullptr}, "0", "1", "0;0"},
            {"sweep-count", "Band count", 1, {"real", nullptr}, "0", "8", "0;0;0"},
            {"sweep-x", "Band frequencies", 1, {"freq", nullptr}, "20", "20000", "1000;1000;1000"},
            {"sweep-y", "Band gains", 1, {"gain", nullptr}, "-12", "12", "0;0;0"},
            {"sweep-bw", "Band widths", 1, {"real", nullptr}, "0", "1", "0.5;0.5;0.5"},
            {"sweep-mode", "Band types", 1, {"enum", nullptr}, "0", "9", "0;0;0"},
            {"typed-count", "Typed band count", 1, {"real", nullptr}, "0", "8", "3;3"},
            {"typed-x", "Typed band frequencies", 1, {"freq", nullptr}, "20", "20000", "100,1000,10000;100,1000,10000"},
            {"typed-y", "Typed band gains", 1, {"gain", nullptr}, "-12", "12", "0,0,0;0,0,0"},
            {"typed-mode", "Typed band types", 1, {"enum", nullptr}, "0", "9", "2,0,3;2,0,3"},
            {"typed-sel", "Typed band selected", 1, {"real", nullptr}, "0", "8", "0;0"},
        };
        CObject* holder = new CObject();
        holder->initBase();
        CAudioParamChangeContext context;
        context.immediate = true;
        for (const Row& row : kParams) {
            CAttrMap attrs;
            attrs.setInt("element-size", row.size);
            attrs.findOrInsertCStr("is-global")->value.setFromText(CString("true"));
            attrs.findOrInsertCStr("visual-name")->value.setFromText(CString(row.visualName));
            for (int32_t c = 0; c < row.size; ++c) {
                CString converter("shared::audio.paramcvt.");
                converter.append(CString(row.converters[c]));
                attrs.findOrInsertCStr(c == 0 ? "converter" : "converter2")->value.setFromText(converter);
            }
            attrs.findOrInsertCStr("min-values")->value.setFromText(CString(row.minValues));
            attrs.findOrInsertCStr("max-values")->value.setFromText(CString(row.maxValues));
            attrs.findOrInsertCStr("def-values")->value.setFromText(CString(row.defValues));
            CAudioParamDef* def = nullptr;
            ASSERT_EQ(takeMessage(
                          holder->createChild(def, CString("audio:param"), CString(row.name), false, nullptr, &attrs)),
                      "");
            CString name("plugin.modMain.test-params.");
            name.append(CString(row.name));
            instance->paramCollector()->getParam(name)->setInfo(def->info(), nullptr, context);
        }
        CObject::destroyTree(holder);
    }

    void TearDown() override
    {
        CUIParamsFixture::TearDown();
        for (uint32_t key : {CVirtualKey::kShift, CVirtualKey::kControl, CVirtualKey::kMenu})
            CHeadlessDesktop::setKeyState(key, false);
        CHeadlessDesktop::reset();
    }

    // Closes the editor as the host does, and runs what that posted.
    void closeEditorTree()
    {
        CObject::destroyTree(root);
        root = nullptr;
        renderer = nullptr;
        CMessageQueue::pump();
    }

    CControlSurface* surface(const char* name) const
    {
        return find<CControlSurface>((std::string("ui.main-window.") + name).c_str());
    }

    // A mouse message at a point of a surface, in its view pixels.
    void mouseAt(CControlSurface* view, uint32_t message, double x, double y, int32_t high = 0)
    {
        ASSERT_NE(view, nullptr);
        const int32_t sx = int32_t(renderer->actualX() + view->lastTotalRect().x + x);
        const int32_t sy = int32_t(renderer->actualY() + view->lastTotalRect().y + y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, sx, sy, high));
    }
    // Press, moves in steps to the end point, release: one drag.
    void dragAt(CControlSurface* view, double x0, double y0, double x1, double y1, int32_t steps = 4)
    {
        mouseAt(view, CWindowMessageId::kMouseMove, x0, y0);
        mouseAt(view, CWindowMessageId::kLButtonDown, x0, y0);
        for (int32_t i = 1; i <= steps; ++i)
            mouseAt(view, CWindowMessageId::kMouseMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        mouseAt(view, CWindowMessageId::kLButtonUp, x1, y1);
    }
    // A render pass, and the paint that puts its tiles on the window.
    void render()
    {
        EXPECT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
    }

    // "r g b" of a pixel of the main window's surface, in window pixels.
    std::string pixel(int32_t x, int32_t y) const
    {
        const CBitmapSurface* bitmap = CHeadlessDesktop::surface(renderer->windowHandle());
        if (!bitmap || x < 0 || y < 0 || x >= bitmap->width() || y >= bitmap->height())
            return "none";
        const uint8_t* p = bitmap->pixels() + (size_t(y) * size_t(bitmap->width()) + size_t(x)) * 4;
        return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
    }

    CWindowRenderer* renderer = nullptr;
};

} // namespace zyn::test
