// Rulers around a plot in the editor's real main window, with the shipped
// tick images, fonts, label template and palette: a gain ruler on the left,
// a band ruler of titles on top and a hairline ruler on the right, laid out
// and drawn headless, then following changes of their range and titles.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CMinMax.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CRuler.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

// Drives ruler controls through full layout passes and checks what comes out: scale ends, label
// titles and positions, hairline points and drawn pixels. Each test first builds the same scene,
// then changes an attribute, a value list or the scale's ends, runs another pass and reads the
// rulers again. The value range and the title list are separate objects that rulers find by path,
// so a change to them shows in the labels only once a pass has run. Calls that can fail hand back
// a message, and an empty one means success.
const char16_t* const kRulerHostClass = u"ZynEditorRulerHostWindow";

using Attrs = std::vector<std::pair<const char*, const char*>>;

// Fixture holding one window and one scene for each test. The scene is not made in SetUp: a test
// calls buildPlot() itself, and the pointers below are null until then.
class EditorRulerTest : public CHeadlessEditorTest
{
protected:
    // An ASSERT inside a helper returns only from that helper, so the macro is what ends SetUp
    // when opening the window fails fatally.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kRulerHostClass)); }
    void TearDown() override { closeHostWindow(); }

    // Creates a child from its tag with the given attributes and returns it as T. ASSERT macros
    // need a void function, so a failure here is only recorded by EXPECT and null can come back;
    // callers check the result before they use it.
    template <class T>
    T* add(CObject* parent, const char* tag, const char* name, const Attrs& attrs)
    {
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        T* made = nullptr;
        EXPECT_EQ(takeMessage(parent->createChild(made, tag, name, false, &map, nullptr)), "");
        return made;
    }

    // The plot with its three rulers, placed before it as the definitions
    // place them, inside an overlay box on the equaliser panel.
    void buildPlot()
    {
        // Order matters: the root must exist before its objects can be looked up, and a first pass
        // runs before the window is created at the size the main window's attributes give.
        ASSERT_EQ(open(host), "");
        renderer = dynamic_cast<CWindowRenderer*>(root->findObject("ui.main-window.window-renderer"));
        ASSERT_NE(renderer, nullptr);
        CObject* main = root->findObject("ui.main-window");
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
        ASSERT_EQ(takeMessage(renderer->createWindow(main->getAttrDouble("width"), main->getAttrDouble("height"))), "");
        CObject* panel = root->findObject("ui.main-window.background.eq-panel");
        ASSERT_NE(panel, nullptr);
        // The range sits on the panel, beside the box and not in it. Seen from a ruler in the box,
        // one ^ is the box and two are the panel, hence the path ^^gain-range used below.
        range = add<CMinMax>(panel, "ui:min-max", "gain-range", {{"is-log", "false"}, {"min", "-12"}, {"max", "12"}});
        ASSERT_NE(range, nullptr);
        box = add<CView>(panel, "ui:view", "box",
                         {{"placement", "overlay"},
                          {"alignment-h", "left"},
                          {"alignment-v", "top"},
                          {"outer-border", "L20 T20"},
                          {"width", "560"},
                          {"height", "330"}});
        ASSERT_NE(box, nullptr);
        // Attributes common to the three rulers. They name ^plot although that view is created
        // last, so the path can be resolved only after the rulers exist.
        const Attrs common = {{"ruled-view", "^plot"}, {"image-set", "shared::is.ruler"}, {"color", "Text"}};
        // Takes the list by value and puts the common attributes in front, leaving the shared list
        // unchanged for the next ruler.
        auto with = [&](Attrs more) {
            more.insert(more.begin(), common.begin(), common.end());
            return more;
        };
        // Label size and ruler size differ on purpose: 17 is the label's extent along the axis, 27
        // the width of the strip, and the tests check both.
        gain = add<CRuler>(box, "ui:ruler", "ruler-gain",
                           with({{"placement", "left"},
                                 {"height", "full"},
                                 {"min-max", "^^gain-range"},
                                 {"ruler-stepping", "1/3 3/6 6/12"},
                                 {"label-format", "%.1f"},
                                 {"label-size", "17"},
                                 {"ruler-size", "27"},
                                 {"label-tag", "ui:ruler-label"},
                                 {"is-show-labels", "true"},
                                 {"is-show-hairlines", "true"}}));
        // Takes its labels from a list of titles, spread evenly, and not from a range with a
        // stepping. The path .values names a child of the ruler itself, which is added just after
        // it.
        bands = add<CRuler>(box, "ui:ruler", "ruler-freqs",
                            with({{"placement", "top"},
                                  {"width", "full"},
                                  {"is-labels-linear", "true"},
                                  {"titles", ".values"},
                                  {"label-size", "30"},
                                  {"ruler-size", "17"},
                                  {"label-font-height", "17"},
                                  {"label-tag", "ui:ruler-label"},
                                  {"is-show-labels", "true"}}));
        // Checked here and not with the others below, because the next call already uses the ruler
        // as a parent.
        ASSERT_NE(bands, nullptr);
        titles = add<CValueList>(bands, "ui:value-list-manual", "values", {});
        // Shares the range with the gain ruler but draws ticks only. With inward hairlines off,
        // its ticks start outside the plot, which the pixel check relies on.
        hairlines = add<CRuler>(box, "ui:ruler", "ruler-hairlines",
                                with({{"placement", "right"},
                                      {"height", "full"},
                                      {"min-max", "^^gain-range"},
                                      {"ruler-stepping", "1/6"},
                                      {"label-format", "%.0f"},
                                      {"ruler-size", "10"},
                                      {"is-show-labels", "false"},
                                      {"is-show-hairlines", "true"},
                                      {"is-hairline-inward", "false"}}));
        plot = add<CView>(box, "ui:view", "plot",
                          {{"placement", "full"}, {"width", "full"}, {"height", "full"}, {"color", "Background"}});
        ASSERT_NE(gain, nullptr);
        ASSERT_NE(titles, nullptr);
        ASSERT_NE(hairlines, nullptr);
        ASSERT_NE(plot, nullptr);
        // Sixteen titles give sixteen label views; a later test counts on that number when it sets
        // a shorter list.
        setTitles({"20", "32", "50", "79", "126", "200", "316", "501", "794", "1.3k", "2k", "3.2k", "5k", "7.9k",
                   "12.6k", "20k"});
        render();
    }

    // Replaces the whole list shown by the band ruler. Labels change only with the next render(),
    // so callers run one before they read titles.
    void setTitles(const std::vector<const char*>& texts)
    {
        CPtrArray<CString> values;
        for (const char* text : texts)
            values.add(new CString(text));
        ASSERT_EQ(takeMessage(titles->setValues(values)), "");
    }

    // Runs one layout pass that must report nothing, then handles the queued window messages.
    // Tests that expect an error call renderPass() themselves, since the check here would fail on
    // the message.
    void render()
    {
        ASSERT_EQ(takeMessage(renderer->renderPass()), "");
        CMessageQueue::pump();
    }

    // The shown titles of a ruler's label views, in label order; hidden
    // views are left out.
    static std::vector<std::string> shownTitles(const CRuler* ruler)
    {
        // Entries can be null when a label could not be made, and surplus views stay in the array
        // with low opacity. Both are skipped, so the size of the result can be smaller than the
        // number of views.
        std::vector<std::string> out;
        for (const CView* view : ruler->labelViews())
            if (view && view->opacity() > 0.5)
                out.push_back(narrowText(view->getAttrString("title")));
        return out;
    }

    CWindowRenderer* renderer = nullptr;
    // Drives both the gain ruler and the hairline ruler; changing it moves the labels of the first
    // and the ticks of both.
    CMinMax* range = nullptr;
    CView* box = nullptr;
    CRuler* gain = nullptr;
    CRuler* bands = nullptr;
    CRuler* hairlines = nullptr;
    // Child of the band ruler, reached by other rulers through the path ^ruler-freqs.values.
    CValueList* titles = nullptr;
    CView* plot = nullptr;
};

TEST_F(EditorRulerTest, RulersFrameAPlotAndDraw)
{
    buildPlot();
    writePicture(renderer, "zyn-editor-rulers.png", "rulers");

    const CViewRect plotRect = plot->area()->totalRect();
    // Guards the checks that follow: they mean little if layout has left the plot collapsed.
    ASSERT_GT(plotRect.height, 100.0);
    // The gain ruler spans the plot's height, its maximum on top.
    EXPECT_TRUE(gain->isVertical());
    // Scale positions count pixels from the plot's own top edge and include both ends, so a plot
    // 300 high would run from 0 to 299.
    EXPECT_EQ(gain->scale().start(), 0.0);
    EXPECT_EQ(gain->scale().end(), plotRect.height - 1.0);
    EXPECT_EQ(gain->area()->totalRect().width, 27.0);
    // Labels come coarsest step first, not top to bottom: the two ends and zero, then the
    // remaining multiples of 6, then those of 3. For -12 to 12 that makes 3 + 2 + 4 = 9.
    EXPECT_EQ(shownTitles(gain),
              (std::vector<std::string>{"12.0", "-12.0", "0.0", "6.0", "-6.0", "9.0", "3.0", "-3.0", "-9.0"}));
    // Each label is centred on its tick, inside the ruler's strip.
    for (int32_t i = 0; i < gain->scale().labels().count(); ++i) {
        const CViewRect label = gain->labelViews()[i]->area()->totalRect();
        EXPECT_EQ(label.x, gain->area()->totalRect().x) << i;
        EXPECT_EQ(label.width, 27.0) << i;
        // A label is 17 high, so its middle row is 8 below its top. The tick position is relative
        // to the plot, so the plot's y is added; one pixel is allowed for rounding.
        EXPECT_NEAR(label.y + 8.0, plotRect.y + gain->scale().labels()[i]->position, 1.0) << i;
    }
    // Hairlines of the gain ruler sit on the plot's left edge, one per tick.
    const CArray<CRulerPoint>* edges = gain->hairlinePointsOf(CRulerScale::kEdge);
    ASSERT_NE(edges, nullptr);
    // The three edge points belong to 12, -12 and 0. The first is the maximum, which is why it is
    // expected on the plot's top row.
    ASSERT_EQ(edges->count(), 3);
    EXPECT_EQ((*edges)[0].x, int32_t(plotRect.x));
    EXPECT_EQ((*edges)[0].y, int32_t(plotRect.y));

    // The band ruler spreads its sixteen titles along the plot's width; on
    // top the maximum's end is at the right.
    EXPECT_FALSE(bands->isVertical());
    // The start of a scale is the maximum's end: the top for a vertical ruler, the last column for
    // this one. The start is therefore larger than the end here.
    EXPECT_EQ(bands->scale().start(), plotRect.width - 1.0);
    const std::vector<std::string> bandTitles = shownTitles(bands);
    ASSERT_EQ(bandTitles.size(), 16u);
    // Titles are read in label order, not in screen order, so the first is 20 whichever side it is
    // drawn on.
    EXPECT_EQ(bandTitles.front(), "20");
    EXPECT_EQ(bandTitles.back(), "20k");
    // On a horizontal ruler the label size of 30 is a width, where the gain ruler's 17 was a
    // height.
    EXPECT_EQ(bands->labelViews()[0]->area()->totalRect().width, 30.0);

    // The hairline ruler shows no labels, only ticks on the plot's right edge.
    EXPECT_TRUE(hairlines->labelViews().isEmpty());
    const CArray<CRulerPoint>* minors = hairlines->hairlinePointsOf(CRulerScale::kMinor);
    ASSERT_NE(minors, nullptr);
    // Two ticks are needed, because the quiet row below is taken midway between the first two.
    ASSERT_GT(minors->count(), 1);
    // The plot's x plus its width is the first column past the plot, where an outward tick begins.
    // The gain ruler's points lie on the plot's own first column instead.
    EXPECT_EQ((*minors)[0].x, int32_t(plotRect.x + plotRect.width));

    // Ticks are drawn: beside the plot's right edge the first minor tick's
    // row differs from the rows between two ticks.
    const CBitmapSurface* surface = CHeadlessDesktop::surface(renderer->windowHandle());
    ASSERT_NE(surface, nullptr);
    // Adds the first three bytes of a four-byte pixel and ignores the fourth, giving 0 to 765.
    // Rows are taken as tightly packed, width times four bytes each.
    const auto brightness = [&](int32_t x, int32_t y) {
        const uint8_t* p = surface->pixels() + (size_t(y) * size_t(surface->width()) + size_t(x)) * 4;
        return int32_t(p[0]) + p[1] + p[2];
    };
    const int32_t tickY = (*minors)[0].y;
    const int32_t quietY = (tickY + (*minors)[1].y) / 2;
    // Keeps the largest difference over four columns, so the tick need not fill them all and its
    // exact length and shading do not matter.
    int32_t contrast = 0;
    for (int32_t x = (*minors)[0].x; x < (*minors)[0].x + 4; ++x)
        contrast = std::max(contrast, std::abs(brightness(x, tickY) - brightness(x, quietY)));
    EXPECT_GT(contrast, 100);
    // Placing the labels settles within a pass.
    EXPECT_TRUE(traceLinesWith("Layout pass stopped").empty());
}

TEST_F(EditorRulerTest, LabelsFollowTheRangeAndTheTitles)
{
    buildPlot();

    // A wider range: the ruler takes it at the next layout pass.
    ASSERT_EQ(takeMessage(range->storeAttr(CString("max"), CString("24"), true)), "");
    render();
    std::vector<std::string> texts = shownTitles(gain);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "24.0");
    EXPECT_EQ(texts[1], "-12.0");
    // The number of views at the widest range so far becomes the baseline; at this point all of
    // them are shown.
    const int32_t gainViews = gain->labelViews().count();
    EXPECT_EQ(int32_t(texts.size()), gainViews);

    // A narrow range needs fewer labels: the views beyond are hidden, kept,
    // and shown again when the range widens.
    ASSERT_EQ(takeMessage(range->storeAttr(CString("min"), CString("0"), true)), "");
    ASSERT_EQ(takeMessage(range->storeAttr(CString("max"), CString("1"), true)), "");
    render();
    // Between 0 and 1 only the two ends are left: no other multiple of 3, 6 or 12 falls inside.
    EXPECT_EQ(shownTitles(gain), (std::vector<std::string>{"1.0", "0.0"}));
    EXPECT_EQ(gain->labelViews().count(), gainViews);
    ASSERT_EQ(takeMessage(range->storeAttr(CString("min"), CString("-12"), true)), "");
    ASSERT_EQ(takeMessage(range->storeAttr(CString("max"), CString("12"), true)), "");
    render();
    EXPECT_EQ(shownTitles(gain).size(), 9u);
    EXPECT_EQ(gain->labelViews().count(), gainViews);

    // Another range object named later is followed from then on.
    CMinMax* other =
        add<CMinMax>(plot->getParent()->getParent(), "ui:min-max", "other-range", {{"min", "0"}, {"max", "6"}});
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(takeMessage(gain->storeAttr(CString("min-max"), CString("^^other-range"), true)), "");
    render();
    EXPECT_EQ(shownTitles(gain).front(), "6.0");
    // Changes the new range after it was named, which shows that the ruler follows it and did not
    // merely read it once.
    ASSERT_EQ(takeMessage(other->storeAttr(CString("max"), CString("3"), true)), "");
    render();
    EXPECT_EQ(shownTitles(gain).front(), "3.0");
    // The former range must no longer count: its maximum of 48 leaves the top label at 3.0.
    ASSERT_EQ(takeMessage(range->storeAttr(CString("max"), CString("48"), true)), "");
    render();
    EXPECT_EQ(shownTitles(gain).front(), "3.0");

    // Ends set by an owner that lays out the axis itself, as the curve
    // surface does: the first title goes to the left.
    const double width = plot->area()->totalRect().width;
    // Start and end are given in that order, so 0 as the start reverses the default direction, in
    // which the start was the last column.
    bands->setExplicitEnds(0.0, width - 1.0);
    render();
    EXPECT_TRUE(bands->hasExplicitEnds());
    EXPECT_EQ(bands->scale().end(), width - 1.0);
    // Compares the first and the last of the sixteen label views.
    EXPECT_LT(bands->labelViews()[0]->area()->totalRect().x, bands->labelViews()[15]->area()->totalRect().x);

    // Eight bands: eight titles, the other eight views hidden.
    setTitles({"50", "100", "200", "400", "800", "1.6k", "3.2k", "6.4k"});
    render();
    EXPECT_EQ(shownTitles(bands), (std::vector<std::string>{"50", "100", "200", "400", "800", "1.6k", "3.2k", "6.4k"}));
    // Shortening the list frees no views: sixteen remain and eight are hidden, as with the narrow
    // gain range.
    EXPECT_EQ(bands->labelViews().count(), 16);
    writePicture(renderer, "zyn-editor-rulers-8-bands.png", "rulers, 8 bands");
}

TEST_F(EditorRulerTest, SteppingTextsAreChecked)
{
    buildPlot();
    const std::string message = takeMessage(gain->storeAttr(CString("ruler-stepping"), CString("1/3 x"), true));
    EXPECT_NE(message.find("Invalid ruler-stepping format."), std::string::npos) << message;
    // Reading stops at the bad entry but keeps what came before it: 1/3 is stored, x is refused,
    // so one step is left of the former three.
    EXPECT_EQ(gain->scale().stepping().count(), 1);

    // A good list again: the ruler is as it was.
    ASSERT_EQ(takeMessage(gain->storeAttr(CString("ruler-stepping"), CString("1/3 3/6 6/12"), true)), "");
    render();
    EXPECT_EQ(shownTitles(gain).size(), 9u);
}

TEST_F(EditorRulerTest, ALabelOnePastTheClipShowsOnlyWithoutHairlines)
{
    buildPlot();
    // A second band ruler with hairlines, on the same titles; both rulers
    // put their last title one pixel past the plot's last column.
    CRuler* withHairlines = add<CRuler>(box, "ui:ruler", "ruler-values",
                                        {{"ruled-view", "^plot"},
                                         {"placement", "bottom"},
                                         {"width", "full"},
                                         {"is-labels-linear", "true"},
                                         {"titles", "^ruler-freqs.values"},
                                         {"label-size", "30"},
                                         {"ruler-size", "17"},
                                         {"label-tag", "ui:ruler-label"},
                                         {"is-show-labels", "true"},
                                         {"is-show-hairlines", "true"}});
    // The new ruler shares the title list of the first, so the two differ in what matters here
    // only by their hairlines.
    ASSERT_NE(withHairlines, nullptr);
    // The box has a new child, so a pass runs before the plot's width is read.
    render();
    const double width = plot->area()->totalRect().width;
    // The last column is width - 1, so an end at width puts the sixteenth title one pixel outside.
    // The fifteenth lies a fifteenth of the width further in and is not affected.
    bands->setExplicitEnds(0.0, width);
    withHairlines->setExplicitEnds(0.0, width);
    render();
    EXPECT_EQ(shownTitles(bands).size(), 16u);
    const std::vector<std::string> shown = shownTitles(withHairlines);
    ASSERT_EQ(shown.size(), 15u);
    // The title missing from the ruler with hairlines is the last one, 20k; the one before it is
    // still shown.
    EXPECT_EQ(shown.back(), "12.6k");
}

TEST_F(EditorRulerTest, LabelViewsThatCannotBeMadeAreNotRetried)
{
    buildPlot();
    // Counting children shows whether a pass has created objects, even ones that never became
    // label views.
    const auto childCount = [](const CObject* object) { return object->getChildCount(); };
    // A template that makes no view, and a tag without a template.
    CRuler* timers = add<CRuler>(box, "ui:ruler", "ruler-timers",
                                 {{"ruled-view", "^plot"},
                                  {"placement", "left"},
                                  {"min-max", "^^gain-range"},
                                  {"ruler-stepping", "3/6"},
                                  {"label-format", "%.0f"},
                                  {"label-size", "17"},
                                  {"ruler-size", "20"},
                                  {"label-tag", "core:timer"},
                                  {"is-show-labels", "true"}});
    ASSERT_NE(timers, nullptr);
    // The pass is run directly because a message is expected from it.
    std::string message = takeMessage(renderer->renderPass());
    EXPECT_NE(message.find("Unable to create a label."), std::string::npos) << message;
    const int32_t children = childCount(timers);
    // A failed label still takes its place in the array as a null entry. Code that walks the label
    // views must therefore test each one.
    EXPECT_GT(timers->labelViews().count(), 0);
    for (const CView* view : timers->labelViews())
        EXPECT_EQ(view, nullptr);
    // Later passes make nothing more, and the ticks are still there.
    ASSERT_EQ(takeMessage(range->storeAttr(CString("max"), CString("24"), true)), "");
    EXPECT_EQ(takeMessage(renderer->renderPass()), "");
    EXPECT_EQ(childCount(timers), children);
    // Tick points do not depend on the label views, so they exist although no label could be made.
    EXPECT_NE(timers->hairlinePointsOf(CRulerScale::kEdge), nullptr);

    CRuler* missing = add<CRuler>(box, "ui:ruler", "ruler-missing",
                                  {{"ruled-view", "^plot"},
                                   {"placement", "left"},
                                   {"min-max", "^^gain-range"},
                                   {"ruler-stepping", "3/6"},
                                   {"label-format", "%.0f"},
                                   {"label-size", "17"},
                                   {"ruler-size", "20"},
                                   {"label-tag", "ui:no-such-label"},
                                   {"is-show-labels", "true"}});
    ASSERT_NE(missing, nullptr);
    message = takeMessage(renderer->renderPass());
    EXPECT_NE(message.find("Run-time template 'ui:no-such-label' does not exist."), std::string::npos) << message;
    // The error is reported by the first pass only; the second is silent although the template
    // still does not exist.
    EXPECT_EQ(takeMessage(renderer->renderPass()), "");
    EXPECT_EQ(childCount(missing), 0);
}

TEST_F(EditorRulerTest, ChannelLabelsGoIntoTheHint)
{
    buildPlot();
    CValueList* channels = add<CValueList>(box, "ui:value-list-manual", "channels", {});
    ASSERT_NE(channels, nullptr);
    // One hint template, the channel labels in the list when the ruler is made, and the hint that
    // should result.
    struct Case
    {
        const char* hint;
        std::vector<const char*> labels;
        const char* expected;
    };
    // Each %s receives the whole list joined by commas, and an empty list gives N/A. Text without
    // %s stays as it is, and so does a lone % at the end: %s% with M becomes M%.
    const Case cases[] = {
        {"Channels: %s (%s)", {"L", "R"}, "Channels: L, R (L, R)"},
        {"Channels: %s", {}, "Channels: N/A"},
        {"No channels here.", {"L"}, "No channels here."},
        {"%s%", {"M"}, "M%"},
    };
    int32_t index = 0;
    for (const Case& c : cases) {
        CPtrArray<CString> values;
        for (const char* label : c.labels)
            values.add(new CString(label));
        // The list is filled before the ruler is created, so the hint must be right from the
        // start. All rulers of the loop share this list, and it holds M when the loop ends.
        ASSERT_EQ(takeMessage(channels->setValues(values)), "");
        // A name of its own for each ruler, which also lets the first be found by path after the
        // loop.
        const std::string name = "ruler-hint-" + std::to_string(index++);
        CRuler* ruler = add<CRuler>(box, "ui:ruler", name.c_str(),
                                    {{"ruled-view", "^plot"},
                                     {"placement", "right"},
                                     {"is-export-channels-to-hint", "true"},
                                     {"audio-routing-labels", "^channels"},
                                     {"hint", c.hint}});
        ASSERT_NE(ruler, nullptr);
        // Read without a layout pass in between: the hint does not wait for one, unlike the
        // labels.
        EXPECT_EQ(narrowText(ruler->getAttrString("hint")), c.expected) << c.hint;
    }
    // The hint follows the list.
    CRuler* first = dynamic_cast<CRuler*>(box->findObject(".ruler-hint-0"));
    ASSERT_NE(first, nullptr);
    CPtrArray<CString> values;
    values.add(new CString("Side"));
    ASSERT_EQ(takeMessage(channels->setValues(values)), "");
    // Both placeholders are filled again, so the ruler must have kept the text with its %s marks
    // and not only the expanded hint.
    EXPECT_EQ(narrowText(first->getAttrString("hint")), "Channels: Side (Side)");
}

TEST_F(EditorRulerTest, ARulerWithoutItsViewWaits)
{
    buildPlot();
    // Names a view that does not exist yet. Creating the ruler succeeds all the same, and the
    // render below also requires that the pass reports nothing.
    CRuler* orphan = add<CRuler>(box, "ui:ruler", "ruler-orphan",
                                 {{"ruled-view", "^later"},
                                  {"placement", "left"},
                                  {"min-max", "^^gain-range"},
                                  {"ruler-stepping", "3/6"},
                                  {"label-format", "%.0f"},
                                  {"label-size", "17"},
                                  {"ruler-size", "20"},
                                  {"label-tag", "ui:ruler-label"},
                                  {"is-show-labels", "true"}});
    ASSERT_NE(orphan, nullptr);
    render();
    EXPECT_TRUE(orphan->labelViews().isEmpty());
    // Without the view there is no length to place labels on, so the scale has none and no label
    // views are made.
    EXPECT_EQ(orphan->scale().labels().count(), 0);
    // The view built after the ruler is found and followed.
    CView* later = add<CView>(box, "ui:view", "later", {{"placement", "left"}, {"width", "40"}, {"height", "full"}});
    ASSERT_NE(later, nullptr);
    render();
    // The path is resolved again in a later pass, with no attribute of the ruler stored anew.
    EXPECT_EQ(orphan->scale().end(), later->area()->totalRect().height - 1.0);
    EXPECT_GT(orphan->labelViews().count(), 0);
    const double height = later->area()->totalRect().height;
    ASSERT_EQ(takeMessage(later->storeAttr(CString("height"), CString("200"), true)), "");
    render();
    // Makes sure the height really changed; otherwise the next check could pass with the old scale
    // end.
    EXPECT_NE(later->area()->totalRect().height, height);
    EXPECT_EQ(orphan->scale().end(), later->area()->totalRect().height - 1.0);
}

} // namespace
} // namespace zyn
