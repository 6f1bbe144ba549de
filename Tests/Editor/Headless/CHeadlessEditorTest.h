#pragma once

#include "Tests/Editor/CEditorDocumentFixture.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CApplication.h"
#include "Core/LibraryStartup.h"
#include "Platform/CBitmapSurface.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CScreenRect.h"
#include "Platform/CSysWindow.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CTextParagraph.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

#include "Tests/Platform/CSurfacePng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zyn {

// The real document joined to a real instance, opened into a host's window
// on a fresh headless desktop: an 800 x 480 window of a class the test names,
// since each test program registers its own.
class CHeadlessEditorTest : public CEditorDocumentFixture
{
public:
    // The row of buttons along the main window.
    static constexpr const char* kMainButtonRow = "ui.main-window.background.buttons-panel.buttons";

protected:
    // As a host starts the module at a scale: the shared tree, with its
    // fonts and pictures, built again at that scale. A scale set without it
    // draws a layout of one scale in the fonts of another, which no user
    // sees. Call with ASSERT_NO_FATAL_FAILURE.
    static void restartAt(double scale)
    {
        CApplication::destroySharedObject();
        setUiScaleForTests(scale);
        ASSERT_EQ(takeMessage(CApplication::initSharedObject(CString(CApplication::kSharedDefinition))), "");
    }
    // Call with ASSERT_NO_FATAL_FAILURE from SetUp.
    void openHostWindow(const char16_t* className, int32_t x = 0, int32_t y = 0)
    {
        m_hostClass = className;
        CHeadlessDesktop::reset();
        CEditorApplicationEnvironment::initWindowClasses();
        ASSERT_EQ(CSysWindow::registerClass(className, &CSysWindow::defaultProc, 0), 0u);
        CWindowSpec spec;
        spec.className = className;
        spec.x = x;
        spec.y = y;
        spec.width = 800;
        spec.height = 480;
        uint32_t code = 0;
        host = CSysWindow::create(spec, code);
        ASSERT_NE(host, nullptr);
        CWindowGeometry::show(host, CWindowGeometry::Show::kShow);
    }
    // Closes the editor, then the host's window.
    void closeHostWindow()
    {
        close();
        CMessageQueue::pump();
        if (host)
            CSysWindow::destroy(host);
        host = nullptr;
        if (m_hostClass)
            CSysWindow::unregisterClass(m_hostClass);
        m_hostClass = nullptr;
        CHeadlessDesktop::reset();
    }

    // The editor opened in the host's window, its main window created at
    // the document's size and drawn once more after that.
    CWindowRenderer* openMainWindow()
    {
        EXPECT_EQ(open(host), "");
        return showMainWindow();
    }
    // The main window of the editor opened last, created at the document's
    // size and drawn once more after that.
    CWindowRenderer* showMainWindow()
    {
        main = root ? dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")))
                    : nullptr;
        if (!main)
            return nullptr;
        CObject* view = root->findObject(CString("ui.main-window"));
        EXPECT_EQ(takeMessage(main->renderPass()), "");
        EXPECT_EQ(takeMessage(main->createWindow(view->getAttrDouble("width"), view->getAttrDouble("height"))), "");
        EXPECT_EQ(takeMessage(main->renderPass()), "");
        CMessageQueue::pump();
        return main;
    }

    // The editor opened in the host's window at the interface scale set, its
    // main window shown at the size it takes itself and drawn: the first
    // pass lays the window out and shows it at the scaled size, the second
    // draws what the first posted.
    CWindowRenderer* openScaledMainWindow()
    {
        EXPECT_EQ(open(host), "");
        auto* renderer = dynamic_cast<CWindowRenderer*>(
            root ? root->findObject(CString("ui.main-window.window-renderer")) : nullptr);
        if (!renderer)
            return nullptr;
        for (int32_t pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(takeMessage(renderer->renderPass()), "");
            CMessageQueue::pump();
        }
        EXPECT_NE(renderer->windowHandle(), nullptr);
        main = renderer;
        return renderer->windowHandle() ? renderer : nullptr;
    }

    CWindowSharedData* windowData() const
    {
        return dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
    }
    // The renderer of the window opened last.
    CWindowRenderer* lastWindow() const
    {
        const CPtrArray<CString>& open = windowData()->openWindows();
        return open.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(root->findObject(*open[open.count() - 1]));
    }
    CWindowRenderer* popupWindow() const
    {
        CWindowSharedData* windows = windowData();
        return windows ? windows->getPopupWindow() : nullptr;
    }
    // Writes the window's picture as a PNG file of that name into the build's
    // screenshot folder, where a reviewer finds it, and prints where with
    // what it shows; the path, empty without a picture.
    static std::string writePicture(const CWindowRenderer* window, const std::string& file, const char* what = nullptr)
    {
        const CBitmapSurface* surface = window ? CHeadlessDesktop::surface(window->windowHandle()) : nullptr;
        EXPECT_NE(surface, nullptr) << file;
        if (!surface)
            return "";
        std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
        const std::string png = std::string(ZYN_SCREENSHOT_DIR "/") + file;
        EXPECT_TRUE(CSurfacePng::write(*surface, png)) << png;
        if (what)
            std::printf("%s: %s\n", what, png.c_str());
        return png;
    }
    // Every open window drawn at its place on one picture, the later over
    // the earlier, written into the screenshot folder.
    void writeDesktopPicture(const std::string& file, const char* what) const
    {
        struct Placed
        {
            const CBitmapSurface* surface;
            int32_t x;
            int32_t y;
        };
        std::vector<Placed> placed;
        int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (const CString* name : windowData()->openWindows()) {
            auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(*name));
            const CBitmapSurface* surface = window ? CHeadlessDesktop::surface(window->windowHandle()) : nullptr;
            if (!surface || surface->isEmpty())
                continue;
            CScreenRect at;
            if (!CWindowGeometry::getScreenRect(window->windowHandle(), at))
                continue;
            placed.push_back({surface, at.left, at.top});
            left = std::min(left, placed.back().x);
            top = std::min(top, placed.back().y);
            right = std::max(right, placed.back().x + surface->width());
            bottom = std::max(bottom, placed.back().y + surface->height());
        }
        ASSERT_FALSE(placed.empty());
        const int32_t width = right - left;
        const int32_t height = bottom - top;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x40);
        for (const Placed& p : placed)
            for (int32_t y = 0; y < p.surface->height(); ++y)
                std::memcpy(&pixels[(size_t(p.y - top + y) * size_t(width) + size_t(p.x - left)) * 4],
                            p.surface->pixels() + size_t(y) * size_t(p.surface->width()) * 4,
                            size_t(p.surface->width()) * 4);
        std::filesystem::create_directories(ZYN_SCREENSHOT_DIR);
        const std::string png = std::string(ZYN_SCREENSHOT_DIR "/") + file;
        std::ofstream(png, std::ios::binary) << CSurfacePng::encode(pixels.data(), width, height);
        std::printf("%s: %s\n", what, png.c_str());
    }

    // Layout and drawing of every open window, then what they posted.
    void settle(int32_t rounds = 3)
    {
        for (int32_t round = 0; round < rounds; ++round) {
            for (const CString* name : windowData()->openWindows())
                if (auto* renderer = dynamic_cast<CWindowRenderer*>(root->findObject(*name))) {
                    EXPECT_EQ(takeMessage(renderer->renderPass()), "") << narrowText(*name);
                }
            CMessageQueue::pump();
        }
    }

    template <class T = CView>
    T* find(const std::string& path) const
    {
        T* found = dynamic_cast<T*>(root->findObject(CString(path.c_str())));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    // Mouse messages at a point of a view, given from the view's corner.
    static void mouseAt(uint32_t message, CWindowRenderer* window, const CView* view, double dx, double dy)
    {
        const int32_t x = int32_t(window->actualX() + view->lastTotalRect().x + dx);
        const int32_t y = int32_t(window->actualY() + view->lastTotalRect().y + dy);
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, x, y)) << narrowText(view->getFullName());
    }
    static void clickAt(CWindowRenderer* window, const CView* view, double dx, double dy)
    {
        mouseAt(CWindowMessageId::kMouseMove, window, view, dx, dy);
        mouseAt(CWindowMessageId::kLButtonDown, window, view, dx, dy);
        mouseAt(CWindowMessageId::kLButtonUp, window, view, dx, dy);
        CMessageQueue::pump();
    }
    static void clickMiddle(CWindowRenderer* window, const CView* view)
    {
        clickAt(window, view, view->lastTotalRect().width / 2, view->lastTotalRect().height / 2);
    }
    // A view of a window's content, by its path below the window's root.
    template <class T = CView>
    static T* inWindow(CWindowRenderer* window, const std::string& path)
    {
        T* found = window ? dynamic_cast<T*>(window->contentView()->findObject(CString(path.c_str()))) : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    // Clicks the opener at path of a window and gives the window it opened;
    // null when none opened.
    CWindowRenderer* openFrom(CWindowRenderer* window, const std::string& path)
    {
        CView* opener = inWindow(window, path);
        if (!opener)
            return nullptr;
        const int32_t before = windowData()->openWindows().count();
        clickMiddle(window, opener);
        settle();
        EXPECT_EQ(windowData()->openWindows().count(), before + 1) << path << " opened no window";
        return windowData()->openWindows().count() == before + 1 ? lastWindow() : nullptr;
    }
    // A move there, then the down, up, double-click and up a double click
    // sends.
    static void doubleClickAt(CWindowRenderer* window, const CView* view, double dx, double dy)
    {
        for (const uint32_t message :
             {CWindowMessageId::kMouseMove, CWindowMessageId::kLButtonDown, CWindowMessageId::kLButtonUp,
              CWindowMessageId::kLButtonDoubleClick, CWindowMessageId::kLButtonUp})
            mouseAt(message, window, view, dx, dy);
    }

    // The list of a popup window, laid out and drawn.
    static CTextView* popupList(CWindowRenderer* popup)
    {
        if (!popup)
            return nullptr;
        EXPECT_EQ(takeMessage(popup->renderPass()), "");
        CMessageQueue::pump();
        return dynamic_cast<CTextView*>(popup->contentView()->findObject(CString(".frame.list")));
    }
    static void pickPopupRow(CWindowRenderer* popup, CTextView* list, int32_t row)
    {
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        const int32_t x = int32_t(popup->actualX() + list->lastTotalRect().x + 10);
        const int32_t y = int32_t(popup->actualY() + list->lastTotalRect().y + paragraph.y + paragraph.height / 2);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y));
        CMessageQueue::pump();
    }

    // The value label under a band.
    CView* gainLabel(int32_t band) const
    {
        std::vector<CView*> labels;
        CObject* ruler = find("ui.main-window.background.eq-panel.eq.bands.graph.ruler-values");
        for (int32_t i = 0; ruler && i < ruler->getChildCount(); ++i)
            if (auto* view = dynamic_cast<CView*>(ruler->getChild(i)); view && view->getTag() == CString("ui:readout"))
                labels.push_back(view);
        std::sort(labels.begin(), labels.end(),
                  [](const CView* a, const CView* b) { return a->lastTotalRect().x < b->lastTotalRect().x; });
        return band < int32_t(labels.size()) ? labels[size_t(band)] : nullptr;
    }
    // The edit box a list or field opened, once the layout made it.
    CTextView* editBoxOf(const CView* view) const
    {
        return view ? dynamic_cast<CTextView*>(root->findObject(
                          CString((narrowText(view->getFullName()) + ".temp-editbox.readout").c_str())))
                    : nullptr;
    }

    // The work area of the headless desktop's one monitor: the screen
    // without the task bar along its bottom.
    static constexpr int32_t kWorkAreaRight = 1920;
    static constexpr int32_t kWorkAreaBottom = 1040;
    // An on-screen keyboard lies where its field's window places it: centred
    // under the field that opened it (its "opener"), its top edge on the
    // field's bottom edge, then moved onto the monitor's work area. The
    // field is returned.
    CView* expectKeyboardUnderItsField(const CWindowRenderer* keyboard) const
    {
        EXPECT_NE(keyboard, nullptr);
        if (!keyboard)
            return nullptr;
        auto* field = dynamic_cast<CView*>(root->findObject(keyboard->contentView()->getAttrString("opener")));
        EXPECT_NE(field, nullptr) << "the keyboard names the field that opened it";
        if (!field)
            return nullptr;
        auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(field->rootAsView()->getAttrString("window")));
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        const CViewRect& o = field->lastTotalRect();
        const CViewRect& p = keyboard->contentView()->lastTotalRect();
        const double x = window->actualX() + o.x + (o.width - p.width) / 2;
        const double y = window->actualY() + o.y + o.height;
        const double width = std::round(p.width);
        const double height = std::round(p.height);
        const double placedX = std::max(0.0, std::min(kWorkAreaRight - width, double(std::lround(x))));
        const double placedY = std::max(0.0, std::min(kWorkAreaBottom - height, double(std::lround(y))));
        CScreenRect placed;
        EXPECT_TRUE(CWindowGeometry::getScreenRect(keyboard->windowHandle(), placed));
        EXPECT_EQ(placed.left, placedX) << "centred under the field at " << x;
        EXPECT_EQ(placed.top, placedY) << "under the field at " << y;
        return field;
    }

    // A key pressed and released, as the system delivers it to the window
    // with the keyboard focus.
    static void pressKey(uint32_t virtualKey)
    {
        CHeadlessDesktop::key(virtualKey, true);
        CHeadlessDesktop::key(virtualKey, false);
        CMessageQueue::pump();
    }
    // Text typed key by key: letters (capitals with Shift), digits, blanks,
    // '-' and '.'.
    static void typeText(const std::string& text)
    {
        for (const char c : text) {
            const bool capital = c >= 'A' && c <= 'Z';
            uint32_t key = uint32_t(c);
            if (c >= 'a' && c <= 'z')
                key = uint32_t(c - 'a' + 'A');
            else if (c == '-')
                key = CVirtualKey::kOemMinus;
            else if (c == '.')
                key = CVirtualKey::kOemPeriod;
            if (capital)
                CHeadlessDesktop::key(CVirtualKey::kShift, true);
            CHeadlessDesktop::key(key, true);
            CHeadlessDesktop::key(key, false);
            if (capital)
                CHeadlessDesktop::key(CVirtualKey::kShift, false);
        }
        CMessageQueue::pump();
    }

    // Every open window's picture, oldest first, as "<prefix>-<n>-<name>.png":
    // the name the window keeps its place under, else the name of the view
    // that opened it. The paths written.
    std::vector<std::string> writeOpenWindows(const std::string& prefix) const
    {
        std::vector<std::string> written;
        const CPtrArray<CString>& open = windowData()->openWindows();
        for (int32_t i = 0; i < open.count(); ++i) {
            auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(*open[i]));
            if (!window || !window->contentView())
                continue;
            std::string name = narrowText(window->contentView()->getAttrString("window-position-id"));
            if (name.empty()) {
                const std::string full = narrowText(window->contentView()->getFullName());
                const size_t popup = full.rfind(".popup-");
                const std::string opener = full.substr(0, popup == std::string::npos ? full.size() : popup);
                name = opener.substr(opener.rfind('.') + 1);
            }
            written.push_back(writePicture(window, prefix + "-" + std::to_string(i) + "-" + name + ".png"));
        }
        return written;
    }

    CAudioParam* audioParam(const char* name) const
    {
        auto* collector =
            dynamic_cast<CAudioParamCollector*>(instance->audioRoot->findObject(CString("plugin.param-collector")));
        return collector ? collector->getParam(CString(name)) : nullptr;
    }
    // A value of the instance's parameter as the audio side holds it; NaN
    // for an element it does not hold.
    double audioValue(const char* name, int32_t element, int32_t group = 0) const
    {
        CAudioParam* param = audioParam(name);
        if (!param)
            return std::nan("");
        CCriticalSectionLock hold(param->lock());
        const CAudioParamStorage& values = param->values();
        if (group >= values.groupCount() || element >= values.elementCount(group))
            return std::nan("");
        return values.values(group)[element];
    }

    // What the audio side's readers (router, mid/side coder) take for an
    // element: the stored one, else what the definition gives there.
    double audioReadValue(const char* name, int32_t element, int32_t group = 0) const
    {
        CAudioParam* param = audioParam(name);
        if (!param)
            return std::nan("");
        CCriticalSectionLock hold(param->lock());
        const double* value = param->values().readElement(group, element);
        return value ? *value : std::nan("");
    }

    // The A/B switch's state as the audio side holds it.
    double abState() const
    {
        CObject* collector = instance->audioRoot->findObject(CString("plugin.param-collector"));
        CAudioParam* param =
            dynamic_cast<CAudioParamCollector*>(collector)->getParam(CString("plugin.modMain.ab-state"));
        CCriticalSectionLock hold(param->lock());
        return param->values().values(0)[0];
    }

    void* host = nullptr;
    // The main window once openMainWindow showed it.
    CWindowRenderer* main = nullptr;

private:
    const char16_t* m_hostClass = nullptr;
};

} // namespace zyn
