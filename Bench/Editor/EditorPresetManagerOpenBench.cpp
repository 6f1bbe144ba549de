// How long the preset manager window takes to open with 128 presets in the
// bank it shows, in the editor's real document joined to the real audio
// side on the headless desktop: the window opened from the main window, its
// lists filled from the registry and the stored user banks, up to its first
// full frame. Closing it is outside the timing. Target: under 20 ms.
//
// Two windows: the product's manager, whose bank list selects the stored
// bank of 128 presets as part of the opening, and the routing presets
// window, whose one bank (the first stored) holds the 128 presets, each
// checked against the instance's routing.
//
// On a shared, loaded machine read the fastest of several repetitions:
// --benchmark_repetitions=10

#include "Bench/Editor/CEditorBenchSession.h"

#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Platform/CMessageQueue.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CPresetUserBanks.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CPresetManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zyn {
namespace {

constexpr int32_t kBankPresets = 128;
const char16_t* const kManagerBenchHostClass = u"ZynPresetManagerBenchHostWindow";

void mustOpen(CError* error)
{
    if (!error)
        return;
    CString text;
    CError::takeText(error, text, true);
    text.narrow();
    std::fprintf(stderr, "%s\n", text.chars());
    std::abort();
}

// A bank of kBankPresets presets: the source's presets over and over under
// names of their own (the registry's id, then "Preset n").
CAudioPresetBank* benchBank(const CAudioPresetBank& source, const char* bankName)
{
    if (source.count() == 0)
        std::abort();
    CString registry;
    CString shown;
    splitBankPresetName(source.preset(0)->name(), registry, shown);
    auto* bank = new CAudioPresetBank();
    bank->setName(CString(bankName));
    for (int32_t i = 0; i < kBankPresets; ++i) {
        CAudioPreset* preset = bank->insertPreset(i);
        preset->assign(*source.preset(i % source.count()));
        CString name = registry;
        name.append(CString((":Preset " + std::to_string(i + 1)).c_str()));
        preset->setName(name);
    }
    return bank;
}

// The product's factory bank, as its registry writes it.
void readFactoryBank(CObject* audioRoot, CAudioPresetBank& bank)
{
    auto* registry = dynamic_cast<CAudioParamRegistry*>(audioRoot->findObject(CString("plugin.param-registry")));
    if (!registry)
        std::abort();
    CMemoryWriteBuffer out;
    mustOpen(registry->acquireBank(true, out));
    CMemoryBlock bytes;
    out.getData(bytes, true);
    CMemoryReader in(bytes.data(), bytes.size());
    mustOpen(bank.read(in));
}

// Stores one user bank as the whole item.
void storeBank(const char* item, bool isGlobal, CAudioPresetBank* bank)
{
    CPresetUserBanks banks;
    banks.setItem(CString(item), isGlobal);
    banks.banks().add(bank);
    mustOpen(banks.write(nullptr));
}

// The session's application, audio side and host window, the stored banks,
// and the editor's document opened with its main window drawn.
struct PresetManagerBenchEditor
{
    PresetManagerBenchEditor() : session(kManagerBenchHostClass)
    {
        CAudioPresetBank factory;
        readFactoryBank(session.audio.audioRoot, factory);
        storeBank("shared-banks", false, benchBank(factory, "Bench"));
        // The routing presets as shipped (the item's default), many times.
        CPresetUserBanks routing;
        routing.setItem(CString("routing-presets"), true);
        mustOpen(routing.read(true));
        if (!routing.bank(0))
            std::abort();
        storeBank("routing-presets", true, benchBank(*routing.bank(0), "Routing"));

        editor = session.openEditor();
        mainView = editor->findObject(CString("ui.main-window"));
        shared = dynamic_cast<CWindowSharedData*>(editor->findObject(CString("ui.window-shared-data")));
        if (!shared)
            std::abort();
    }
    ~PresetManagerBenchEditor() { CEditorBenchSession::closeEditor(editor); }

    // Opens the window of the template; its manager, or null.
    CPresetManager* openWindow(const char* tag)
    {
        CAttrMap request;
        request.setText("popup-tag", tag);
        mustOpen(mainView->runEvent(CString("popup-toggle"), request));
        CMessageQueue::pump();
        const CPtrArray<CString>& open = shared->openWindows();
        window =
            open.count() < 2 ? nullptr : dynamic_cast<CWindowRenderer*>(editor->findObject(*open[open.count() - 1]));
        return window ? dynamic_cast<CPresetManager*>(window->contentView()) : nullptr;
    }
    void closeWindow()
    {
        mustOpen(window->contentView()->runEvent(CString("close-window")));
        CMessageQueue::pump();
        window = nullptr;
    }

    CEditorBenchSession session;
    CObject* editor = nullptr;
    CObject* mainView = nullptr;
    CWindowSharedData* shared = nullptr;
    CWindowRenderer* window = nullptr;
};

int32_t shownCount(const CTextView* list)
{
    return list && list->wrapper() ? list->wrapper()->paragraphCount() : 0;
}

// Whether the window drew its frame with the bank's presets in its list.
bool isShown(CWindowRenderer* window, const CPresetManager* manager)
{
    return window->windowHandle() && CHeadlessDesktop::surface(window->windowHandle()) &&
           shownCount(manager->presetList()) == kBankPresets;
}

// One window to open: its template, and the bank its bank list selects as
// part of the opening (-1: no bank list; the first stored bank is shown).
struct ManagerWindow
{
    const char* tag;
    int32_t selectedBank;
};

void BM_PresetManagerWindowOpen(benchmark::State& state, ManagerWindow which)
{
    PresetManagerBenchEditor& editor = benchOnce<PresetManagerBenchEditor>();
    for (auto _ : state) {
        CPresetManager* manager = editor.openWindow(which.tag);
        if (!manager || (which.selectedBank >= 0 && !manager->bankList())) {
            state.SkipWithError("no preset manager window");
            break;
        }
        if (which.selectedBank >= 0) {
            manager->bankList()->wrapper()->setSelectedParagraph(which.selectedBank);
            mustOpen(manager->bankList()->sendEvent("selected-paragraph-changed"));
        }
        mustOpen(editor.window->renderPass());

        state.PauseTiming();
        const bool shown = isShown(editor.window, manager);
        editor.closeWindow();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("no frame of the stored bank's presets");
            break;
        }
    }
}
// The product's manager: its bank list shows the session bank, the factory
// bank and the stored one.
BENCHMARK_CAPTURE(BM_PresetManagerWindowOpen, product,
                  ManagerWindow{"ui:win-preset-manager", CPresetUserBanks::kFirstUserBank})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// The routing presets window: no bank list, the stored bank is the one it
// shows.
BENCHMARK_CAPTURE(BM_PresetManagerWindowOpen, routing, ManagerWindow{"ui:win-preset-manager-routing", -1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
} // namespace zyn

BENCHMARK_MAIN();
