// The editor's windows as a user moves them: a drag on a window's title bar,
// status line or content moves the window by the distance dragged, the
// window keeps its new place in the store the document chooses for it, and
// its buttons and keys still take their clicks.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kWindowDragHostClass = u"ZynEditorWindowDragHostWindow";

class EditorWindowDragTest;

// Where a window keeps its place: the store of this product or the one every
// product of the maker shares, under the item named after the window that
// opened it and its own id.
struct KeptPlace
{
    const char* item; // nullptr: the window keeps no place
    bool isEveryProducts;
};
constexpr KeptPlace kNoPlace = {nullptr, false};
constexpr KeptPlace productPlace(const char* item)
{
    return {item, false};
}
constexpr KeptPlace everyProductsPlace(const char* item)
{
    return {item, true};
}

// One window: how the user opens it, where they grip it (a view below the
// window's root and a point in it, fractions of its size), the button they
// click after the drag and what that click must have done, and where it
// keeps its place.
struct DraggedWindow
{
    const char* name;
    std::function<CWindowRenderer*(EditorWindowDragTest&)> open;
    const char* grip;
    double gripX;
    double gripY;
    int32_t steps;
    const char* button;
    std::function<bool(EditorWindowDragTest&, CWindowRenderer*)> clicked;
    KeptPlace place;
};

void PrintTo(const DraggedWindow& window, std::ostream* out)
{
    *out << window.name;
}

class EditorWindowDragTest : public CHeadlessEditorTest, public ::testing::WithParamInterface<DraggedWindow>
{
public:
    using CHeadlessEditorTest::inWindow;
    using CHeadlessEditorTest::main;
    using CHeadlessEditorTest::openFrom;
    using CHeadlessEditorTest::root;
    using CHeadlessEditorTest::windowData;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kWindowDragHostClass, 100, 50));
        ASSERT_NE(openMainWindow(), nullptr);
    }
    void TearDown() override
    {
        // The moved windows' places live in the program's stores: the next
        // test opens them where the document puts them.
        for (auto& [store, item, value] : m_positions) {
            EXPECT_EQ(takeMessage(store->write(item, value, nullptr, CApplicationData::kTypeString)), "");
        }
        closeHostWindow();
    }

    CWindowRenderer* openMainButton(const char* name)
    {
        return openFrom(main, std::string(kMainButtonRow).substr(std::string("ui.main-window").size()) + "." + name);
    }
    // A click on a row of a list of the window.
    void clickRow(CWindowRenderer* window, const char* listPath, int32_t row)
    {
        auto* list = inWindow<CTextView>(window, listPath);
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->wrapper()->paragraphCount());
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        clickAt(window, list, 12, paragraph.y + paragraph.height / 2);
        settle();
    }
    bool isOpen(const CWindowRenderer* window) const
    {
        for (const CString* name : windowData()->openWindows())
            if (window && root->findObject(*name) == window)
                return true;
        return false;
    }
    // Keeps what the window's position item holds, to put it back after
    // the test.
    void keepPosition(CWindowRenderer* window)
    {
        CString item;
        if (!window->contentView() || !window->windowPositionItemName(item))
            return;
        CApplicationData* store = window->contentView()->getAttrBool("is-window-position-stored-globally")
                                      ? static_cast<CApplicationData*>(&CGlobalData::instance())
                                      : static_cast<CApplicationData*>(&CLocalData::instance());
        CMemoryBlock value;
        store->read(item, value, CApplicationData::kTypeString, false);
        m_positions.push_back({store, item, std::move(value)});
    }
    // The open windows where they lie on the screen, oldest below, as a PNG
    // of the screen's top left part in the screenshot folder.
    void writeScreen(const std::string& file) const
    {
        CBitmapSurface screen;
        uint32_t code = 0;
        ASSERT_EQ(screen.create(1280, 760, code), CBitmapSurface::Step::kNone);
        std::fill(screen.pixels(), screen.pixels() + size_t(screen.width()) * size_t(screen.height()) * 4, uint8_t(40));
        for (const CString* name : windowData()->openWindows()) {
            auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(*name));
            const CBitmapSurface* surface = window ? CHeadlessDesktop::surface(window->windowHandle()) : nullptr;
            if (surface)
                surface->blit(screen.context(), int32_t(window->actualX()), int32_t(window->actualY()));
        }
        std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
        EXPECT_TRUE(CSurfacePng::write(screen, std::string(ZYN_SCREENSHOT_DIR "/") + file)) << file;
    }
    // Time passing as between two moves of a hand: the windows' timers tick.
    void letTimePass()
    {
        CWindowTimer::advanceTestClock(40);
        CMessageQueue::pump();
        settle(1);
    }

private:
    struct KeptPosition
    {
        CApplicationData* store;
        CString item;
        CMemoryBlock value;
    };
    std::vector<KeptPosition> m_positions;
};

using WindowDrag = EditorWindowDragTest;

// The click on a window's title bar button closed it.
bool closedIt(WindowDrag& t, CWindowRenderer* window)
{
    return !t.isOpen(window);
}
// The click opened one more window.
std::function<bool(WindowDrag&, CWindowRenderer*)> openedAWindow(int32_t windowsBefore)
{
    return [windowsBefore](WindowDrag& t, CWindowRenderer*) {
        return t.windowData()->openWindows().count() > windowsBefore;
    };
}

// The window a button of the main window opens, or the one an opener in
// that window opens in turn.
std::function<CWindowRenderer*(WindowDrag&)> opened(const char* mainButton, const char* opener = nullptr)
{
    return [mainButton, opener](WindowDrag& t) -> CWindowRenderer* {
        CWindowRenderer* window = t.openMainButton(mainButton);
        return window && opener ? t.openFrom(window, opener) : window;
    };
}

const DraggedWindow kWindows[] = {
    {"PresetManagerByItsTitle", opened("presets"), ".title-frame.title", 0.3, 0.5, 6, ".title-frame.close", closedIt,
     everyProductsPlace("winpos-plugin-preset-manager")},
    // One move takes the pointer off the title bar before the window
    // follows.
    {"PresetManagerFlickedByItsTitle", opened("presets"), ".title-frame.title", 0.3, 0.5, 1, ".title-frame.close",
     closedIt, everyProductsPlace("winpos-plugin-preset-manager")},
    {"PresetManagerByItsStatusLine", opened("presets"), ".status-frame", 0.5, 0.5, 6, ".title-frame.close", closedIt,
     everyProductsPlace("winpos-plugin-preset-manager")},
    {"RoutingPresetsByItsTitle", opened("routing", ".body.buttons.presets"), ".title-frame", 0.2, 0.5, 6,
     ".title-frame.close", closedIt, everyProductsPlace("winpos-routing-preset-manager")},
    {"SettingsByItsTitle", opened("settings"), ".title-frame.title", 0.5, 0.5, 6, ".body.windows.global-settings",
     openedAWindow(2), productPlace("winpos-plugin-settings")},
    // The body's margin.
    {"SettingsByItsContent", opened("settings"), ".body", 0.005, 0.5, 6, ".title-frame.close", closedIt,
     productPlace("winpos-plugin-settings")},
    {"GlobalSettingsByItsTitle", opened("settings", ".body.windows.global-settings"), ".title-frame.title", 0.5, 0.5, 6,
     ".title-frame.close", closedIt, productPlace("winpos-settings-global-settings")},
    {"WhatsNewByItsTitle", opened("settings", ".body.windows.whatsnew"), ".title-frame.title", 0.5, 0.5, 6,
     ".title-frame.close", closedIt, productPlace("winpos-settings-whatsnew")},
    {"RoutingByItsTitle", opened("routing"), ".title-frame.title", 0.5, 0.5, 6, ".body.buttons.presets",
     openedAWindow(2), productPlace("winpos-plugin-routing")},
    {"ChannelLabelsByItsTitle", opened("routing", ".body.buttons.chanlabels"), ".title-frame.title", 0.5, 0.5, 6,
     ".title-frame.close", closedIt, everyProductsPlace("winpos-routing-chanlabels")},
    {"GroupNamesByItsTitle", opened("routing", ".body.buttons.groupnames"), ".title-frame.title", 0.5, 0.5, 6,
     ".title-frame.close", closedIt, everyProductsPlace("winpos-routing-groupnames")},
    {"AConfirmationByItsMessage",
     [](WindowDrag& t) -> CWindowRenderer* {
         CWindowRenderer* manager = t.openMainButton("presets");
         if (!manager)
             return nullptr;
         // A preset of the factory bank.
         t.clickRow(manager, ".c.banks.frame.list", 1);
         t.clickRow(manager, ".c.presets.frame.list", 0);
         return t.openFrom(manager, ".c.presets.buttons.set-default");
     },
     ".body.message", 0.5, 0.5, 6, ".body.buttons.close", closedIt, kNoPlace},
    // The strip below the keys; a key then still types.
    {"TheKeyboardBelowItsKeys",
     [](WindowDrag& t) { return t.openFrom(t.main, ".background.title.title-panel.instance-frame.instance-name"); },
     ".main", 0.5, 0.95, 6, ".main.alpha.row1.q",
     [](WindowDrag& t, CWindowRenderer*) {
         auto* box = dynamic_cast<CTextView*>(t.root->findObject(
             CString("ui.main-window.background.title.title-panel.instance-frame.instance-name.temp-editbox.readout")));
         return box && box->wrapper()->paragraphCount() > 0 &&
                narrowText(box->wrapper()->getParagraph(0).text).find('Q') != std::string::npos;
     },
     kNoPlace},
};

// A drag in steps, with time passing between the moves, then a click on a
// button of the moved window.
TEST_P(EditorWindowDragTest, TheWindowMovesByTheDistanceDraggedKeepsItsPlaceAndItsButtons)
{
    const DraggedWindow& row = GetParam();
    CWindowRenderer* window = row.open(*this);
    ASSERT_NE(window, nullptr);
    settle();
    keepPosition(window);
    CView* grip = inWindow(window, row.grip);
    ASSERT_NE(grip, nullptr);
    writeScreen(std::string("windowdrag-") + row.name + "-before.png");
    const double startX = window->actualX();
    const double startY = window->actualY();
    const double px = std::floor(startX + grip->lastTotalRect().x + grip->lastTotalRect().width * row.gripX) + 1;
    const double py = std::floor(startY + grip->lastTotalRect().y + grip->lastTotalRect().height * row.gripY);
    const int32_t dx = -70;
    const int32_t dy = 45;
    ASSERT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(px), int32_t(py)));
    ASSERT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, int32_t(px), int32_t(py)));
    CMessageQueue::pump();
    for (int32_t i = 1; i <= row.steps; ++i) {
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(px) + dx * i / row.steps,
                                            int32_t(py) + dy * i / row.steps));
        letTimePass();
    }
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, int32_t(px) + dx, int32_t(py) + dy));
    CMessageQueue::pump();
    settle();
    ASSERT_TRUE(isOpen(window)) << "the drag closed the window";
    EXPECT_EQ(window->actualX(), startX + dx);
    EXPECT_EQ(window->actualY(), startY + dy);
    writeScreen(std::string("windowdrag-") + row.name + "-after.png");

    // A later move without a button, over the window, leaves it where it is.
    EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, int32_t(px) + dx + 20, int32_t(py) + dy + 2));
    letTimePass();
    EXPECT_EQ(window->actualX(), startX + dx);
    EXPECT_EQ(window->actualY(), startY + dy);

    // The window's store timer keeps the new place, as the offset from the
    // window that opened it, in the store the document chooses.
    if (row.place.item) {
        for (int32_t i = 0; i < 10; ++i)
            letTimePass();
        const CWindowRenderer* opener = window->findParentWindow();
        ASSERT_NE(opener, nullptr);
        const std::string offset = std::to_string(std::lround((window->actualX() - opener->actualX()) / uiScale())) +
                                   " " +
                                   std::to_string(std::lround((window->actualY() - opener->actualY()) / uiScale()));
        CApplicationData& store = row.place.isEveryProducts ? static_cast<CApplicationData&>(CGlobalData::instance())
                                                            : static_cast<CApplicationData&>(CLocalData::instance());
        EXPECT_EQ(narrowText(CApplicationData::readString(store, CString(row.place.item), CString())), offset)
            << row.place.item;
    }

    CView* button = inWindow(window, row.button);
    ASSERT_NE(button, nullptr);
    clickMiddle(window, button);
    settle();
    EXPECT_TRUE(row.clicked(*this, window)) << row.button;
}

std::string draggedWindowName(const ::testing::TestParamInfo<DraggedWindow>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Row, EditorWindowDragTest, ::testing::ValuesIn(kWindows), draggedWindowName);

} // namespace
} // namespace zyn
