/*
 * Checks the look that a style derives from four on/off switches, and that a change of look
 * reaches the open windows. The fixture loads a tree; its tests set the switches on the global
 * data object, not on the style, and read the derived attributes back from the style. Painting is
 * observed through render(), which runs the windows' render passes, and through the draw counters
 * of the two window views. The last test instead creates a style by hand and passes the switches
 * as creation attributes.
 */
#include "UI/CStyle.h"
#include "UI/CWindowRenderer.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zyn {
namespace {

// StyleTree.xml: the style linked to the four switches of "ui.global-data",
// and two open windows.
class CStyleTest : public CViewTreeFixture
{
protected:
    // The base fixture comes first because it provides the root used here. The closing render()
    // paints both windows, so a test starts with no repaint pending.
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        ASSERT_EQ(load("StyleTree.xml"), "");
        style = dynamic_cast<CStyle*>(root->findObject("ui.style"));
        ASSERT_NE(style, nullptr);
        globalData = root->findObject("ui.global-data");
        main = view<CFillView>("main");
        tool = view<CFillView>("tool");
        renderers = {view<CWindowRenderer>("main.window-renderer"), view<CWindowRenderer>("tool.window-renderer")};
        render();
    }

    void render()
    {
        // Null entries are skipped because a test clears the entry of a window it destroys. A
        // failed assertion leaves render() alone; the calling test goes on.
        for (CWindowRenderer* renderer : renderers)
            if (renderer) {
                ASSERT_EQ(takeMessage(renderer->renderPass()), "");
            }
    }

    std::string text(const char* name) const { return narrowText(style->getAttrString(name)); }

    CStyle* style = nullptr;
    CObject* globalData = nullptr;
    CFillView* main = nullptr;
    CFillView* tool = nullptr;
    std::vector<CWindowRenderer*> renderers;
};

TEST_F(CStyleTest, TheFourSwitchesGiveTheDerivedLook)
{
    struct Case
    {
        bool flat, shadows, spotlight, textures;
        const char* buttons;
        int lightHidden, shadowHidden;
        const char* spread;
        double gradient, scrollerShadow, texture;
        const char* panel;
        const char* panelGradient;
    };
    // Flat panels choose the button set and the spread and force the gradient to 0. Textures off
    // halves nothing evenly: the texture opacity falls from 1.0 to 0.33, or from 0.5 to 0.0 when
    // flat. The realistic panel colour needs textures off and panels not flat, while its gradient
    // needs just textures off.
    const Case cases[] = {
        // The defaults.
        {false, true, true, true, "shared::is.button", 0, 0, "0", 0.66, 0.33, 1.0, "Panel", "PanelGradient"},
        {true, true, true, true, "shared::is.buttonreal", 0, 0, "1", 0.0, 0.33, 0.5, "Panel", "PanelGradient"},
        {false, false, false, true, "shared::is.button", 1, 1, "0", 1.0, 0.0, 1.0, "Panel", "PanelGradient"},
        {true, false, false, true, "shared::is.buttonreal", 1, 1, "1", 0.0, 0.0, 0.5, "Panel", "PanelGradient"},
        {false, true, true, false, "shared::is.button", 0, 0, "0", 0.66, 0.33, 0.33, "RealisticPanel",
         "RealisticPanelGradient"},
        {true, true, false, false, "shared::is.buttonreal", 1, 0, "1", 0.0, 0.33, 0.0, "Panel",
         "RealisticPanelGradient"},
        {false, false, true, false, "shared::is.button", 0, 1, "0", 0.66, 0.0, 0.33, "RealisticPanel",
         "RealisticPanelGradient"},
    };
    for (const Case& c : cases) {
        // Indexing the literal "01" with a bool picks one digit, so the defaults read "F0 S1 L1
        // T1".
        const std::string what = std::string("F") + "01"[c.flat] + " S" + "01"[c.shadows] + " L" + "01"[c.spotlight] +
                                 " T" + "01"[c.textures];
        // All four switches are set for each case, so no result depends on the case before it.
        ASSERT_EQ(set(globalData, "ui-flat-panels", c.flat ? "true" : "false"), "");
        ASSERT_EQ(set(globalData, "ui-shadows", c.shadows ? "true" : "false"), "");
        ASSERT_EQ(set(globalData, "ui-spotlight", c.spotlight ? "true" : "false"), "");
        ASSERT_EQ(set(globalData, "ui-textures", c.textures ? "true" : "false"), "");
        EXPECT_EQ(text("button-image-set"), c.buttons) << what;
        EXPECT_EQ(style->getAttrInt("is-global-light-hidden"), c.lightHidden) << what;
        EXPECT_EQ(style->getAttrInt("is-shadow-hidden"), c.shadowHidden) << what;
        EXPECT_EQ(text("title-frame-spread"), c.spread) << what;
        EXPECT_EQ(style->getAttrInt("title-frame-spread"), c.spread[0] - '0') << what;
        EXPECT_DOUBLE_EQ(style->getAttrDouble("overlay-gradient-opacity"), c.gradient) << what;
        EXPECT_DOUBLE_EQ(style->getAttrDouble("scroller-shadow-opacity"), c.scrollerShadow) << what;
        EXPECT_DOUBLE_EQ(style->getAttrDouble("overlay-texture-opacity"), c.texture) << what;
        EXPECT_EQ(text("panel-color"), c.panel) << what;
        EXPECT_EQ(text("panel-gradient-color"), c.panelGradient) << what;
        // Linked views follow at once.
        EXPECT_EQ(view("main.shadow")->isShown(), c.shadows) << what;
    }
    // What the style never derives keeps the definitions' value.
    EXPECT_DOUBLE_EQ(style->getAttrDouble("global-light-intensity"), 0.33);
}

TEST_F(CStyleTest, ASwitchChangeRepaintsEveryOpenWindowOnce)
{
    // The render() without a change must leave the counters alone; otherwise the single extra draw
    // expected below could not be put down to the switch.
    const int mainDraws = main->drawCount, toolDraws = tool->drawCount;
    render();
    EXPECT_EQ(main->drawCount, mainDraws);
    ASSERT_EQ(set(globalData, "ui-textures", "false"), "");
    render();
    EXPECT_EQ(main->drawCount, mainDraws + 1);
    EXPECT_EQ(tool->drawCount, toolDraws + 1);

    // A window that is gone is passed over; the others still repaint.
    CObject::destroyTree(tool);
    tool = nullptr;
    // The renderer went with its window's tree, so its pointer is cleared too; render() would
    // otherwise call a deleted object.
    renderers[1] = nullptr;
    ASSERT_EQ(set(globalData, "ui-textures", "true"), "");
    render();
    EXPECT_EQ(main->drawCount, mainDraws + 2);
}

// A tree without window shared data.
using CStyleAloneTest = CViewTreeFixture;

TEST_F(CStyleAloneTest, AStyleWithoutWindowSharedDataStillDerivesItsLook)
{
    // Capturing starts before the style is created, since the expected line is traced during the
    // calls that follow.
    CTraceCapture trace;
    CObject* made = nullptr;
    CAttrMap attrs;
    attrs.setText("ui-shadows", "false");
    attrs.setText("ui-textures", "true");
    ASSERT_EQ(takeMessage(root->createChild(made, "ui:style", "style", false, nullptr, &attrs)), "");
    EXPECT_EQ(made->getAttrInt("is-shadow-hidden"), 1);
    EXPECT_EQ(narrowText(made->getAttrString("panel-color")), "Panel");
    // The absent shared data shows up as a trace line, while createChild() reports no error and
    // the look is still derived.
    EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(), "NULL pointer usage detected!"), trace.lines.end());
}

} // namespace
} // namespace zyn
