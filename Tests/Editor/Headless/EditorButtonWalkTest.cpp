// Every enabled button of the shipped editor does something. The walk opens
// each window of the document as a user reaches it, and for each button,
// list button and opener in it, from the same prepared state, clicks it with
// mouse messages (and right-clicks it too where the document gives a right
// click a command) and looks for what a user or the host would notice: a
// window opened or closed, a value, an undo step or a registry of the audio
// side changed, a setting or stored item changed, a window drawn otherwise,
// a file dialog asked for, an address opened, the clipboard or the host's
// labels used. A button that changes none of these is a fault, unless the
// short list below says why it does nothing at that moment.
//
// Every window template of the document is walked or listed with the reason
// it is not, so a window added later is walked without a change here.

#include "Tests/Editor/Headless/CDocumentTemplates.h"
#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamLayout.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CClipboard.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "Platform/Posix/CHeadlessUrls.h"
#include "UI/CFileDialog.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CSelector.h"

#include "Tests/Platform/CTempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kWalkHostClass = u"ZynEditorButtonWalkHostWindow";

// Buttons that by design do nothing when clicked from the walk's state, by
// window and path below the window's root, with the reason.
struct WalkExcuse
{
    const char* window;
    const char* path;
    const char* reason;
};
const WalkExcuse kDoNothingByDesign[] = {
    {"main", ".background.eq-panel.eq.bands.tools.scale.button",
     "Scale acts on a vertical drag; a click without a move scales by nothing"},
    {"main", ".background.eq-panel.eq.bands.groups.edit-group.selector.button0", "group 1 is the edited group already"},
    {"main", ".background.eq-panel.eq.bands.groups.underlay.selector.button1", "group 2 is the underlay already"},
    {"main", ".background.eq-panel.eq.bands.groups.edit-group.selector.button1 (right)",
     "a right click marks the group on the other row: group 2 is the underlay already"},
    {"main", ".background.eq-panel.eq.bands.groups.underlay.selector.button0 (right)",
     "a right click marks the group on the other row: group 1 is the edited group already"},
    {"main, minimal interface", ".background.eq-panel.eq.bands.tools.scale.button",
     "Scale acts on a vertical drag; a click without a move scales by nothing"},
    {"main, minimal interface", ".background.eq-panel.eq.bands.groups.edit-group.selector.button0",
     "group 1 is the edited group already"},
    {"main, minimal interface", ".background.eq-panel.eq.bands.groups.underlay.selector.button1",
     "group 2 is the underlay already"},
    {"main, minimal interface", ".background.eq-panel.eq.bands.groups.edit-group.selector.button1 (right)",
     "a right click marks the group on the other row: group 2 is the underlay already"},
    {"main, minimal interface", ".background.eq-panel.eq.bands.groups.underlay.selector.button0 (right)",
     "a right click marks the group on the other row: group 1 is the edited group already"},
    {"settings", ".body.palette.selector.button0", "the colour scheme in use already"},
    {"settings", ".body.scale.selector.button1", "the display scale in use already"},
    {"keyboard", ".main.special.row2.tab", "the instance's name is the only field of its kind: Tab has no next one"},
};

// Window templates the walk does not open, with the reason.
const WalkExcuse kNotWalked[] = {
    {"ui:window-app-popup-list", "", "a list without buttons; the walk opens it from every list button and opener"},
    {"ui:virtual-keyboard-freq", "", "no field of the document asks for it"},
};

const char* excuseFor(const WalkExcuse* begin, const WalkExcuse* end, const std::string& window,
                      const std::string& path)
{
    for (const WalkExcuse* e = begin; e != end; ++e)
        if (window == e->window && path == e->path)
            return e->reason;
    return nullptr;
}

// The document's templates whose root is a window of its own: a root view,
// or a window macro's use.
std::vector<std::string> walkWindowTemplates(std::string& failure)
{
    std::vector<std::string> names;
    for (const CDocumentTemplates::Template& each : CDocumentTemplates::read(failure))
        if (each.isRootView == "true" || (each.rootTag == "use" && each.macro.find("window-root") != std::string::npos))
            names.push_back(each.name);
    return names;
}

// What a click may change, taken before and after it.
struct WalkState
{
    std::vector<std::string> windows;
    std::vector<uint64_t> pictures;
    // The clicked view's own flag and caption.
    std::string own;
    std::string audio;
    std::string settings;
    size_t dialogs = 0;
    std::u16string clipboard;
    int32_t imports = 0;
};

// A hash of bytes, eight at a time: pictures are large.
uint64_t walkHash(const uint8_t* data, size_t size)
{
    uint64_t hash = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

class EditorButtonWalkTest : public CHeadlessEditorTest
{
public:
    // A window the walk opens, as a user reaches it from the prepared state.
    struct Window
    {
        const char* name;
        const char* tag;
        std::function<CWindowRenderer*(EditorButtonWalkTest&)> open;
    };
    // A setting away from its default, so that a reset has work.
    void storeSetting(const char* name, const char* value)
    {
        auto* shared = dynamic_cast<CSharedAttribute*>(root->findObject(CString(name)));
        ASSERT_NE(shared, nullptr) << name;
        ASSERT_EQ(takeMessage(shared->storeValue(CString(value))), "");
        settle();
    }

protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kWalkHostClass, 100, 50));
        ASSERT_EQ(takeMessage(CFileDialog::instance().init(CString("Zynthar Brisal BSQ vst "))), "");
        ASSERT_NE(openMainWindow(), nullptr);
        ASSERT_EQ(takeMessage(instance->openAudioPath(48000.0)), "");
        client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
        ASSERT_NE(client, nullptr);
        settle();
        for (const char* holder : {"ui.global-data", "ui.local-data"}) {
            CObject* settings = root->findObject(CString(holder));
            ASSERT_NE(settings, nullptr);
            for (int32_t i = 0; i < settings->getChildCount(); ++i)
                if (auto* shared = dynamic_cast<CSharedAttribute*>(settings->getChild(i)))
                    m_settings.emplace_back(shared->getFullName(), valueOf(*shared));
        }
        for (const auto& [global, name, type] : m_items) {
            m_storedItems.emplace_back();
            storeOf(global).read(CString(name), m_storedItems.back(), type, false);
        }
        CHeadlessUrls::take();
    }
    void TearDown() override
    {
        CHeadlessFileDialogs::reset();
        CHeadlessUrls::take();
        if (root) {
            closeOtherWindows();
            restoreSettings();
        }
        closeHostWindow();
        for (size_t i = 0; i < m_storedItems.size(); ++i) {
            const auto& [global, name, type] = m_items[i];
            EXPECT_EQ(takeMessage(storeOf(global).write(CString(name), m_storedItems[i], nullptr, type)), "");
        }
    }

public:
    using CHeadlessEditorTest::lastWindow;
    using CHeadlessEditorTest::main;
    using CHeadlessEditorTest::settle;

    static CApplicationData& storeOf(bool global)
    {
        return global ? static_cast<CApplicationData&>(CGlobalData::instance())
                      : static_cast<CApplicationData&>(CLocalData::instance());
    }
    static std::string valueOf(const CSharedAttribute& shared)
    {
        return narrowText(shared.getAttrString(shared.getAttrString("attribute")));
    }

    // --- the prepared state every click starts from ---

    void closeOtherWindows()
    {
        for (int32_t round = 0; round < 4 && windowData()->openWindows().count() > 1; ++round) {
            const CPtrArray<CString>& open = windowData()->openWindows();
            auto* last = dynamic_cast<CWindowRenderer*>(root->findObject(*open[open.count() - 1]));
            if (!last || last == main)
                break;
            EXPECT_EQ(takeMessage(windowData()->closeWindowTree(last)), "");
            settle();
        }
        // A name's box left open in the main window goes with Esc.
        if (windowData()->getKeyFocusView()) {
            pressKey(CVirtualKey::kEscape);
            settle();
        }
    }
    // The open windows' names, oldest first.
    std::vector<std::string> openNames() const
    {
        std::vector<std::string> names;
        for (const CString* name : windowData()->openWindows())
            names.push_back(narrowText(*name));
        return names;
    }
    // Closes the windows a click opened over the ones kept.
    void closeWindowsBeyond(const std::vector<std::string>& kept)
    {
        for (int32_t round = 0; round < 4; ++round) {
            const std::vector<std::string> open = openNames();
            if (open.empty() || std::find(kept.begin(), kept.end(), open.back()) != kept.end())
                break;
            EXPECT_EQ(takeMessage(windowData()->closeWindowTree(openWindowNamed(open.back()))), "");
            settle();
        }
    }
    void restoreSettings()
    {
        for (const auto& [name, value] : m_settings)
            if (auto* shared = dynamic_cast<CSharedAttribute*>(root->findObject(name));
                shared && valueOf(*shared) != value) {
                EXPECT_EQ(takeMessage(shared->storeValue(CString(value.c_str()))), "");
            }
    }
    CAudioParamRegistry* registry(const char* name) const
    {
        return dynamic_cast<CAudioParamRegistry*>(instance->audioRoot->findObject(CString(name)));
    }
    // The stored items as shipped, but one user bank "Mixes" with the presets
    // "One" and "Two" holding the live state.
    void prepareStoredItems()
    {
        CAudioPresetBank bank;
        bank.setName(CString("Mixes"));
        for (const char* name : {"168a:One", "168a:Two"}) {
            CAudioPreset* preset = bank.addPreset();
            registry("plugin.param-registry")->captureLiveState(*preset, false, -1);
            preset->setName(CString(name));
        }
        CMemoryWriteBuffer out;
        const uint32_t count = 1;
        ASSERT_EQ(takeMessage(out.write(&count, 4)), "");
        ASSERT_EQ(takeMessage(bank.write(out)), "");
        CMemoryBlock banks;
        out.getData(banks, true);
        ASSERT_EQ(takeMessage(CLocalData::instance().write(CString("shared-banks"), banks, nullptr,
                                                           CApplicationData::kTypeList)),
                  "");
        for (size_t i = 1; i < m_storedItems.size(); ++i) {
            const auto& [global, name, type] = m_items[i];
            ASSERT_EQ(takeMessage(storeOf(global).write(CString(name), m_storedItems[i], nullptr, type)), "");
        }
    }
    // Side A, every parameter reset, then two band edits of the edited group
    // 1 with the underlay group 2, and the last edit undone: every button of
    // the main window and of the preset managers has something to act on.
    void prepareAudio()
    {
        auto* control = root->findObject(CString("ui.plugin-control"));
        auto* ab =
            dynamic_cast<CButtonAB*>(root->findObject(CString(std::string(kMainButtonRow).append(".ab").c_str())));
        ASSERT_NE(ab, nullptr);
        if (!ab->isStateA()) {
            clickMiddle(main, ab);
            settle();
        }
        ASSERT_TRUE(ab->isStateA());
        ASSERT_EQ(takeMessage(control->runEvent(CString("on-reset"))), "");
        // Side B and the stored presets hold the reset state, A gets the
        // edits below.
        ASSERT_EQ(takeMessage(control->runEvent(CString("on-copy"))), "");
        ASSERT_NO_FATAL_FAILURE(prepareStoredItems());
        ASSERT_EQ(takeMessage(
                      dynamic_cast<CParamGroupSelector*>(root->findObject(CString("ui.groupsel")))->selectGroup(0)),
                  "");
        ASSERT_EQ(takeMessage(
                      dynamic_cast<CParamGroupSelector*>(root->findObject(CString("ui.groupsel2")))->selectGroup(1)),
                  "");
        auto* gains = dynamic_cast<CParamBridge*>(root->findObject(CString("ui.gains-bridge")));
        ASSERT_NE(gains, nullptr);
        for (const auto& [band, db] : {std::pair<int32_t, const char*>{2, "6"}, {5, "-3"}}) {
            CParamValue plain;
            plain.v[0] = gains->parsePlainValue(CString(db), 0);
            ASSERT_TRUE(gains->beginUndo(0, false, -1, nullptr));
            gains->setPlainValue(0, band, plain);
            gains->submitUndo();
        }
        ASSERT_EQ(takeMessage(root->findObject(CString(std::string(kMainButtonRow).append(".history").c_str()))
                                  ->runEvent(CString("undo-clicked"))),
                  "");
    }
    // The state each click starts from; made again only where the last
    // click changed it.
    void prepare()
    {
        closeOtherWindows();
        restoreSettings();
        const std::string prepared = preparedState();
        if (m_preparedState.empty() || prepared != m_preparedState) {
            ASSERT_NO_FATAL_FAILURE(prepareAudio());
            settle();
            m_preparedState = preparedState();
        }
        CHeadlessFileDialogs::reset();
        CHeadlessUrls::take();
    }
    bool isStillPrepared() const { return !m_preparedState.empty() && preparedState() == m_preparedState; }
    // The values, side and stored items, and whether the last step can be
    // redone (the history's length grows with every preparation).
    std::string preparedState() const
    {
        const int32_t pos = client->undoHistoryPos();
        const int32_t count = client->undoHistoryTitles().count();
        return audioState(false) + (pos == count - 2 ? " redo" : " no redo") + settingsState();
    }

    // --- what a user does ---

    using CHeadlessEditorTest::inWindow;
    using CHeadlessEditorTest::openFrom;
    static void rightClickMiddle(CWindowRenderer* window, const CView* view)
    {
        const double x = view->lastTotalRect().width / 2;
        const double y = view->lastTotalRect().height / 2;
        mouseAt(CWindowMessageId::kMouseMove, window, view, x, y);
        mouseAt(CWindowMessageId::kRButtonDown, window, view, x, y);
        mouseAt(CWindowMessageId::kRButtonUp, window, view, x, y);
        CMessageQueue::pump();
    }
    void clickRow(CWindowRenderer* window, CTextView* list, int32_t row)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->wrapper()->paragraphCount());
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        clickAt(window, list, 12, paragraph.y + paragraph.height / 2);
        settle();
    }
    CWindowRenderer* openManager()
    {
        CWindowRenderer* manager = openFrom(main, std::string(kMainButtonRow).substr(14) + ".presets");
        if (!manager)
            return nullptr;
        // The user bank and its second preset.
        clickRow(manager, inWindow<CTextView>(manager, ".c.banks.frame.list"), 2);
        clickRow(manager, inWindow<CTextView>(manager, ".c.presets.frame.list"), 1);
        return manager;
    }
    CWindowRenderer* openRoutingPresets()
    {
        CWindowRenderer* routing = openFrom(main, std::string(kMainButtonRow).substr(14) + ".routing");
        return routing ? openFrom(routing, ".body.buttons.presets") : nullptr;
    }
    // The window a right click on a view opens.
    CWindowRenderer* rightClickToOpen(CWindowRenderer* window, const CView* view)
    {
        if (!view)
            return nullptr;
        const int32_t before = windowData()->openWindows().count();
        rightClickMiddle(window, view);
        settle();
        return windowData()->openWindows().count() == before + 1 ? lastWindow() : nullptr;
    }
    // The window a double click on a view opens.
    CWindowRenderer* doubleClickToOpen(CWindowRenderer* window, const CView* view)
    {
        if (!view)
            return nullptr;
        const int32_t before = windowData()->openWindows().count();
        doubleClickAt(window, view, view->lastTotalRect().width / 2, view->lastTotalRect().height / 2);
        settle();
        return windowData()->openWindows().count() == before + 1 ? lastWindow() : nullptr;
    }
    CView* gainLabel() const
    {
        auto* ruler = dynamic_cast<CRuler*>(
            root->findObject(CString("ui.main-window.background.eq-panel.eq.bands.graph.ruler-values")));
        if (!ruler)
            return nullptr;
        for (CView* view : ruler->labelViews())
            if (view && view->opacity() > 0.5)
                return view;
        return nullptr;
    }

    // A click the walk makes: the view by its path below the window's root,
    // and the button.
    struct Click
    {
        std::string path;
        bool right = false;
    };
    // The buttons, list buttons and openers of a window: its views that are
    // buttons or run a command on a click, below its root and not in another
    // window, in the document's order; a view whose commands answer the
    // right button is clicked with it as well.
    static std::vector<Click> clickables(CWindowRenderer* window)
    {
        std::vector<Click> paths;
        CView* content = window->contentView();
        const std::string prefix = narrowText(content->getFullName());
        std::vector<CObject*> pending{content};
        while (!pending.empty()) {
            CObject* object = pending.front();
            pending.erase(pending.begin());
            if (object != content && object->getAttrBool("is-root-view"))
                continue;
            bool runsOnClick = false;
            bool runsOnRightClick = false;
            for (int32_t i = 0; i < object->getChildCount(); ++i) {
                const std::string on = narrowText(object->getChild(i)->getAttrString("on-event"));
                runsOnClick = runsOnClick || on == "mouse-press" || on == "mouse-release";
                runsOnRightClick = runsOnRightClick || on == "mouse-press-r" || on == "mouse-release-r";
            }
            // A selector binds the right button on every button it makes;
            // only a selector that lets the right button act promises it.
            if (auto* selector = dynamic_cast<CSelector*>(object->getParent()))
                runsOnRightClick = runsOnRightClick && selector->getAttrBool("is-right-click-allowed");
            const std::string path = narrowText(object->getFullName()).substr(prefix.size());
            if (dynamic_cast<CView*>(object) && (dynamic_cast<CButton*>(object) || runsOnClick))
                paths.push_back({path, false});
            if (dynamic_cast<CView*>(object) && runsOnRightClick)
                paths.push_back({path, true});
            std::vector<CObject*> children;
            for (int32_t i = 0; i < object->getChildCount(); ++i)
                children.push_back(object->getChild(i));
            pending.insert(pending.begin(), children.begin(), children.end());
        }
        return paths;
    }

    // --- what a click may change ---

    std::string audioState(bool withHistory = true) const
    {
        std::string text;
        for (const char* name : {"plugin.param-registry", "plugin.param-registry-io"}) {
            CAudioParamRegistry* held = registry(name);
            if (!held)
                continue;
            CMemoryWriteBuffer out;
            CAudioPreset live;
            held->captureLiveState(live, true, -1);
            EXPECT_EQ(takeMessage(live.write(out)), "");
            if (const CAudioPreset* shadow = held->shadowPreset()) {
                EXPECT_EQ(takeMessage(shadow->write(out)), "");
            }
            CMemoryBlock bytes;
            out.getData(bytes, true);
            text += std::to_string(walkHash(bytes.data(), size_t(bytes.size()))) + " program " +
                    std::to_string(held->getCurrentProgram()) + "/" + std::to_string(held->getProgramCount()) + "; ";
        }
        auto* collector =
            dynamic_cast<CAudioParamCollector*>(instance->audioRoot->findObject(CString("plugin.param-collector")));
        for (const char* name : {"plugin.modMain.ab-state", "plugin.modMain.ui-params.edit-group",
                                 "plugin.modMain.ui-params.underlay-group", "plugin.modMain.instance-name"}) {
            CAudioParam* param = collector->getParam(CString(name));
            CCriticalSectionLock hold(param->lock());
            const CAudioParamStorage& values = param->values();
            text += name;
            for (int32_t g = 0; g < values.groupCount(); ++g)
                for (int32_t e = 0; e < values.elementCount(g); ++e)
                    text += " " + std::to_string(values.values(g)[e]);
            if (values.elementCount(0) > 0 && param->info().layout().dataType == CAudioParamLayout::kString)
                text += " '" + narrowText(param->getStringValue(0, 0)) + "'";
            text += "; ";
        }
        if (withHistory)
            text += "history " + std::to_string(client->undoHistoryPos()) + "/" +
                    std::to_string(client->undoHistoryTitles().count());
        return text;
    }
    std::string settingsState() const
    {
        std::string text;
        for (const auto& [name, value] : m_settings)
            if (auto* shared = dynamic_cast<CSharedAttribute*>(root->findObject(name)))
                text += narrowText(name) + "=" + valueOf(*shared) + ";";
        for (const auto& [global, name, type] : m_items) {
            CMemoryBlock item;
            storeOf(global).read(CString(name), item, type, false);
            text += std::string(name) + "#" + std::to_string(walkHash(item.data(), size_t(item.size()))) + ";";
        }
        return text;
    }
    // The pointer away from every window and every fade over, so that two
    // states differ only by what a click did.
    void settleAway(const std::string& inside = "")
    {
        // Within the window first, while it is open: a drag that put the
        // pointer back skips the next move.
        for (int32_t step = 1; step <= 2; ++step) {
            CWindowRenderer* window = inside.empty() ? nullptr : openWindowNamed(inside);
            if (!window)
                break;
            CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(window->actualX()) + step,
                                    int32_t(window->actualY()) + step);
            CMessageQueue::pump();
        }
        CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, 1900, 1060);
        CMessageQueue::pump();
        // One pass starts what the pointer and the click changed, the next,
        // two seconds later, finds every fade over.
        passInterfaceTime(2.0);
        settle(2);
        passInterfaceTime(2.0);
        settle(2);
    }
    // The window of that name while it is open, else null.
    CWindowRenderer* openWindowNamed(const std::string& name) const
    {
        for (const CString* open : windowData()->openWindows())
            if (narrowText(*open) == name)
                return dynamic_cast<CWindowRenderer*>(root->findObject(*open));
        return nullptr;
    }
    WalkState state(const CView* clicked, const CWindowRenderer* clickedWindow)
    {
        WalkState taken;
        for (const CString* name : windowData()->openWindows()) {
            taken.windows.push_back(narrowText(*name));
            auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(*name));
            const CBitmapSurface* surface = window ? CHeadlessDesktop::surface(window->windowHandle()) : nullptr;
            std::vector<uint8_t> pixels;
            if (surface) {
                pixels.assign(surface->pixels(), surface->pixels() + size_t(surface->width()) * surface->height() * 4);
                // The status line shows the hint of whatever the pointer
                // passed last, not what a click did.
                const std::string status = narrowText(window->contentView()->getAttrString("window-status-path"));
                auto* line =
                    status.empty()
                        ? nullptr
                        : dynamic_cast<CView*>(window->contentView()->findObject(CString(("." + status).c_str())));
                if (line) {
                    const CViewRect r = line->lastTotalRect();
                    for (int32_t y = std::max(0, int32_t(r.y));
                         y < std::min(surface->height(), int32_t(r.y + r.height) + 1); ++y)
                        for (int32_t x = std::max(0, int32_t(r.x));
                             x < std::min(surface->width(), int32_t(r.x + r.width) + 1); ++x)
                            std::memset(&pixels[(size_t(y) * surface->width() + x) * 4], 0, 4);
                }
            }
            // What the clicked view draws of itself (its pushed, hover or
            // focus look) counts only as its flag and caption.
            if (surface && clicked && window == clickedWindow) {
                const CViewRect r = clicked->lastTotalRect();
                for (int32_t y = std::max(0, int32_t(r.y));
                     y < std::min(surface->height(), int32_t(r.y + r.height) + 1); ++y)
                    for (int32_t x = std::max(0, int32_t(r.x));
                         x < std::min(surface->width(), int32_t(r.x + r.width) + 1); ++x)
                        std::memset(&pixels[(size_t(y) * surface->width() + x) * 4], 0, 4);
            }
            taken.pictures.push_back(walkHash(pixels.data(), pixels.size()));
        }
        if (clicked)
            taken.own =
                std::to_string(clicked->getAttrBool("is-active")) + " " + narrowText(clicked->getAttrString("title"));
        taken.audio = audioState();
        taken.settings = settingsState();
        taken.dialogs = CHeadlessFileDialogs::asked().size();
        CClipboard::getText(taken.clipboard);
        taken.imports = instance->provider.imports;
        return taken;
    }
    static std::string changes(const WalkState& before, const WalkState& after, const std::vector<std::u16string>& urls)
    {
        std::vector<std::string> seen;
        if (after.windows.size() > before.windows.size())
            seen.push_back("opened a window");
        else if (after.windows.size() < before.windows.size())
            seen.push_back("closed a window");
        else if (after.windows != before.windows)
            seen.push_back("changed the windows");
        if (after.audio != before.audio)
            seen.push_back("changed the audio side");
        if (after.settings != before.settings)
            seen.push_back("changed a setting or stored item");
        if (after.dialogs != before.dialogs)
            seen.push_back("asked for a file");
        if (!urls.empty())
            seen.push_back("opened an address");
        if (after.clipboard != before.clipboard)
            seen.push_back("filled the clipboard");
        if (after.imports != before.imports)
            seen.push_back("imported the host's labels");
        if (!after.own.empty() && after.own != before.own)
            seen.push_back("changed its own state");
        if (seen.empty() && after.windows == before.windows && after.pictures != before.pictures)
            seen.push_back("changed what a window shows");
        std::string text;
        for (const std::string& each : seen)
            text += (text.empty() ? "" : ", ") + each;
        return text;
    }

    CAudioInterfaceClient* client = nullptr;
    CTempFolder folder;

private:
    std::string m_preparedState;
    std::vector<std::pair<CString, std::string>> m_settings;
    const std::vector<std::tuple<bool, const char*, uint32_t>> m_items = {
        {false, "shared-banks", CApplicationData::kTypeList},
        {false, "default-preset", CApplicationData::kTypePreset},
        {true, "routing-presets", CApplicationData::kTypeList},
    };
    std::vector<CMemoryBlock> m_storedItems;
};

using Walker = EditorButtonWalkTest;
const std::string kMainRow =
    std::string(CHeadlessEditorTest::kMainButtonRow).substr(std::string("ui.main-window").size());

const Walker::Window kWalkedWindows[] = {
    {"main", "", [](Walker& t) { return t.main; }},
    {"main, minimal interface", "",
     [](Walker& t) {
         t.storeSetting("ui.local-data.ui-min-infrastructure", "true");
         return t.main;
     }},
    {"preset manager", "ui:win-preset-manager", [](Walker& t) { return t.openManager(); }},
    {"preset delete confirmation", "ui:win-confirmation",
     [](Walker& t) {
         CWindowRenderer* manager = t.openManager();
         return manager ? t.openFrom(manager, ".c.presets.buttons.delete") : nullptr;
     }},
    {"preset replace confirmation", "ui:win-confirmation",
     [](Walker& t) {
         CWindowRenderer* manager = t.openManager();
         return manager ? t.openFrom(manager, ".c.presets.buttons.replace") : nullptr;
     }},
    {"set default confirmation", "ui:win-confirmation",
     [](Walker& t) {
         CWindowRenderer* manager = t.openManager();
         return manager ? t.openFrom(manager, ".c.presets.buttons.set-default") : nullptr;
     }},
    {"bank delete confirmation", "ui:win-confirmation",
     [](Walker& t) {
         CWindowRenderer* manager = t.openManager();
         return manager ? t.openFrom(manager, ".c.banks.buttons.delete") : nullptr;
     }},
    {"preset file error", "ui:win-message",
     [](Walker& t) -> CWindowRenderer* {
         CWindowRenderer* manager = t.openManager();
         if (!manager)
             return nullptr;
         const std::filesystem::path junk = t.folder.root() / "junk.cpf";
         std::ofstream(junk, std::ios::binary) << "not a preset";
         CHeadlessFileDialogs::choose({junk.generic_u16string()});
         return t.openFrom(manager, ".c.presets.buttons.load");
     }},
    {"routing presets", "ui:win-preset-manager-routing", [](Walker& t) { return t.openRoutingPresets(); }},
    {"routing preset delete confirmation", "ui:win-confirmation",
     [](Walker& t) {
         CWindowRenderer* manager = t.openRoutingPresets();
         return manager ? t.openFrom(manager, ".c.presets.buttons.delete") : nullptr;
     }},
    {"routing preset replace confirmation", "ui:win-confirmation",
     [](Walker& t) {
         CWindowRenderer* manager = t.openRoutingPresets();
         return manager ? t.openFrom(manager, ".c.presets.buttons.replace") : nullptr;
     }},
    {"settings", "ui:win-settings", [](Walker& t) { return t.openFrom(t.main, kMainRow + ".settings"); }},
    {"global settings", "ui:win-global-settings",
     [](Walker& t) {
         t.storeSetting("ui.global-data.tablet-mode", "true");
         CWindowRenderer* settings = t.openFrom(t.main, kMainRow + ".settings");
         return settings ? t.openFrom(settings, ".body.windows.global-settings") : nullptr;
     }},
    {"what's new", "ui:win-whatsnew",
     [](Walker& t) {
         CWindowRenderer* settings = t.openFrom(t.main, kMainRow + ".settings");
         return settings ? t.openFrom(settings, ".body.windows.whatsnew") : nullptr;
     }},
    {"routing", "ui:win-routing", [](Walker& t) { return t.openFrom(t.main, kMainRow + ".routing"); }},
    {"channel labels", "ui:win-chanlabels",
     [](Walker& t) {
         CWindowRenderer* routing = t.openFrom(t.main, kMainRow + ".routing");
         return routing ? t.openFrom(routing, ".body.buttons.chanlabels") : nullptr;
     }},
    {"group names", "ui:win-groupnames",
     [](Walker& t) {
         CWindowRenderer* routing = t.openFrom(t.main, kMainRow + ".routing");
         return routing ? t.openFrom(routing, ".body.buttons.groupnames") : nullptr;
     }},
    {"keyboard", "ui:virtual-keyboard",
     [](Walker& t) { return t.openFrom(t.main, ".background.title.title-panel.instance-frame.instance-name"); }},
    {"digits keyboard", "ui:virtual-keyboard-digital",
     [](Walker& t) { return t.doubleClickToOpen(t.main, t.gainLabel()); }},
    {"copy and paste", "ui:label-copy-paste", [](Walker& t) { return t.rightClickToOpen(t.main, t.gainLabel()); }},
    // No user action of the document raises a view's error window: opened as
    // the editor opens it for a failed command.
    {"error message", "ui:win-error-message",
     [](Walker& t) -> CWindowRenderer* {
         CAttrMap request;
         request.setText("popup-tag", "ui:win-error-message");
         request.setText("title-message", "A command failed.");
         CObject* opener = t.main->contentView()->findObject(CString((kMainRow + ".reset").c_str()));
         EXPECT_EQ(takeMessage(opener->runEvent("popup-toggle", request)), "");
         t.settle();
         return t.lastWindow();
     }},
};

TEST_F(EditorButtonWalkTest, EveryEnabledButtonDoesSomething)
{
    std::string failure;
    const std::vector<std::string> templates = walkWindowTemplates(failure);
    ASSERT_EQ(failure, "");
    ASSERT_FALSE(templates.empty());
    for (const std::string& tag : templates) {
        bool walked = excuseFor(std::begin(kNotWalked), std::end(kNotWalked), tag, "") != nullptr;
        for (const Walker::Window& window : kWalkedWindows)
            walked = walked || tag == window.tag;
        EXPECT_TRUE(walked) << tag << " is neither walked nor excused";
    }

    std::set<std::string> excusesUsed;
    for (const Walker::Window& walked : kWalkedWindows) {
        SCOPED_TRACE(walked.name);
        ASSERT_NO_FATAL_FAILURE(prepare());
        CWindowRenderer* window = walked.open(*this);
        ASSERT_NE(window, nullptr) << walked.name << " did not open";
        settleAway();
        std::string picture = std::string("walk-") + walked.name + ".png";
        std::replace(picture.begin(), picture.end(), ' ', '-');
        picture.erase(std::remove(picture.begin(), picture.end(), '\''), picture.end());
        writePicture(window, picture);
        const std::vector<Click> clicks = clickables(window);
        EXPECT_FALSE(clicks.empty());
        std::printf("%s:\n", walked.name);
        // The windows as opened; a click that left them and the prepared
        // state as they were needs no new opening.
        std::vector<std::string> opened = openNames();
        bool reusable = true;
        for (const Click& click : clicks) {
            const std::string& path = click.path;
            const std::string shownPath = click.right ? path + " (right)" : path;
            SCOPED_TRACE(shownPath);
            if (reusable) {
                closeWindowsBeyond(opened);
                restoreSettings();
                reusable = openNames() == opened && isStillPrepared();
            }
            if (reusable) {
                window = openWindowNamed(opened.back());
            } else {
                ASSERT_NO_FATAL_FAILURE(prepare());
                window = walked.open(*this);
                ASSERT_NE(window, nullptr) << walked.name << " did not open again";
                opened = openNames();
            }
            const std::string windowName = narrowText(window->getFullName());
            auto* view = dynamic_cast<CView*>(window->contentView()->findObject(CString(path.c_str())));
            ASSERT_NE(view, nullptr);
            if (!view->isShown() || view->lastClipRect().width < 1.0 || view->lastClipRect().height < 1.0) {
                std::printf("  %-70s hidden\n", shownPath.c_str());
                continue;
            }
            if (view->isDisabledInTree()) {
                std::printf("  %-70s disabled\n", shownPath.c_str());
                continue;
            }
            // The pointer passes over the button before both states, so that
            // the hint it leaves behind is the same.
            mouseAt(CWindowMessageId::kMouseMove, window, view, view->lastTotalRect().width / 2,
                    view->lastTotalRect().height / 2);
            settleAway();
            const WalkState before = state(view, window);
            if (click.right)
                rightClickMiddle(window, view);
            else
                clickMiddle(window, view);
            // The click may have closed the window, and the button with it.
            settleAway(windowName);
            window = openWindowNamed(windowName);
            view = window ? dynamic_cast<CView*>(window->contentView()->findObject(CString(path.c_str()))) : nullptr;
            const std::string effect = changes(before, state(view, window), CHeadlessUrls::take());
            // What a window shows may have changed beyond what the prepared
            // state tells: open it anew.
            // A name's box left open over its field takes the next click.
            reusable = window && effect.find("what a window shows") == std::string::npos &&
                       effect.find("changed the windows") == std::string::npos && !windowData()->getKeyFocusView();
            const char* byDesign =
                excuseFor(std::begin(kDoNothingByDesign), std::end(kDoNothingByDesign), walked.name, shownPath);
            std::printf("  %-70s %s\n", shownPath.c_str(),
                        effect.empty() ? (byDesign ? "nothing, by design" : "NOTHING") : effect.c_str());
            if (byDesign)
                excusesUsed.insert(std::string(walked.name) + shownPath);
            if (byDesign)
                EXPECT_EQ(effect, "") << "listed as doing nothing: " << byDesign;
            else
                EXPECT_NE(effect, "") << "a click on the enabled button changed nothing a user or host would notice";
        }
    }
    for (const WalkExcuse& excuse : kDoNothingByDesign)
        EXPECT_EQ(excusesUsed.count(std::string(excuse.window) + excuse.path), 1u)
            << excuse.window << " " << excuse.path << " is listed but was not walked";
}

} // namespace
} // namespace zyn
