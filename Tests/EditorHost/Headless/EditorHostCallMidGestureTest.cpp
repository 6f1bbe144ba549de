// A host call in the middle of a gesture, made as a host makes it: the
// shipped editor opened by the instance in a host's window on the headless
// desktop, a knob, a read-out or Scale pressed and moved with mouse
// messages, and between two moves the host switches programs or sets a chunk
// it saved before. What the gesture recorded before the call belongs to the
// state it was made in: Undo in each state writes only that state's values,
// nothing from before a restored chunk comes back with the gesture's step,
// and the host hears one begin and one end of every element the gesture
// edits, in that order.

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/CAudioWrapperVSTEditor.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowSpec.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CParamBridge.h"
#include "UI/CUIClock.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CControlSurface.h"

#include "Tests/Support/Module/CModuleLibraryOnce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zyn {
namespace {

constexpr const char* kMidGestureGains = "plugin.modMain.modBrisalBSQ.gains";
constexpr const char* kMidGestureOutGain = "plugin.modMain.modOutGain.gain";
constexpr const char* kMidGestureEq = "ui.main-window.background.eq-panel.eq";
constexpr const char* kMidGestureButtons = "ui.main-window.background.buttons-panel.buttons";
const char16_t* const kMidGestureHostClass = u"ZynMidGestureHostWindow";
// The band the gestures edit, and the band of an edit made before them.
constexpr int32_t kMidGestureBand = 3;
constexpr int32_t kMidGesturePreparedBand = 7;
constexpr int32_t kMidGestureBlock = 512;

// The host's begin and end calls, as "begin <index>" and "end <index>".
std::vector<std::string> g_midGestureEdits;

intptr_t midGestureHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    if (opcode == audioMasterBeginEdit)
        g_midGestureEdits.push_back("begin " + std::to_string(index));
    else if (opcode == audioMasterEndEdit)
        g_midGestureEdits.push_back("end " + std::to_string(index));
    return opcode == audioMasterVersion ? 2400 : 0;
}

enum class MidGesture { kBandDrag, kReadoutDrag, kScaleDrag };
enum class MidGestureCall { kProgramSwitch, kBankChunk, kProgramChunk };

struct MidGestureRow
{
    const char* name;
    MidGesture gesture;
    MidGestureCall call;
};

void PrintTo(const MidGestureRow& row, std::ostream* out)
{
    *out << row.name;
}

// Every value of the equaliser's gains and output gain, every group, bit for
// bit, by name.
using MidGestureState = std::map<std::string, std::string>;

class EditorHostCallMidGestureTest : public ::testing::TestWithParam<MidGestureRow>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::CModuleLibraryOnce::start("editor-host"));
        ASSERT_EQ(CSysWindow::registerClass(kMidGestureHostClass, &CSysWindow::defaultProc, 0), 0u);
        CWindowSpec spec;
        spec.className = kMidGestureHostClass;
        spec.x = 100;
        spec.y = 50;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        m_host = CSysWindow::create(spec, code);
        ASSERT_NE(m_host, nullptr) << "error " << code;
        CWindowGeometry::show(m_host, CWindowGeometry::Show::kShow);
        // The interface clock stands still while the editor is open: what
        // the test reads never depends on how fast the machine runs it.
        const double start = CUIClock::now() + 10.0;
        CUIClock::set(start);
        CUIClock::hold(start);
        g_midGestureEdits.clear();
        m_instance = std::make_unique<CAudioWrapperVST>(&midGestureHost);
        CError* error = m_instance->init();
        ASSERT_EQ(error, nullptr);
        m_effect = m_instance->getAeffect();
        m_effect->dispatcher(m_effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        host(effSetBlockSize, 0, kMidGestureBlock);
        host(effMainsChanged, 0, 1);
        ASSERT_EQ(host(effEditOpen, 0, 0, m_host), 1);
        // A block of silence: the audio side describes what its filters
        // derive (the bands), as in a running host.
        process();
        auto* editor = dynamic_cast<CAudioWrapperVSTEditor*>(m_instance->getEditor());
        ASSERT_NE(editor, nullptr);
        m_root = editor->editorRoot();
        ASSERT_NE(m_root, nullptr);
        m_main = editor->windowRenderer();
        ASSERT_NE(m_main, nullptr);
        settle();
        ASSERT_NE(m_main->windowHandle(), nullptr);
        m_client = find<CAudioInterfaceClient>("ui.interface-client");
        m_bands = find<CControlSurface>(std::string(kMidGestureEq) + ".bands.graph.control-surface");
        ASSERT_NE(m_client, nullptr);
        ASSERT_NE(m_bands, nullptr);
    }
    void TearDown() override
    {
        if (m_effect)
            host(effEditClose, 0, 0);
        m_instance.reset();
        CMessageQueue::pump();
        CUIClock::release();
        if (m_host)
            CSysWindow::destroy(m_host);
        CSysWindow::unregisterClass(kMidGestureHostClass);
    }

    void process()
    {
        std::vector<std::vector<float>> buffers(size_t(m_effect->numInputs + m_effect->numOutputs),
                                                std::vector<float>(kMidGestureBlock, 0.0f));
        std::vector<float*> inputs;
        std::vector<float*> outputs;
        for (size_t i = 0; i < buffers.size(); ++i)
            (int32_t(i) < m_effect->numInputs ? inputs : outputs).push_back(buffers[i].data());
        m_effect->processReplacing(m_effect, inputs.data(), outputs.data(), kMidGestureBlock);
        CMessageQueue::pump();
    }
    intptr_t host(int32_t opcode, int32_t index, intptr_t value, void* ptr = nullptr)
    {
        return m_effect->dispatcher(m_effect, opcode, index, value, ptr, 0.0f);
    }
    // The host's copy of one of its chunks, bank or program.
    std::vector<uint8_t> saveChunk(bool bank)
    {
        void* data = nullptr;
        const intptr_t size = host(effGetChunk, bank ? 0 : 1, 0, &data);
        EXPECT_GT(size, 0);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }
    void restoreChunk(std::vector<uint8_t>& chunk, bool bank)
    {
        EXPECT_EQ(host(effSetChunk, bank ? 0 : 1, intptr_t(chunk.size()), chunk.data()), 1);
    }

    // The editor's windows drawn and its messages run, a few times over.
    void settle()
    {
        for (int32_t round = 0; round < 3; ++round) {
            EXPECT_EQ(takeMessage(m_main->renderPass()), "");
            CMessageQueue::pump();
        }
    }
    // Time passing between two moves of a hand: the editor's timers tick.
    void letTimePass(uint32_t ms)
    {
        CWindowTimer::advanceTestClock(ms);
        CMessageQueue::pump();
        settle();
    }
    template <class T = CView>
    T* find(const std::string& path) const
    {
        T* found = dynamic_cast<T*>(m_root->findObject(CString(path.c_str())));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    static std::string takeMessage(CError* error)
    {
        if (!error)
            return std::string();
        CString text;
        CError::takeText(error, text, true);
        text.narrow();
        return text.chars();
    }
    static std::string narrow(const CString& text)
    {
        CString copy = text;
        copy.narrow();
        return copy.chars();
    }

    // Where a gesture presses, in screen pixels.
    void pressPoint(MidGesture gesture, int32_t& x, int32_t& y) const
    {
        const CView* view = nullptr;
        if (gesture == MidGesture::kBandDrag) {
            const CControlSurfaceSliderBar& bar = m_bands->sliderBars()[kMidGestureBand];
            x = int32_t(m_main->actualX() + m_bands->lastTotalRect().x + bar.rect.x + bar.rect.width / 2.0);
            y = int32_t(m_main->actualY() + bar.pixelPos[1]);
            return;
        }
        if (gesture == MidGesture::kScaleDrag) {
            view = find(std::string(kMidGestureEq) + ".bands.tools.scale.button");
        } else {
            // The value under the band.
            std::vector<CView*> labels;
            CObject* ruler = find<CObject>(std::string(kMidGestureEq) + ".bands.graph.ruler-values");
            for (int32_t i = 0; ruler && i < ruler->getChildCount(); ++i)
                if (auto* label = dynamic_cast<CView*>(ruler->getChild(i));
                    label && label->getTag() == CString("ui:readout"))
                    labels.push_back(label);
            std::sort(labels.begin(), labels.end(),
                      [](const CView* a, const CView* b) { return a->lastTotalRect().x < b->lastTotalRect().x; });
            view = kMidGestureBand < int32_t(labels.size()) ? labels[size_t(kMidGestureBand)] : nullptr;
        }
        ASSERT_NE(view, nullptr);
        const CViewRect& r = view->lastTotalRect();
        x = int32_t(m_main->actualX() + r.x + r.width / 2.0);
        y = int32_t(m_main->actualY() + r.y + r.height / 2.0);
    }
    // The gesture: pressed, moved up in steps as a hand moves, the host's
    // call made between the second and the third move, let go.
    void gesture(const MidGestureRow& row, std::vector<uint8_t>& chunk, MidGestureState& atCall)
    {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_NO_FATAL_FAILURE(pressPoint(row.gesture, x, y));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y));
        settle();
        for (int32_t step = 1; step <= 4; ++step) {
            y -= 6;
            EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
            letTimePass(40);
            if (step != 2)
                continue;
            if (row.call == MidGestureCall::kProgramSwitch)
                host(effSetProgram, 0, 1);
            else
                restoreChunk(chunk, row.call == MidGestureCall::kBankChunk);
            atCall = state();
            settle();
        }
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y));
        settle();
        // The parameter updates the gesture held back come in.
        letTimePass(300);
    }
    // An edit of the editor's own before the gesture, which a restored
    // chunk takes away again.
    void editAnotherBand()
    {
        auto* gains = find<CParamBridge>("ui.gains-bridge");
        ASSERT_NE(gains, nullptr);
        CParamValue plain;
        plain.v[0] = gains->parsePlainValue(CString("5.0"), 0);
        ASSERT_TRUE(gains->beginUndo(0, false, -1, nullptr));
        gains->setPlainValue(0, kMidGesturePreparedBand, plain);
        gains->submitUndo();
        settle();
    }
    void clickUndo()
    {
        const CView* button = find(std::string(kMidGestureButtons) + ".history.button-undo");
        ASSERT_NE(button, nullptr);
        const CViewRect& r = button->lastTotalRect();
        const int32_t x = int32_t(m_main->actualX() + r.x + r.width / 2.0);
        const int32_t y = int32_t(m_main->actualY() + r.y + r.height / 2.0);
        for (const uint32_t message :
             {CWindowMessageId::kMouseMove, CWindowMessageId::kLButtonDown, CWindowMessageId::kLButtonUp})
            EXPECT_TRUE(CHeadlessDesktop::mouse(message, x, y));
        settle();
    }

    MidGestureState state() const
    {
        MidGestureState values;
        auto* collector = dynamic_cast<CAudioParamCollector*>(
            m_instance->rootObject()->findObject(CString("plugin.param-collector")));
        EXPECT_NE(collector, nullptr);
        for (const char* name : {kMidGestureGains, kMidGestureOutGain}) {
            CAudioParam* param = collector ? collector->findParam(CString(name)) : nullptr;
            EXPECT_NE(param, nullptr) << name;
            if (!param)
                continue;
            CCriticalSectionLock hold(param->lock());
            const CAudioParamStorage& storage = param->values();
            for (int32_t g = 0; g < storage.groupCount(); ++g)
                for (int32_t e = 0; e < storage.elementCount(g); ++e) {
                    char bits[40];
                    std::snprintf(bits, sizeof bits, "%a", storage.values(g)[e]);
                    values[std::string(name) + " " + std::to_string(g) + "/" + std::to_string(e)] = bits;
                }
        }
        return values;
    }
    // What differs, a line each; "" when nothing does.
    static std::string changes(const MidGestureState& expected, const MidGestureState& now)
    {
        std::string text;
        for (const auto& [name, value] : now) {
            const auto found = expected.find(name);
            const std::string old = found == expected.end() ? "(none)" : found->second;
            if (old != value)
                text += name + ": " + value + ", expected " + old + "\n";
        }
        return text;
    }
    // The history the editor shows, its titles and position.
    std::vector<std::string> history() const
    {
        std::vector<std::string> titles;
        for (const CString* title : m_client->undoHistoryTitles())
            titles.push_back(narrow(*title));
        titles.push_back("@" + std::to_string(m_client->undoHistoryPos()));
        return titles;
    }
    // Each host index's begins and ends in order; a fault when one is not
    // one begin followed by one end.
    static std::string bracketFaults()
    {
        std::map<std::string, std::string> runs;
        for (const std::string& call : g_midGestureEdits) {
            const size_t space = call.find(' ');
            runs[call.substr(space + 1)] += call.substr(0, space) + " ";
        }
        std::string faults;
        for (const auto& [index, run] : runs)
            if (run != "begin end ")
                faults += "parameter " + index + ": " + run + "\n";
        return faults;
    }

    std::unique_ptr<CAudioWrapperVST> m_instance;
    AEffect* m_effect = nullptr;
    void* m_host = nullptr;
    CObject* m_root = nullptr;
    CWindowRenderer* m_main = nullptr;
    CAudioInterfaceClient* m_client = nullptr;
    CControlSurface* m_bands = nullptr;
};

TEST_P(EditorHostCallMidGestureTest, EachStateUndoesOnlyWhatWasMadeInIt)
{
    const MidGestureRow& row = GetParam();
    std::vector<uint8_t> chunk;
    if (row.call != MidGestureCall::kProgramSwitch)
        chunk = saveChunk(row.call == MidGestureCall::kBankChunk);
    ASSERT_NO_FATAL_FAILURE(editAnotherBand());
    const MidGestureState before = state();
    g_midGestureEdits.clear();
    MidGestureState atCall;
    ASSERT_NO_FATAL_FAILURE(gesture(row, chunk, atCall));
    ASSERT_NE(changes(before, state()), "") << "the gesture changed nothing";
    EXPECT_NE(g_midGestureEdits, std::vector<std::string>()) << "the host heard no edit";
    EXPECT_EQ(bracketFaults(), "");

    const std::vector<std::string> live = history();
    ASSERT_GE(live.size(), 3u);
    const std::string title = live[live.size() - 2];
    EXPECT_NE(title, "");
    switch (row.call) {
    case MidGestureCall::kProgramSwitch:
        EXPECT_EQ(live, (std::vector<std::string>{"Undo history start", title, "@1"}));
        break;
    case MidGestureCall::kBankChunk:
        // The chunk's programs come without their histories.
        EXPECT_EQ(live, (std::vector<std::string>{"Undo history start", title, "@1"}));
        break;
    case MidGestureCall::kProgramChunk:
        // The chunk's own step stands between the parts of the gesture.
        EXPECT_EQ(live, (std::vector<std::string>{"Undo history start", live[1], title, "Master preset activate",
                                                  title, "@4"}));
        break;
    }
    // Undone where it ended, the gesture leaves what the host's call set.
    ASSERT_NO_FATAL_FAILURE(clickUndo());
    EXPECT_EQ(changes(atCall, state()), "");
    if (row.call == MidGestureCall::kBankChunk) {
        // Nothing is left to undo: no value from before the chunk returns.
        ASSERT_NO_FATAL_FAILURE(clickUndo());
        EXPECT_EQ(changes(atCall, state()), "");
    }
    if (row.call != MidGestureCall::kProgramSwitch)
        return;
    // The program the gesture began in keeps its part as a step of its own,
    // under the gesture's title; undone, the program is as before the press.
    host(effSetProgram, 0, 0);
    settle();
    const std::vector<std::string> left = history();
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[2], title);
    EXPECT_EQ(left[3], "@2");
    ASSERT_NO_FATAL_FAILURE(clickUndo());
    EXPECT_EQ(changes(before, state()), "");
}

const MidGestureRow kMidGestureRows[] = {
    {"BandDragAcrossAProgramSwitch", MidGesture::kBandDrag, MidGestureCall::kProgramSwitch},
    {"BandDragAcrossABankChunk", MidGesture::kBandDrag, MidGestureCall::kBankChunk},
    {"BandDragAcrossAProgramChunk", MidGesture::kBandDrag, MidGestureCall::kProgramChunk},
    {"ReadoutDragAcrossAProgramSwitch", MidGesture::kReadoutDrag, MidGestureCall::kProgramSwitch},
    {"ScaleDragAcrossAProgramSwitch", MidGesture::kScaleDrag, MidGestureCall::kProgramSwitch},
    {"ScaleDragAcrossABankChunk", MidGesture::kScaleDrag, MidGestureCall::kBankChunk},
};

INSTANTIATE_TEST_SUITE_P(Row, EditorHostCallMidGestureTest, ::testing::ValuesIn(kMidGestureRows),
                         [](const ::testing::TestParamInfo<MidGestureRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zyn
