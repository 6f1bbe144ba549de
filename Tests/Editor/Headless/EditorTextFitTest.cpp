// Every text of the shipped document fits. The editor is started at each
// interface scale as a host starts it (the scale stored as the user's
// setting, then read at start-up, which builds the fonts and pictures at that
// scale), on an instance with sixteen inputs and outputs whose channels use
// all eight groups, with a last check date, and with the names a user types
// (group names, channel labels, a bank and a preset) four and twelve
// characters long and as long as their edit boxes take them. Every window the
// document defines and the popup lists of the main and routing windows are
// laid out, and each text is measured from the layout the text engine
// computed: where its glyphs and pictures are drawn against where its view
// may draw and against what other views draw; and every view against its
// window. Each window's status line is tried with the hint of every view the
// window shows, and every confirmation and message a view of a window opens
// is opened as its opener opens it, with the texts the opener gives.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"

#include "Audio/CAudioInterfaceBase.h"
#include "Core/CApplication.h"
#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CSharedAttribute.h"
#include "Core/LibraryStartup.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "Other/CRunLengthBlock.h"
#include "UI/CParamBridge.h"
#include "UI/CTextLine.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSlotRect.h"
#include "UI/CViewCommand.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CFrame.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CPresetManager.h"
#include "UI/Controls/CScrollerBar.h"

#include "Tests/Editor/Headless/CDocumentTemplates.h"
#include "Tests/Support/Instance/CFixedDataProvider.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace zyn {
namespace {

const char16_t* const kTextFitHostClass = u"ZynEditorTextFitHostWindow";
constexpr const char* kTextFitMain = "ui.main-window.background.";

// Blank pixels a text keeps from what other views draw.
constexpr double kMinGap = 2.0;

// A full project's channels: sixteen inputs and outputs.
class CWideDataProvider : public test::CFixedDataProvider
{
public:
    CWideDataProvider() : CFixedDataProvider(16, 8) {}
    uint32_t getInputChannelCount() override { return 16; }
    uint32_t getOutputChannelCount() override { return 16; }
};

// The texts a user types, at one length.
struct TypedNames
{
    const char* label;
    bool isLong;
    const char* group;
    const char* channel;
    const char* bank;
    const char* preset;
};
// Four and twelve characters, then the longest each box takes: 24 for group
// names and channel labels, 15 for a bank, 28 for a preset.
const TypedNames kTypedNames[] = {{"4", false, "Bass", "Kick", "Live", "Warm"},
                                  {"12", true, "Overhead Mic", "Snare Bottom", "Studio Takes", "Vocal Bright"},
                                  {"max", true, "Drum Overheads and Rooms", "Overhead Microphone Left",
                                   "Studio Sessions", "Warm Vocal With Bright Air 2"}};

// Texts that do not fit by design, and how the document shows them: a long
// name where the place cannot hold it.
struct FitException
{
    const char* kind;
    const char* window; // wildcard on the window's label
    const char* view;   // wildcard on the view's name below its window
    const char* reason;
};
const FitException kLongNameExceptions[] = {
    {"cut", "main-window@*", "background.eq-panel.eq.bands.groups.*.selector.button*.caption",
     "a group button shows its name centred and cut clear of the button's sides: a row holds eight buttons"},
    {"cut", "main-window@*-minimal", "background.buttons-panel.buttons.group-sel.value-selector.object0.caption",
     "the compact group selector's one button shows the current group's name centred and cut clear of its sides"},
    {"cut", "main-window@*", "background.eq-panel.eq.bands.tools.group-label",
     "the group label scrolls a text longer than itself while the pointer is over it"},
    {"cut", "win-routing@*", "body.groups.grouping.object*.button.caption",
     "a channel's group choice in the routing window shows the group's name centred and cut clear of its sides"},
    {"cut", "routing-body-groups-grouping-object0-button@*", "frame.list",
     "the list of groups a routing window's choice opens is as wide as the choice and cuts a name at its end"},
};

struct Box
{
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    bool isEmpty() const { return !(right > left && bottom > top); }
};

Box boxOf(const CViewRect& rect)
{
    return Box{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

bool contains(const Box& outer, const Box& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Where a view may draw a line of its text. A view that scrolls part of its
// text out of sight brings each line into view: its lines must keep to its
// sides and be no taller than what it shows.
bool holds(const Box& drawable, const Box& drawn, bool scrolls)
{
    if (!scrolls)
        return contains(drawable, drawn);
    return drawn.left >= drawable.left && drawn.right <= drawable.right &&
           drawn.bottom - drawn.top <= drawable.bottom - drawable.top;
}

// Sharing pixels; with a margin, closer than it.
bool overlaps(const Box& a, const Box& b, double margin = 0.0)
{
    return std::min(a.right + margin, b.right) > std::max(a.left - margin, b.left) &&
           std::min(a.bottom + margin, b.bottom) > std::max(a.top - margin, b.top);
}

Box intersection(const Box& a, const Box& b)
{
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

std::string boxText(const Box& box)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g)", box.left, box.top, box.right, box.bottom);
    return text;
}

// The document's window templates, read from its sources as the definition
// compiler reads them: the windows ("ui:win-..."), the on-screen keyboards
// and the copy-and-paste popup. The popup list opens from the openers.
std::vector<std::string> fitWindowTemplates(std::string& failure)
{
    std::vector<std::string> names;
    for (const CDocumentTemplates::Template& each : CDocumentTemplates::read(failure))
        for (const char* prefix : {"ui:win-", "ui:virtual-keyboard", "ui:label-copy-paste"})
            if (each.name.rfind(prefix, 0) == 0)
                names.push_back(each.name);
    return names;
}

// One fault: its kind ("cut", "over", "touches", "leaves"), the view's name
// below its window and what was measured.
struct Fault
{
    std::string kind;
    std::string view;
    std::string detail;
};

// Which pixels of a layer draw something other than the frame's centre
// fill: blended pixels, opaque ones of another ramp position (or, in a
// layer without ramp positions, any opaque one); row by row.
std::vector<std::vector<bool>> layerInk(const CImageLayer& layer, int32_t fillRampPos)
{
    const int32_t width = layer.storedWidth();
    const int32_t height = layer.storedHeight();
    std::vector<std::vector<bool>> ink(size_t(std::max(height, 0)), std::vector<bool>(size_t(std::max(width, 0))));
    const uint8_t* block = layer.block();
    if (!block || layer.blockSize() < 2)
        return ink;
    const int32_t bpp = layer.bytesPerPixel();
    const int32_t rows = std::min<int32_t>(height, int32_t(CRunLengthBlock::rowCount(block)));
    for (int32_t row = 0; row < rows; ++row) {
        const uint32_t offset = CRunLengthBlock::rowOffset(block, row);
        if (offset == 0)
            continue;
        const uint8_t* run = block + offset;
        for (int32_t x = 0; x < width;) {
            int32_t kind = 0, length = 0;
            run += CRunLengthBlock::decodeHeader(run, kind, length);
            for (int32_t i = 0; i < length && x < width; ++i, ++x) {
                if (kind == CRunLengthBlock::kBlended)
                    ink[size_t(row)][size_t(x)] = true;
                else if (kind == CRunLengthBlock::kOpaque)
                    ink[size_t(row)][size_t(x)] = bpp != 2 || run[0] != fillRampPos;
                run += CRunLengthBlock::dataStride(kind, bpp);
            }
        }
    }
    return ink;
}

// The sides of a bordered frame as its edge images draw them, from the
// graphics the editor loaded at its scale: each strip reaches in from its
// side, across the middle of the edge image, to the first pixel that shows
// the centre fill or nothing.
// Left, right, top, bottom; none when the frame has no edge images.
std::vector<Box> frameEdges(CFrame& frame, const Box& box)
{
    const CImageSet* set = frame.imageSet();
    if (!set || !frame.hasBorders())
        return {};
    const CString& rangeName = frame.drawImageRange().isEmpty() ? frame.imageRangeName() : frame.drawImageRange();
    const CImageSetRange* range = set->findRange(rangeName);
    const int32_t first = range ? int32_t(range->first) : 0;
    auto layerOf = [&](int32_t column, int32_t row) -> const CImageLayer* {
        const CImage* image = set->image(first + CFrame::pieceImage(column, row));
        return image && image->layerCount() > 0 ? image->layer(0) : nullptr;
    };
    const CImageLayer* fill = layerOf(2, 2);
    const int32_t fillRampPos = fill ? fill->fillRampPos() : CImageLayer::kDefaultFillRampPos;
    // How deep the edge image at (column, row) draws in from its side,
    // scanning its stored pixels from the outside along the middle line.
    auto depth = [&](int32_t column, int32_t row, bool horizontal, bool fromEnd) {
        const CImageLayer* layer = layerOf(column, row);
        if (!layer || layer->storedWidth() <= 0 || layer->storedHeight() <= 0)
            return 0.0;
        const std::vector<std::vector<bool>> ink = layerInk(*layer, fillRampPos);
        const int32_t along = horizontal ? layer->storedWidth() : layer->storedHeight();
        int32_t drawn = 0;
        while (drawn < along) {
            const int32_t at = fromEnd ? along - 1 - drawn : drawn;
            const bool isInk = horizontal ? ink[size_t(layer->storedHeight() / 2)][size_t(at)]
                                          : ink[size_t(at)][size_t(layer->storedWidth() / 2)];
            if (!isInk)
                break;
            ++drawn;
        }
        const int32_t offset = horizontal ? layer->offsetX() : layer->offsetY();
        const int32_t nominal = horizontal ? layer->width() : layer->height();
        return double(fromEnd ? nominal - offset - along + drawn : offset + drawn);
    };
    const double left = depth(0, 1, true, false), right = depth(2, 1, true, true);
    const double top = depth(1, 0, false, false), bottom = depth(1, 2, false, true);
    return {Box{box.left, box.top, box.left + left, box.bottom}, Box{box.right - right, box.top, box.right, box.bottom},
            Box{box.left, box.top, box.right, box.top + top},
            Box{box.left, box.bottom - bottom, box.right, box.bottom}};
}

// What one view of a window draws: a text view its glyphs, pictures and
// sub-list arrows, line by line, each as far as the view may draw; frames,
// buttons, pictures and scroller bars their rectangle. Containers draw
// nothing, and the control surfaces draw their plot inside margins their
// rectangle does not tell.
struct Painted
{
    CView* view = nullptr;
    CTextView* text = nullptr;
    Box drawable;
    std::vector<Box> boxes;
    // A bordered button's sides, which the texts it holds keep clear of.
    std::vector<Box> edges;
    size_t order = 0;
};

// An object and every object below it, each before its children.
std::vector<CObject*> objectsFrom(CObject* top)
{
    std::vector<CObject*> objects;
    std::vector<CObject*> pending{top};
    while (!pending.empty()) {
        CObject* object = pending.back();
        pending.pop_back();
        objects.push_back(object);
        for (int32_t i = object->getChildCount() - 1; i >= 0; --i)
            pending.push_back(object->getChild(i));
    }
    return objects;
}

// A view inside a container the layout gave no room (a scroller while
// there is nothing to scroll) shows nothing.
bool isCollapsed(const CView* view)
{
    for (const CObject* at = view->getParent(); at; at = at->getParent())
        if (const auto* parent = dynamic_cast<const CView*>(at))
            if (parent->area() &&
                (parent->area()->value(CViewArea::kWidth) <= 0.0 || parent->area()->value(CViewArea::kHeight) <= 0.0))
                return true;
    return false;
}

bool isWithin(const CObject* inner, const CObject* outer)
{
    for (const CObject* at = inner; at; at = at->getParent())
        if (at == outer)
            return true;
    return false;
}

// The faults of one laid-out window:
// - "cut": a text drawn beyond where its view may draw (its text clip);
// - "over": a text sharing pixels with what another view draws (not one it
//   lies in or holds, and not a backdrop drawn before it under the whole
//   view), or a sub-list arrow on its item's text;
// - "touches": a text closer than kMinGap to what another view draws;
// - "over" and "touches" likewise for a caption and the left and right
//   sides of the button that holds it, as deep as the button's frame images
//   draw them (from its top and bottom one blank pixel is enough);
// - "leaves": a view the layout placed beyond its window.
std::vector<Fault> textFitFaults(CWindowRenderer* window)
{
    CView* content = window->contentView();
    const std::string prefix = narrowText(content->getFullName()) + ".";
    auto nameOf = [&](const CObject* object) {
        const std::string name = narrowText(object->getFullName());
        return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
    };
    const Box windowBox = boxOf(content->lastTotalRect());
    std::vector<Fault> faults;
    std::vector<Painted> painted;
    const std::vector<CObject*> objects = objectsFrom(content);
    for (size_t order = 0; order < objects.size(); ++order) {
        auto* view = dynamic_cast<CView*>(objects[order]);
        if (!view || !view->isShown() || view->effectiveOpacity() <= 0.0 || view->effectiveDrawOpacity() <= 0.0 ||
            !view->area() || isCollapsed(view))
            continue;
        // The box the layout placed (a text view's drawing spreads a pixel
        // below it, into what its parent clips).
        const CViewArea& area = *view->area();
        const Box box{area.value(CViewArea::kX), area.value(CViewArea::kY),
                      area.value(CViewArea::kX) + area.value(CViewArea::kWidth),
                      area.value(CViewArea::kY) + area.value(CViewArea::kHeight)};
        if (box.isEmpty())
            continue;
        if (!contains(windowBox, box))
            faults.push_back({"leaves", nameOf(view), boxText(box) + " in the window " + boxText(windowBox)});
        Painted paint;
        paint.view = view;
        paint.order = order;
        if (auto* text = dynamic_cast<CTextView*>(view)) {
            CTextWrapper* wrapper = text->wrapper();
            if (!wrapper)
                continue;
            paint.text = text;
            const CViewColorSlotRect* slot = text->colorSlot(text->textSlot());
            paint.drawable = slot ? boxOf(slot->rect()) : Box{};
            wrapper->updateLayout();
            const bool scrolls = text->isScrollable() && text->getAttrDouble("ratio-y") < 1.0;
            for (int32_t i = 0; i < wrapper->lineCount(); ++i) {
                const CTextLine& line = *wrapper->lineAt(i);
                if (line.paragraphIndex == text->editedParagraph())
                    continue;
                const Box ink = boxOf(text->lineInkRect(line));
                const Box arrow = boxOf(text->subListArrowRect(line));
                for (const Box& drawn : {ink, arrow}) {
                    if (drawn.isEmpty())
                        continue;
                    if (!holds(paint.drawable, drawn, scrolls))
                        faults.push_back({"cut", nameOf(view),
                                          "the text " + boxText(drawn) + " is drawn in " + boxText(paint.drawable)});
                    paint.boxes.push_back(intersection(drawn, paint.drawable));
                }
                if (!arrow.isEmpty() && overlaps(ink, arrow, kMinGap - 1.0))
                    faults.push_back({"over", nameOf(view),
                                      "the sub-list arrow " + boxText(arrow) + " on the item's text " + boxText(ink)});
            }
        } else if (dynamic_cast<CFrame*>(view) || dynamic_cast<CPicture*>(view) || dynamic_cast<CScrollerBar*>(view)) {
            if (view->checkDrawable(0)) {
                paint.boxes.push_back(boxOf(view->lastClipRect()));
                if (auto* button = dynamic_cast<CButton*>(view))
                    paint.edges = frameEdges(*button, boxOf(view->lastTotalRect()));
            }
        }
        if (!paint.boxes.empty())
            painted.push_back(paint);
    }
    for (const Painted& text : painted) {
        if (!text.text)
            continue;
        const Box viewClip = boxOf(text.view->lastClipRect());
        for (const Box& ink : text.boxes) {
            if (ink.isEmpty())
                continue;
            for (const Painted& other : painted) {
                // A caption keeps the same blank gap from its own button's
                // left and right sides as from any other view's drawing, and
                // at least one blank pixel from its top and bottom (at 1.25
                // a descender keeps just one from the bottom side).
                if (text.view != other.view && isWithin(text.view, other.view))
                    for (size_t side = 0; side < other.edges.size(); ++side) {
                        const Box& edge = other.edges[side];
                        const double gap = side < 2 ? kMinGap : kMinGap - 1.0;
                        if (!edge.isEmpty() && overlaps(ink, edge, gap))
                            faults.push_back({overlaps(ink, edge) ? "over" : "touches", nameOf(text.view),
                                              "the text " + boxText(ink) + " and the side of " + nameOf(other.view) +
                                                  " " + boxText(edge)});
                    }
                if (isWithin(text.view, other.view) || isWithin(other.view, text.view))
                    continue;
                for (const Box& box : other.boxes) {
                    if (box.isEmpty() || (!other.text && other.order < text.order && contains(box, viewClip)))
                        continue;
                    if (overlaps(ink, box))
                        faults.push_back(
                            {"over", nameOf(text.view),
                             "the text " + boxText(ink) + " and " + nameOf(other.view) + " " + boxText(box)});
                    else if (overlaps(ink, box, kMinGap))
                        faults.push_back(
                            {"touches", nameOf(text.view),
                             "the text " + boxText(ink) + " and " + nameOf(other.view) + " " + boxText(box)});
                }
            }
        }
    }
    return faults;
}

class EditorTextFitTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openHostWindow(kTextFitHostClass, 0, 0)); }
    void TearDown() override
    {
        closeHostWindow();
        storeSetting("last-check-date", "");
        restartAt("1.0");
    }

    // A text item of the product's settings, as the editor stores it.
    static void storeSetting(const char* item, const char* text)
    {
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(takeMessage(buffer.writeString(CString(text))), "");
        CMemoryBlock value;
        buffer.getData(value, true);
        ASSERT_EQ(takeMessage(
                      CLocalData::instance().write(CString(item), value, nullptr, CApplicationData::kTypeString)),
                  "");
    }

    // As a host starts the module after the user picked a scale: the
    // setting is stored, then start-up reads it and builds the shared tree
    // (fonts and pictures) at that scale.
    static void restartAt(const char* setting)
    {
        ASSERT_NO_FATAL_FAILURE(storeSetting("ui-scale", setting));
        double scale = 0.0;
        readUiScale(scale);
        ASSERT_NO_FATAL_FAILURE(CHeadlessEditorTest::restartAt(scale));
    }

    // The editor on an instance with sixteen inputs and outputs, its main
    // window shown at its size and drawn.
    void openWideEditor()
    {
        close();
        trace = std::make_unique<CTraceCapture>();
        instance = std::make_unique<CEditorAudioSide>();
        ASSERT_EQ(takeMessage(instance->open()), "");
        auto* base =
            dynamic_cast<CAudioInterfaceBase*>(instance->audioRoot->findObject(CString("plugin.interface-base")));
        ASSERT_NE(base, nullptr);
        base->setDataProvider(&m_wide);
        ASSERT_EQ(takeMessage(instance->openAudioPath(48000.0)), "");
        holdInterfaceClock();
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        ASSERT_EQ(takeMessage(root->setAttrPtr("BaseConnectorRootPtr", &instance->audioRoot)), "");
        ASSERT_EQ(takeMessage(root->setAttrPtr("ParentWindow", host)), "");
        ASSERT_EQ(takeMessage(root->loadDefinition("UserInterface.xml", true)), "");
        main = dynamic_cast<CWindowRenderer*>(root->findObject(CString("ui.main-window.window-renderer")));
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(takeMessage(main->renderPass()), "");
        CMessageQueue::pump();
        // The host gives its window the editor's size.
        const CViewRect& size = main->contentView()->lastTotalRect();
        ASSERT_TRUE(CWindowGeometry::setBounds(host, 0, 0, int32_t(size.width), int32_t(size.height),
                                               CWindowGeometry::kNoMove | CWindowGeometry::kNoZOrder |
                                                   CWindowGeometry::kNoActivate));
        settle();
    }

    // Every element of a text parameter named, as its name window does.
    void nameAll(const char* bridgePath, int32_t count, const char* name)
    {
        auto* bridge = find<CParamBridge>(bridgePath);
        ASSERT_NE(bridge, nullptr);
        ASSERT_TRUE(bridge->beginUndo(0, false, -1, nullptr));
        for (int32_t element = 0; element < count; ++element)
            bridge->setValueText(0, element, 0, CString(name));
        bridge->submitUndo();
        settle();
    }

    // The channels in pairs through all eight groups, so that both group
    // rows show eight buttons.
    void useEveryGroup()
    {
        auto* bridge = find<CParamBridge>("ui.grouping-bridge");
        ASSERT_NE(bridge, nullptr);
        ASSERT_TRUE(bridge->beginUndo(0, false, -1, nullptr));
        for (int32_t channel = 0; channel < 16; ++channel) {
            CParamValue group;
            group.v[0] = channel / 2;
            bridge->setPlainValue(0, channel, group);
        }
        bridge->submitUndo();
        settle();
    }

    // The preset manager, opened with the main window's presets button.
    CPresetManager* openPresetManager()
    {
        CView* button = find(std::string(kTextFitMain) + "buttons-panel.buttons.presets");
        if (!button)
            return nullptr;
        clickAt(main, button, 10, 10);
        settle();
        m_manager = windowData()->openWindows().count() == 2 ? lastWindow() : nullptr;
        return m_manager ? dynamic_cast<CPresetManager*>(m_manager->contentView()) : nullptr;
    }
    void closePresetManager()
    {
        ASSERT_NE(m_manager, nullptr);
        ASSERT_EQ(takeMessage(windowData()->closeWindowTree(m_manager)), "");
        settle();
        m_manager = nullptr;
    }
    // A bank of the user's and a preset in it, made with the manager's
    // buttons under the names given.
    void addBankAndPreset(const TypedNames& names)
    {
        CPresetManager* manager = openPresetManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(takeMessage(manager->setAttrVerbatim("defbankname", CString(names.bank), true)), "");
        ASSERT_EQ(takeMessage(manager->setAttrVerbatim("defpresetname", CString(names.preset), true)), "");
        ASSERT_EQ(takeMessage(manager->runEvent(CString("bank-add"))), "");
        settle();
        ASSERT_EQ(takeMessage(manager->runEvent(CString("preset-add"))), "");
        settle();
        ASSERT_NO_FATAL_FAILURE(closePresetManager());
    }
    // The last item of a manager's list selected, as a click selects it.
    void selectLast(CTextView* list)
    {
        list->wrapper()->updateLayout();
        list->wrapper()->setSelectedParagraph(list->wrapper()->paragraphCount() - 1);
        ASSERT_EQ(takeMessage(list->sendEvent("selected-paragraph-changed")), "");
        settle();
    }
    // The bank added goes again: the user's banks are shared by every test.
    void removeBank()
    {
        CPresetManager* manager = openPresetManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->bankList(), nullptr);
        ASSERT_NO_FATAL_FAILURE(selectLast(manager->bankList()));
        ASSERT_EQ(takeMessage(manager->runEvent(CString("bank-delete"))), "");
        settle();
        ASSERT_NO_FATAL_FAILURE(closePresetManager());
    }

    // The faults of the window opened last, its picture written.
    void checkLastWindow(const std::string& label)
    {
        CWindowRenderer* window = lastWindow();
        ASSERT_NE(window, nullptr) << label;
        ASSERT_NE(window, main) << label << ": no window opened";
        settle();
        checkWindow(window, label);
    }
    void checkWindow(CWindowRenderer* window, const std::string& label)
    {
        for (Fault& fault : textFitFaults(window)) {
            fault.view = label + ": " + fault.view;
            m_faults.push_back(fault);
        }
        writePicture(window, "text-fit-" + label + ".png");
        ASSERT_NO_FATAL_FAILURE(checkHints(window, label));
        ASSERT_NO_FATAL_FAILURE(checkPopupsOpenedIn(window, label));
    }

    // Every hint the window's status line shows: the own hint of each view
    // the window shows, as the pointer over that view sets it. A window
    // without a status line keeps its hints in its title, which no view
    // draws. The window is written showing its widest hint.
    void checkHints(CWindowRenderer* window, const std::string& label)
    {
        CView* content = window->contentView();
        const std::string statusPath = narrowText(content->getAttrString("window-status-path"));
        if (statusPath.empty())
            return;
        auto* status = dynamic_cast<CTextView*>(content->findObject(CString(("." + statusPath).c_str())));
        ASSERT_NE(status, nullptr) << label << ": " << statusPath;
        std::set<std::string> tried;
        CView* widest = nullptr;
        double widestInk = 0.0;
        for (CObject* object : objectsFrom(content)) {
            auto* view = dynamic_cast<CView*>(object);
            const std::string hint = view ? narrowText(view->getAttrString("hint")) : std::string();
            if (hint.empty() || !view->isShown() || !tried.insert(hint).second)
                continue;
            ASSERT_EQ(takeMessage(windowData()->setHintView(view, window)), "") << hint;
            settle(1);
            for (Fault& fault : textFitFaults(window))
                if (fault.view == statusPath) {
                    fault.view = label + ": " + fault.view;
                    fault.detail += " showing the hint of " + narrowText(view->getFullName());
                    m_faults.push_back(fault);
                }
            status->wrapper()->updateLayout();
            for (int32_t i = 0; i < status->wrapper()->lineCount(); ++i) {
                const CViewRect ink = status->lineInkRect(*status->wrapper()->lineAt(i));
                if (ink.width > widestInk) {
                    widestInk = ink.width;
                    widest = view;
                }
            }
        }
        if (widest) {
            ASSERT_EQ(takeMessage(windowData()->setHintView(widest, window)), "");
            settle();
            writePicture(window, "text-fit-" + label + "-widest-hint.png");
        }
        ASSERT_EQ(takeMessage(windowData()->setHintView(nullptr, window)), "");
        settle(1);
    }

    // Every confirmation and message a view of the window opens, opened as
    // its view command opens it: the commands bound to its event, run on its
    // view as a click or the view's error does, so that the popup takes the
    // texts the opener gives (title, message, the confirm and close
    // captions).
    void checkPopupsOpenedIn(CWindowRenderer* window, const std::string& label)
    {
        std::vector<CViewCommand*> openers;
        for (CObject* object : objectsFrom(window->contentView())) {
            auto* command = dynamic_cast<CViewCommand*>(object);
            if (!command || !command->parentView() || !command->getAttrString("run-event").equals("popup-toggle"))
                continue;
            const CString& paramsPath = command->getAttrString("run-event-params");
            CObject* params = paramsPath.isEmpty() ? nullptr : command->findObject(paramsPath);
            const CString tag = params ? params->getAttrString("popup-tag") : CString();
            if (tag.equals("ui:win-confirmation") || tag.equals("ui:win-message")) {
                openers.push_back(command);
                ++m_popupsOpened[narrowText(tag)];
            }
        }
        const std::string prefix = narrowText(window->contentView()->getFullName()) + ".";
        for (CViewCommand* command : openers) {
            CView* opener = command->parentView();
            std::string name = narrowText(opener->getFullName());
            name = opener == window->contentView() ? "root"
                   : name.rfind(prefix, 0) == 0    ? name.substr(prefix.size())
                                                   : name;
            const std::string popup =
                narrowText(command->findObject(command->getAttrString("run-event-params"))->getFullName());
            name += "-" + popup.substr(popup.rfind('.') + 1);
            std::replace(name.begin(), name.end(), '.', '-');
            const int32_t before = windowData()->openWindows().count();
            ASSERT_EQ(takeMessage(opener->runCommand(command->registeredEvent(), nullptr)), "") << name;
            settle();
            ASSERT_EQ(windowData()->openWindows().count(), before + 1) << label << ": " << name << " opened nothing";
            ASSERT_NO_FATAL_FAILURE(checkLastWindow(label + "-" + name));
            ASSERT_EQ(takeMessage(windowData()->closeWindowTree(lastWindow())), "");
            settle();
        }
    }
    // Every window but the main one closed.
    void closeWindows()
    {
        while (windowData()->openWindows().count() > 1) {
            auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(*windowData()->openWindows()[1]));
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(takeMessage(windowData()->closeWindowTree(window)), "");
            settle();
        }
    }
    void clickIn(CWindowRenderer* window, const std::string& path)
    {
        auto* view = dynamic_cast<CView*>(window->contentView()->findObject(CString(path.c_str())));
        ASSERT_NE(view, nullptr) << path;
        clickMiddle(window, view);
        settle();
    }

    // The main window in the minimal interface, where the compact group
    // selector's button names the current group; the full interface again
    // after it, as the setting lives on in the program's store.
    void checkMinimalMainWindow(const std::string& at)
    {
        auto* setting = find<CSharedAttribute>("ui.local-data.ui-min-infrastructure");
        ASSERT_NE(setting, nullptr);
        ASSERT_EQ(takeMessage(setting->storeValue(CString("true"))), "");
        settle();
        checkWindow(main, "main-window" + at + "-minimal");
        ASSERT_EQ(takeMessage(setting->storeValue(CString("false"))), "");
        settle();
    }

    // Every window of the document at one scale, with names of one length.
    void checkEveryWindow(const std::vector<std::string>& templates, const std::string& at)
    {
        checkWindow(main, "main-window" + at);
        ASSERT_NO_FATAL_FAILURE(checkMinimalMainWindow(at));
        CView* opener = find(std::string(kTextFitMain) + "buttons-panel.buttons.reset");
        ASSERT_NE(opener, nullptr);
        for (const std::string& tag : templates) {
            CAttrMap request;
            request.setText("popup-tag", tag.c_str());
            request.setText("title-message", "A message of the editor.");
            ASSERT_EQ(takeMessage(opener->runEvent("popup-toggle", request)), "") << tag;
            settle();
            // The manager shows the user's bank with its preset.
            auto* manager = dynamic_cast<CPresetManager*>(lastWindow()->contentView());
            if (manager && manager->bankList()) {
                ASSERT_NO_FATAL_FAILURE(selectLast(manager->bankList()));
            }
            ASSERT_NO_FATAL_FAILURE(checkLastWindow(tag.substr(3) + at));
            ASSERT_NO_FATAL_FAILURE(closeWindows());
        }
        // The popup lists of the main window; a bank of the preset list
        // opens its presets.
        for (const char* path :
             {"buttons-panel.buttons.presets-quick", "buttons-panel.buttons.routing-quick",
              "buttons-panel.buttons.history.button-select", "eq-panel.eq.bands.tools.copy-group.button"}) {
            std::string label = path;
            std::replace(label.begin(), label.end(), '.', '-');
            ASSERT_NO_FATAL_FAILURE(clickIn(main, std::string(".background.") + path));
            ASSERT_NO_FATAL_FAILURE(checkLastWindow(label + at));
            if (label == "buttons-panel-buttons-presets-quick") {
                CWindowRenderer* popup = lastWindow();
                CTextView* list = popupList(popup);
                ASSERT_NE(list, nullptr);
                pickPopupRow(popup, list, list->wrapper()->paragraphCount() - 1);
                settle();
                ASSERT_NO_FATAL_FAILURE(checkLastWindow(label + "-bank" + at));
            }
            ASSERT_NO_FATAL_FAILURE(closeWindows());
        }
        // The routing window's lists of channels, groups and pairs, each as
        // wide as the button that opens it.
        ASSERT_NO_FATAL_FAILURE(clickIn(main, ".background.buttons-panel.buttons.routing"));
        CWindowRenderer* routing = lastWindow();
        for (const char* path :
             {".body.inputs.in-routing.object0.button", ".body.groups.grouping.object0.button",
              ".body.ms-pairs.ms-pairs.object0.button", ".body.outputs.out-routing.object0.button"}) {
            std::string label = std::string("routing") + path;
            std::replace(label.begin(), label.end(), '.', '-');
            ASSERT_NO_FATAL_FAILURE(clickIn(routing, path));
            ASSERT_NE(lastWindow(), routing) << label;
            ASSERT_NO_FATAL_FAILURE(checkLastWindow(label + at));
            ASSERT_EQ(takeMessage(windowData()->closeWindowTree(lastWindow())), "");
            settle();
        }
        ASSERT_NO_FATAL_FAILURE(closeWindows());
    }

    CWideDataProvider m_wide;
    CWindowRenderer* m_manager = nullptr;
    std::vector<Fault> m_faults;
    // The confirmations and messages opened, by their template.
    std::map<std::string, int32_t> m_popupsOpened;
};

TEST_F(EditorTextFitTest, EveryTextFitsInEveryWindowAtEveryScale)
{
    std::string failure;
    const std::vector<std::string> templates = fitWindowTemplates(failure);
    ASSERT_EQ(failure, "");
    ASSERT_FALSE(templates.empty());
    std::vector<std::string> unexpected;
    std::map<const FitException*, int32_t> excepted;
    for (const char* scale : {"0.8", "1.0", "1.25"}) {
        ASSERT_NO_FATAL_FAILURE(restartAt(scale));
        for (const TypedNames& names : kTypedNames) {
            const std::string at = std::string("@") + scale + "-" + names.label;
            ASSERT_NO_FATAL_FAILURE(storeSetting("last-check-date", "Sep 30, 2025"));
            ASSERT_NO_FATAL_FAILURE(openWideEditor());
            ASSERT_NO_FATAL_FAILURE(useEveryGroup());
            ASSERT_NO_FATAL_FAILURE(nameAll("ui.group-names-bridge", 8, names.group));
            ASSERT_NO_FATAL_FAILURE(nameAll("ui.in-channel-names-bridge", 16, names.channel));
            ASSERT_NO_FATAL_FAILURE(addBankAndPreset(names));
            m_faults.clear();
            m_popupsOpened.clear();
            ASSERT_NO_FATAL_FAILURE(checkEveryWindow(templates, at));
            EXPECT_GT(m_popupsOpened["ui:win-confirmation"], 0) << at;
            EXPECT_GT(m_popupsOpened["ui:win-message"], 0) << at;
            for (const Fault& fault : m_faults) {
                const FitException* match = nullptr;
                const size_t split = fault.view.find(": ");
                const CString window(fault.view.substr(0, split).c_str());
                const CString view(fault.view.substr(split + 2).c_str());
                for (const FitException& exception : kLongNameExceptions)
                    if (names.isLong && fault.kind == exception.kind &&
                        window.matchWildcard(CString(exception.window)) && view.matchWildcard(CString(exception.view)))
                        match = &exception;
                if (match)
                    ++excepted[match];
                else
                    unexpected.push_back(fault.kind + " " + fault.view + ": " + fault.detail);
            }
            ASSERT_NO_FATAL_FAILURE(removeBank());
            close();
            CMessageQueue::pump();
        }
    }
    for (const std::string& fault : unexpected)
        ADD_FAILURE() << fault;
    // Each exception stands for something the document shows.
    for (const FitException& exception : kLongNameExceptions) {
        EXPECT_GT(excepted[&exception], 0) << exception.view;
        std::printf("long names, %s %s: %s\n", exception.window, exception.view, exception.reason);
    }
}

} // namespace
} // namespace zyn
