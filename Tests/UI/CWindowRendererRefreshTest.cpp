/*
 * Builds one root view with its own renderer for each row of a flag table, then drives that
 * renderer twice by hand: first through its "render-timer" event, then through the editor idle
 * call. A pass is recognised by a changed frame number, so the test doesn't have to wait for a
 * real timer. The views all hang under the one root that the fixture sets up.
 */
#include "UI/CWindowRenderer.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn {
namespace {

using CWindowRendererRefreshTest = CViewTreeFixture;

// "builtin-refresh" hands the embedded main window's passes to the host's
// editor idle; every other window keeps rendering on its timer.
TEST_F(CWindowRendererRefreshTest, BuiltinRefreshChoosesBetweenIdleAndTimer)
{
    // No fixture document is loaded here, so the "ui" object and its window shared data are made
    // by hand before the first window.
    add(root, "ui", "core:object");
    CObject* shared = nullptr;
    ASSERT_EQ(takeMessage(root->findObject("ui")->createChild(shared, "ui:window-shared-data", "window-shared-data",
                                                              false, nullptr, nullptr)),
              "");
    struct Case
    {
        bool plugin, main, builtin;
        bool timerRenders, idleRenders;
    };
    // The idle renders only in the first row, where all three flags are set. The next three rows
    // each clear one flag, and the timer takes over again.
    const Case cases[] = {
        {true, true, true, false, true},  {true, true, false, true, false},   {false, true, true, true, false},
        {true, false, true, true, false}, {false, false, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what =
            std::string("plugin ") + "01"[c.plugin] + " main " + "01"[c.main] + " builtin " + "01"[c.builtin];
        CAttrMap viewAttrs;
        viewAttrs.setText("is-root-view", "true");
        viewAttrs.setText("palette", "Main");
        viewAttrs.setText("width", "40");
        viewAttrs.setText("height", "40");
        CView* window = nullptr;
        // Earlier windows stay in the root, so the counter gives each row its own name, "w0" to
        // "w4".
        ASSERT_EQ(takeMessage(root->createChild(window, "ui:view", ("w" + std::to_string(n++)).c_str(), false, nullptr,
                                                &viewAttrs)),
                  "")
            << what;
        CAttrMap rendererAttrs;
        rendererAttrs.setText("is-plugin-vst", c.plugin ? "true" : "false");
        rendererAttrs.setText("is-main-window", c.main ? "true" : "false");
        CWindowRenderer* renderer = nullptr;
        ASSERT_EQ(takeMessage(window->createChild(renderer, "ui:window-renderer", "window-renderer", false, nullptr,
                                                  &rendererAttrs)),
                  "")
            << what;
        renderer->setBuiltinRefresh(c.builtin);

        uint32_t frame = renderer->frameNumber();
        ASSERT_EQ(takeMessage(renderer->runEvent("render-timer")), "") << what;
        EXPECT_EQ(renderer->frameNumber() != frame, c.timerRenders) << what;
        // Read again, so that a pass made by the timer event isn't counted as one made by the
        // idle.
        frame = renderer->frameNumber();
        renderer->onEditorIdle();
        EXPECT_EQ(renderer->frameNumber() != frame, c.idleRenders) << what;
    }
}

} // namespace
} // namespace zyn
