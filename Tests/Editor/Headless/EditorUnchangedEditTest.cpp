// An edit that leaves every value as it was must not cost the user the
// steps they can redo. Every row first makes something redoable (a reset,
// then its undo) and then does what a user may do without changing a value:
// a double click on a band's value, whose presses come with pointer moves
// of no distance as real systems send them, and Escape on the box it opened;
// Invert on a flat curve; a band's value dragged away and back to where it
// began; a press on Scale without a move; the wheel turned up at the top.
// Bands off 0 dB are among them, whose values a way through the normalised
// range and back may leave a bit off. The audio side's whole history (every
// step's records and the position) is to stay exactly as it was, while the
// host still hears the begin and end of each element the editor wrote. Real
// changes are the control rows: each adds its step and drops the redoable
// ones.

#include "Tests/Editor/Headless/CMainWindowUserTest.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Platform/CCursor.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CWindowRenderer.h"

#include "Tests/Support/Instance/CEditorHostLog.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kUnchangedEditHostClass = u"ZynEditorUnchangedEditHostWindow";

class EditorUnchangedEditTest;

struct UnchangedEditRow
{
    const char* name;
    // Shapes the curve of the edited group before the reset; it stays flat
    // without.
    std::function<void(EditorUnchangedEditTest&)> prepare;
    std::function<void(EditorUnchangedEditTest&)> edit;
    // Whether the edit changes a value: it then adds one step in place of
    // the redoable ones.
    bool changes;
    // What each host parameter named hears, in order; every other hears
    // nothing. A name ending in '*' stands for every parameter it begins.
    std::vector<std::pair<const char*, const char*>> heard;
};

void PrintTo(const UnchangedEditRow& row, std::ostream* out)
{
    *out << row.name;
}

class EditorUnchangedEditTest : public CMainWindowUserTest, public ::testing::WithParamInterface<UnchangedEditRow>
{
public:
    using CHeadlessEditorTest::editBoxOf;
    using CHeadlessEditorTest::gainLabel;
    using CHeadlessEditorTest::main;
    using CHeadlessEditorTest::pressKey;
    using CHeadlessEditorTest::settle;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openWithTheAudioSide(kUnchangedEditHostClass));
        ASSERT_EQ(takeMessage(instance->audioRoot->findObjectChecked(m_undo, CString("plugin.interface-base"))), "");
    }
    // A band of the second group off 0 dB gives the reset something to do;
    // the first group, the edited one, is as the row shapes it. The reset is
    // undone, so that it can be redone.
    void makeTheResetRedoable(const UnchangedEditRow& row)
    {
        setBandDb(1, 4.0, 1);
        if (row.prepare) {
            ASSERT_NO_FATAL_FAILURE(row.prepare(*this));
        }
        click(main, button("reset"));
        click(main, button("history.button-undo"));
        ASSERT_NEAR(bandDb(1, 1), 4.0, 0.01);
        ASSERT_EQ(client->undoHistoryPos() + 2, client->undoHistoryTitles().count()) << "the reset is redoable";
    }
    void TearDown() override
    {
        hostLog.detach();
        closeHostWindow();
    }

    // The audio side's history, every step on a line of its own (title,
    // merge key, and each record's group, counts and values, the values
    // bit for bit), then the position.
    std::vector<std::string> history()
    {
        std::vector<std::string> lines;
        CCriticalSectionLock hold(m_undo->lock());
        const CAudioParamUndoHistory* h = m_undo->history();
        if (!h)
            return lines;
        for (const CAudioParamUndoItem* step : h->steps) {
            std::string line =
                narrowText(step->description) + (step->merge ? " merge " : " ") + std::to_string(step->mergeId);
            for (auto* node = step->entries().begin(); node; node = step->entries().next(node)) {
                line += " | " + narrowText(node->key);
                for (const CAudioParamUndoRecord* r : node->value.records) {
                    line += " [" + std::to_string(r->group) + ": " + std::to_string(r->oldCount) + " -> " +
                            std::to_string(r->newCount);
                    for (const auto* values : {&r->oldValues, &r->newValues}) {
                        line += values == &r->oldValues ? " old" : " new";
                        for (const double v : *values)
                            line += " " + (r->layout.isTyped() ? narrowText(r->data.getString(CAudioParamData::idOf(v)))
                                                               : bits(v));
                    }
                    line += "]";
                }
            }
            lines.push_back(line);
        }
        lines.push_back("position " + std::to_string(h->position));
        return lines;
    }
    // A double click on a band's value as a real system sends it: a move of
    // no distance between each press and its release.
    void doubleClickTheValueOf(int32_t band)
    {
        CView* label = gainLabel(band);
        ASSERT_NE(label, nullptr);
        for (const uint32_t message :
             {CWindowMessageId::kMouseMove, CWindowMessageId::kLButtonDown, CWindowMessageId::kMouseMove,
              CWindowMessageId::kLButtonUp, CWindowMessageId::kLButtonDoubleClick, CWindowMessageId::kMouseMove,
              CWindowMessageId::kLButtonUp})
            mouseAt(message, main, label, label->lastTotalRect().width / 2, label->lastTotalRect().height / 2);
        settle();
    }
    // One turn of the wheel up over a band's value.
    void turnTheWheelOverTheValueOf(int32_t band)
    {
        CView* label = gainLabel(band);
        ASSERT_NE(label, nullptr);
        const CViewRect& r = label->lastTotalRect();
        const int32_t x = int32_t(main->actualX() + r.x + r.width / 2);
        const int32_t y = int32_t(main->actualY() + r.y + r.height / 2);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseWheel, x, y, CWindowMessageId::kWheelDelta));
        settle();
    }
    // A press on a view's middle, a move of no distance, the release.
    void pressWithoutAMove(const CView* view)
    {
        ASSERT_NE(view, nullptr);
        const CViewRect r = view->lastTotalRect();
        dragFollowingThePointer(main->actualX() + r.x + r.width / 2.0, main->actualY() + r.y + r.height / 2.0, 0.0, 1);
    }
    // A band's value dragged down by some pixels in steps and back up by as
    // many, then let go: every move goes on from where the pointer is. The
    // pointer stays on the read-out, which would wrap it round its edges.
    void dragTheValueAwayAndBack(int32_t band, int32_t pixels)
    {
        CView* label = gainLabel(band);
        ASSERT_NE(label, nullptr);
        mouseAt(CWindowMessageId::kMouseMove, main, label, label->lastTotalRect().width / 2,
                label->lastTotalRect().height / 2);
        mouseAt(CWindowMessageId::kLButtonDown, main, label, label->lastTotalRect().width / 2,
                label->lastTotalRect().height / 2);
        settle();
        const int32_t steps = 3;
        for (int32_t i = 0; i < 2 * steps; ++i) {
            int32_t x = 0;
            int32_t y = 0;
            CCursor::getPosition(x, y);
            EXPECT_TRUE(
                CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y + (i < steps ? pixels : -pixels) / steps));
            letTimePass(40);
            settle();
        }
        int32_t x = 0;
        int32_t y = 0;
        CCursor::getPosition(x, y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y));
        settle();
    }

    static std::string expectedFor(const UnchangedEditRow& row, const std::string& name)
    {
        for (const auto& [pattern, calls] : row.heard)
            if (test::CEditorHostLog::namesParam(pattern, name))
                return calls;
        return "";
    }
    // The host parameters that heard anything, and those a row names.
    std::vector<std::string> hostNames(const UnchangedEditRow& row) const
    {
        std::vector<std::string> names;
        const auto add = [&names](const std::string& name) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        };
        for (const test::CEditorHostLog::Call& call : hostLog.calls)
            add(call.name);
        for (const auto& heard : row.heard)
            if (std::string(heard.first).back() != '*')
                add(heard.first);
        return names;
    }

    // The steps' titles and the position, for a message.
    static std::string titles(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : "; ") + line.substr(0, line.find(" | "));
        return text;
    }

private:
    static std::string bits(double v)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%a", v);
        return text;
    }

    CAudioParamUndo* m_undo = nullptr;
};

TEST_P(EditorUnchangedEditTest, KeepsTheHistoryWholeUnlessAValueChanged)
{
    const UnchangedEditRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeTheResetRedoable(row));
    const std::vector<std::string> before = history();
    ASSERT_GE(before.size(), 3u);
    hostLog.calls.clear();
    ASSERT_NO_FATAL_FAILURE(row.edit(*this));
    const std::vector<std::string> after = history();
    writeOpenWindows(std::string("unchanged-") + row.name);
    if (!row.changes) {
        EXPECT_TRUE(after == before) << "before: " << titles(before) << "\nafter:  " << titles(after);
    } else {
        // The done steps stay, the redoable reset goes, the edit comes last.
        ASSERT_EQ(after.size(), before.size()) << titles(after);
        for (size_t i = 0; i + 2 < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        EXPECT_EQ(after[after.size() - 2].rfind("Band gains change", 0), 0u) << titles(after);
        EXPECT_EQ(after.back(), "position " + std::to_string(after.size() - 1));
    }
    for (const std::string& name : hostNames(row)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(hostLog.runsOf(name), expectedFor(row, name));
    }
    EXPECT_EQ(hostLog.bracketFault(), "");
}

void cancelATypedBandGain(EditorUnchangedEditTest& t)
{
    ASSERT_NO_FATAL_FAILURE(t.doubleClickTheValueOf(4));
    ASSERT_NE(t.editBoxOf(t.gainLabel(4)), nullptr) << "the double click opened the box";
    t.pressKey(CVirtualKey::kEscape);
    t.settle();
    EXPECT_EQ(t.editBoxOf(t.gainLabel(4)), nullptr) << "Escape closed the box";
}

const UnchangedEditRow kUnchangedEditRows[] = {
    // Each press of the double click writes the value it found: the host
    // hears a begin and an end for each.
    {"TypingABandGainCancelledWithEscape", {}, cancelATypedBandGain, false, {{"1EQ4", "begin end begin end"}}},
    {"TypingABandGainOffZeroCancelledWithEscape",
     [](EditorUnchangedEditTest& t) { t.setBandDb(4, 2.7); },
     cancelATypedBandGain,
     false,
     {{"1EQ4", "begin end begin end"}}},
    {"InvertOnAFlatCurve",
     {},
     [](EditorUnchangedEditTest& t) { t.click(t.main, t.eq("bands.tools.invert.button")); },
     false,
     {{"1EQ*", "begin end"}}},
    {"DraggingABandValueAwayAndBack",
     [](EditorUnchangedEditTest& t) { t.setBandDb(4, 2.7); },
     [](EditorUnchangedEditTest& t) { t.dragTheValueAwayAndBack(4, 6); },
     false,
     {{"1EQ4", "begin automate end"}}},
    {"PressingScaleWithoutAMove",
     [](EditorUnchangedEditTest& t) {
         t.setBandDb(3, -8.8);
         t.setBandDb(9, 2.7);
     },
     [](EditorUnchangedEditTest& t) { t.pressWithoutAMove(t.eq("bands.tools.scale.button")); },
     false,
     {{"1EQ*", "begin end"}}},
    {"TurningTheWheelUpAtTheTop",
     [](EditorUnchangedEditTest& t) { t.setBandDb(4, 12.0); },
     [](EditorUnchangedEditTest& t) { t.turnTheWheelOverTheValueOf(4); },
     false,
     {{"1EQ4", "begin end"}}},
    // The controls: a change, of one band among all those written, is one
    // step in place of the redoable reset.
    {"InvertWithOneBandOffZero",
     [](EditorUnchangedEditTest& t) { t.setBandDb(6, 3.0); },
     [](EditorUnchangedEditTest& t) { t.click(t.main, t.eq("bands.tools.invert.button")); },
     true,
     {{"1EQ6", "begin automate end"}, {"1EQ*", "begin end"}}},
    {"TypingABandGain",
     {},
     [](EditorUnchangedEditTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.doubleClickTheValueOf(4));
         ASSERT_NE(t.editBoxOf(t.gainLabel(4)), nullptr);
         t.eraseAndType("-4.5");
         t.pressKey(CVirtualKey::kReturn);
         t.settle();
         EXPECT_NEAR(t.bandDb(4), -4.5, 0.01);
     },
     true,
     {{"1EQ4", "begin end begin end begin automate end"}}},
};

INSTANTIATE_TEST_SUITE_P(Row, EditorUnchangedEditTest, ::testing::ValuesIn(kUnchangedEditRows),
                         [](const ::testing::TestParamInfo<UnchangedEditRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zyn
