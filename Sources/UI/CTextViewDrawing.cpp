// Drawing, content size, scrolling and the highlight rectangles of the text
// view.
#include "UI/CTextView.h"

#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "Other/CColor.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CPalette.h"
#include "UI/CDynList.h"
#include "UI/CDynamicPalette.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIClock.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// A rectangle counts as shown from this size on.
constexpr double kShownSize = 1e-5;

// Both sides must reach the minimum, so a rectangle 0 wide and 16 high does not count as shown.
bool isShownRect(const CViewRect& rect)
{
    return rect.width >= kShownSize && rect.height >= kShownSize;
}

// The colour of a picture layer named by its slot: the name, with the
// layer's kind in brackets for kinds other than 0. The set takes its
// palettes lazily, at its first lookup: a line that begins with a picture
// (a caption that is only a picture) comes here before any.
const CColor* slotNameColor(CViewColorSet& colors, const CString& slotName, const CImageLayer& layer)
{
    colors.updateColors();
    CString name = slotName;
    // A layer of kind 2 in a slot named "icon" is looked up as "icon[2]"; kind 0 is looked up as
    // plain "icon".
    if (layer.colorIndex() != 0) {
        name.append("[");
        name.append(CString::fromInt(layer.colorIndex()));
        name.append("]");
    }
    // A fixed palette takes precedence and the dynamic one is asked only without it. With neither,
    // the caller gets null as the layer's colour.
    if (colors.palette())
        return colors.palette()->findColor(name, 0.0);
    if (colors.dynamicPalette())
        return colors.dynamicPalette()->findColor(name, 0.0);
    return nullptr;
}

} // namespace

// --- highlight rectangles -----------------------------------------------------

void CTextView::updateHighlightRects()
{
    if (!m_wrapper)
        return;
    // The layout is brought up to date first, because the paragraph count and all the rectangles
    // below are read from it.
    m_wrapper->updateLayout();
    // The text may have lost paragraphs since the pointer last moved: with 3 paragraphs left, a
    // hover index of 3 or more is dropped to -1, which means none.
    if (m_wrapper->hoverParagraph() >= m_wrapper->paragraphCount())
        m_wrapper->setHoverParagraph(-1);
    const double areaWidth = area() ? area()->totalRect().width : 0.0;
    const int32_t hover = m_wrapper->hoverParagraph();
    const int32_t selected = m_wrapper->selectedParagraph();
    // A paragraph that is both hovered and selected gets only the selected highlight; the hover
    // slot is then given an empty rectangle.
    setColorSlotRect(m_hoverSlot, hover != selected ? m_wrapper->highlightRect(hover, areaWidth) : CViewRect{});
    setColorSlotRect(m_selectedSlot, m_wrapper->highlightRect(selected, areaWidth));
    bool shown = false;
    for (int32_t i = 0; i < 3; ++i) {
        const CViewRect& rect = m_wrapper->selectionRects()[i];
        setColorSlotRect(m_selectionSlots[i], rect);
        shown = shown || isShownRect(rect);
    }
    const CViewRect caret = m_wrapper->isCaretVisible() ? m_wrapper->caretRect() : CViewRect{};
    setColorSlotRect(m_caretSlot, caret);
    // The flag is only raised here, never lowered, even when the selection and caret are gone
    // again. draw() leaves out its inverting pass until the flag has been set once.
    if (shown || isShownRect(caret))
        m_hasSelectionPaint = true;
}

CError* CTextView::clampSelectedParagraph(bool notify)
{
    if (!m_wrapper)
        return nullptr;
    m_wrapper->updateLayout();
    const int32_t count = m_wrapper->paragraphCount();
    const int32_t selected = m_wrapper->selectedParagraph();
    // With 3 paragraphs, a selection of 5 becomes 2 and a selection of -1 becomes 0, so a text
    // that has paragraphs ends up with one selected. Only an empty text gives -1, and std::clamp
    // must not be reached then, as its upper bound would lie below its lower one.
    const int32_t clamped = count == 0 ? -1 : std::clamp(selected, 0, count - 1);
    if (clamped == selected && !m_wrapper->getParagraph(clamped).isDisabled)
        return nullptr;
    if (notify)
        if (CError* error = sendEvent("selected-paragraph-changed"))
            return CError::add(error, ZYN_HERE, getFullName());
    m_wrapper->setSelectedParagraph(clamped);
    return nullptr;
}

// --- content size and scrolling --------------------------------------------------

CError* CTextView::updateCompactSize()
{
    return updateContentSize();
}

// Measures the text in pixels and publishes the result as compact sizes, which are kept without
// the UI scale: 200 pixels at scale 2 are stored as 100. The scroll state is then brought in line
// with the new size. Without a text engine there is nothing to measure and the call succeeds.
CError* CTextView::updateContentSize()
{
    if (!m_wrapper)
        return nullptr;
    double width = 0.0, height = 0.0;
    m_wrapper->getContentSize(width, height);
    const double scale = uiScale();
    // Only unwrapped text has a width of its own to offer. Wrapped text leaves "compact-width"
    // untouched and publishes its height alone.
    if (!m_isTextWrapped) {
        if (!m_wrapper->isReadOnly())
            width += 2.0; // room for the caret
        width += subListArrowRoom();
        if (CError* error = setAttrReal("compact-width", width / scale, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (CError* error = setAttrReal("compact-height", height / scale, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // A view whose height follows its text has a height of its own, which
    // the compact height no longer moves: it is re-placed to follow.
    if (m_maxTextHeight > 1.0 && std::fabs(height - m_lastContentHeight) > 2.220446049250313e-16)
        requestAreaUpdate();
    if (CError* error = updateScrollState())
        return CError::add(error, ZYN_HERE, getFullName());
    m_wrapper->refreshCaret();
    // Until the deadline passes, each change of content size centres the selected paragraph anew,
    // since a new size moves the place it was centred at.
    if (CUIClock::now() < m_centerDeadline)
        if (CError* error = centerSelectedParagraph())
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

double CTextView::subListArrowRoom()
{
    // The arrow is drawn at the view's right edge: a view as wide as its text
    // would have it over the text's end.
    constexpr double kArrowGap = 4.0;
    // Without an arrow image no arrow can be drawn, so the list is not even asked and no room is
    // kept.
    CDynList* list = m_arrowImage ? m_dynList.get() : nullptr;
    if (!list)
        return 0.0;
    // One paragraph with a sub-list is enough, as the room is the same for the whole text. Only
    // the gap follows the UI scale, the image counts with its stored width: an image 10 wide at
    // scale 1.5 takes 10 + 6 = 16.
    for (int32_t i = 0; i < m_wrapper->paragraphCount(); ++i)
        if (list->getSubListId(m_listId, i) != -1)
            return m_arrowImage->storedWidth() + roundHalfAway(kArrowGap * uiScale());
    return 0.0;
}

CError* CTextView::updateScrollState()
{
    CViewArea* a = area();
    // A view with less than one pixel of visible height keeps its former offsets and ratios,
    // instead of having them worked out from an area that shows nothing.
    if (!isScrollable() || !a || a->clipRect().height < 1.0 || !m_wrapper)
        return nullptr;
    double width = 0.0, height = 0.0;
    m_wrapper->getContentSize(width, height);
    // The inner borders scroll along with the text, so they count as part of the content when it
    // is compared with the visible area.
    const double paddedWidth =
        roundHalfAway(double(a->value(CViewArea::kInnerLeft)) + width + double(a->value(CViewArea::kInnerRight)));
    const double paddedHeight =
        roundHalfAway(double(a->value(CViewArea::kInnerTop)) + height + double(a->value(CViewArea::kInnerBottom)));
    const double offsetX = getAttrDouble("offset-x");
    const double offsetY = getAttrDouble("offset-y");
    // Gives the visible share of the content, from 0 to 1: 100 visible out of 400 is 0.25. A share
    // above 0.99 becomes 1, so that an overflow of a pixel or so, such as 397 out of 400, does not
    // make the view scroll. Content of at most one pixel counts as fully visible, which also
    // avoids dividing by zero.
    auto ratioOf = [](double visible, double padded) {
        double ratio = padded > 1.0 ? visible / padded : 1.0;
        ratio = std::clamp(ratio, 0.0, 1.0);
        return ratio > 0.99 ? 1.0 : ratio;
    };
    const double ratioX = ratioOf(a->clipRect().width, paddedWidth);
    const double ratioY = ratioOf(a->clipRect().height, paddedHeight);
    // Offsets are shares of the content too, and the last useful one is 1 minus the ratio. At a
    // ratio of 0.25 an offset of 0.9 is pulled back to 0.75; once everything fits, the ratio is 1
    // and the offset returns to 0.
    if (offsetX > 1.0 - ratioX)
        if (CError* error = setAttrReal("offset-x", 1.0 - ratioX, true))
            return CError::add(error, ZYN_HERE, getFullName());
    if (offsetY > 1.0 - ratioY)
        if (CError* error = setAttrReal("offset-y", 1.0 - ratioY, true))
            return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("ratio-x", ratioX, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("ratio-y", ratioY, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // The scroller is updated last, after the offsets and ratios have been brought into agreement.
    if (CError* error = updateScroller())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTextView::centerSelectedParagraph()
{
    CViewArea* a = area();
    if (!m_wrapper || !a)
        return nullptr;
    const int32_t selected = m_wrapper->selectedParagraph();
    // Without a selection, or while the area has no height yet, there is nothing to centre and the
    // offset stays as it is.
    if (selected < 0 || a->totalRect().height < 1.0)
        return nullptr;
    m_wrapper->updateLayout();
    const double ratio = a->isScrollable() ? double(a->value(CViewArea::kRatioY)) : 1.0;
    // This start value, the end of the text, stands only when the selected index lies past the
    // last paragraph.
    double offset = 1.0 - ratio;
    if (selected < m_wrapper->paragraphCount()) {
        const double top = m_wrapper->getParagraph(selected).y;
        double next = m_wrapper->getParagraph(selected + 1).y;
        // A paragraph at the very top leaves the offset alone; it is not scrolled back to 0 here.
        if (top <= 1.0)
            return nullptr;
        // For the last paragraph the following index has no real position. When its y comes back
        // below 1, the paragraph's own top stands in for it.
        if (next < 1.0)
            next = top;
        double width = 0.0, height = 0.0;
        m_wrapper->getContentSize(width, height);
        // Puts the middle of the paragraph in the middle of the visible area, as a share of the
        // content height. With top 300, next 320, a visible height of 100 and a content height of
        // 1000 this is (620 - 100) / 2 / 1000 = 0.26: the view starts at 260 and the middle, 310,
        // lies 50 below that.
        offset = height > 0.0 ? (top + next - a->clipRect().height) / 2.0 / height : 0.0;
        // Near either end of the text the paragraph cannot be centred, so the offset stops at 0 or
        // at the last useful value.
        offset = offset < 0.0 ? 0.0 : std::min(offset, 1.0 - ratio);
    }
    if (CError* error = setAttrReal("offset-y", offset, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateScroller())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- drawing ------------------------------------------------------------------------

bool CTextView::isColorDefined(int32_t index)
{
    CViewColorSet* colors = colorSet();
    if (!colors || index >= colors->colorNameCount() || colors->colorName(index).isEmpty())
        return false;
    const CColor* color = colors->getColor(index);
    // A colour that is named but resolves to the set's fallback counts as undefined. draw() relies
    // on this to leave out a highlight rather than paint it in the fallback colour.
    return color && (colors->palette() || colors->dynamicPalette()) && color != colors->fallbackColor();
}

void CTextView::runOrigin(const CTextLine& line, const CTextRun& run, double pen, double top, double& x, double& y)
{
    // Only the drawing position is rounded to whole pixels, the caller's pen keeps its fraction.
    // With advances of 7.4 the runs start at 0, 7, 15 and 22, so rounding errors do not add up
    // along the line. lineInkRect() and drawLine() both place runs through here, which keeps the
    // measured ink where the drawn ink is.
    x = roundHalfAway(pen);
    y = roundHalfAway(line.baselineShift + top + run.baseline);
}

CViewRect CTextView::lineInkRect(const CTextLine& line) const
{
    if (!area())
        return CViewRect{};
    const CViewRect& areaRect = area()->totalRect();
    double pen = m_textOffsetX + line.x + areaRect.x;
    const double top = roundHalfAway(areaRect.y) + line.y;
    double left = 0.0, topmost = 0.0, right = 0.0, bottom = 0.0;
    bool any = false;
    for (const CTextRun& run : line.runs) {
        if (run.image) {
            double x = 0.0, y = 0.0;
            runOrigin(line, run, pen, top, x, y);
            for (int32_t i = 0; i < run.image->layerCount(); ++i) {
                const CImageLayer& layer = *run.image->layer(i);
                // Layers without pixels leave no ink and must not widen the rectangle.
                if (layer.storedWidth() <= 0 || layer.storedHeight() <= 0)
                    continue;
                const double l = x + layer.offsetX(), t = y + layer.offsetY();
                const double r = l + layer.storedWidth(), b = t + layer.storedHeight();
                // The first layer sets the bounds and later ones widen them. Starting from the
                // zeros above would always pull the origin into the rectangle.
                left = any ? std::min(left, l) : l;
                topmost = any ? std::min(topmost, t) : t;
                right = any ? std::max(right, r) : r;
                bottom = any ? std::max(bottom, b) : b;
                any = true;
            }
        }
        // The pen moves on for runs without a picture too, and by the same steps as in drawLine().
        // A change to one walk has to be made in the other.
        pen += run.advance;
        if (run.isSpace)
            pen += line.justifyGap;
    }
    return any ? CViewRect{left, topmost, right - left, bottom - topmost} : CViewRect{};
}

CViewRect CTextView::subListArrowRect(const CTextLine& line)
{
    CDynList* list = m_arrowImage ? m_dynList.get() : nullptr;
    if (!list || !area() || list->getSubListId(m_listId, line.paragraphIndex) == -1)
        return CViewRect{};
    const CViewRect& areaRect = area()->totalRect();
    const double x = roundHalfAway(areaRect.x + areaRect.width - m_arrowImage->storedWidth());
    const double y = roundHalfAway(areaRect.y + line.y + line.baselineShift +
                                   (line.height - m_arrowImage->storedHeight()) * 0.5);
    // The rectangle covers the arrow's ink, with the layer's own offset included. draw() takes
    // that offset off again to get back to the drawing origin.
    return CViewRect{x + m_arrowImage->offsetX(), y + m_arrowImage->offsetY(), double(m_arrowImage->storedWidth()),
                     double(m_arrowImage->storedHeight())};
}

void CTextView::drawLine(const CTextLine& line, const CTextParagraph& paragraph, bool isSelected, double areaX,
                         double areaY, double left, double right)
{
    // The colour set is used unchecked: the caller has to make sure that there is one, as draw()
    // does.
    CViewColorSet& colors = *colorSet();
    const double opacity = paragraph.isDisabled ? m_disabledParagraphOpacity : 1.0;
    double pen = m_textOffsetX + line.x + areaX;
    const double top = roundHalfAway(areaY) + line.y;
    for (const CTextRun& run : line.runs) {
        // A run that ends left of the tile is not drawn, but it still moves the pen below, or the
        // runs after it would shift left.
        if (pen + run.advance >= left && run.image) {
            double x = 0.0, y = 0.0;
            runOrigin(line, run, pen, top, x, y);
            for (int32_t i = 0; i < run.image->layerCount(); ++i) {
                const CImageLayer& layer = *run.image->layer(i);
                const CColor* color = nullptr;
                // The order of the cases matters. Glyphs of the selected paragraph take colour 2
                // whatever their own colour, while pictures in the text keep theirs. A run with a
                // slot is coloured by the slot's name, and the rest take the text colours, which
                // start at 3 in the set.
                if (run.isGlyph && isSelected)
                    color = colors.getColor(2);
                else if (run.slotIndex >= 0)
                    color =
                        slotNameColor(colors,
                                      run.slotIndex < paragraph.slotNames.count() ? *paragraph.slotNames[run.slotIndex]
                                                                                  : CString(),
                                      layer);
                else
                    color = colors.getColor(3 + run.colorIndex);
                drawLayerInColorSlot(layer, x, y, m_textSlot, color, opacity, true, false);
            }
        }
        pen += run.advance;
        if (run.isSpace)
            pen += line.justifyGap;
        // Runs go from left to right, so once the pen has passed the tile's right edge nothing
        // further on this line is drawn.
        if (pen > right)
            break;
    }
}

void CTextView::draw()
{
    CViewColorSet* colors = colorSet();
    if (!m_wrapper || !area() || !colors)
        return;
    // Reading the lines below must not lay them out anew.
    m_wrapper->updateLayout();
    const int32_t selected = m_wrapper->selectedParagraph();
    // The highlights are painted before the lines so that the text lies on top of them.
    if (selected != -1 && isColorDefined(1) && !isDrawDisabled())
        paintColorSlot(m_selectedSlot, colors->getColor(1), 255);
    if (isColorDefined(0))
        paintColorSlot(m_hoverSlot, colors->getColor(0), 255);

    const CViewRect& areaRect = area()->totalRect();
    const CPixelRect& clip = tileClip();
    // The horizontal bounds stay in the coordinates of the pen, which includes the area's x. The
    // vertical ones are made relative to the area, because they are compared with the lines' own
    // y.
    const double left = tileOriginX() + clip.x;
    const double right = left + clip.width;
    const double top = tileOriginY() + clip.y - areaRect.y;
    const double bottom = top + clip.height;
    // Lines are found by where they are drawn (vertically centred text lies
    // away from its map keys), with a line's height of room for ink that
    // reaches beyond a line's box.
    const double margin = m_wrapper->ascent() + m_wrapper->descent();
    const int32_t count = m_wrapper->lineCount();
    int32_t first = 0, high = count - 1;
    while (first <= high) {
        const int32_t mid = (first + high) / 2;
        const CTextLine* line = m_wrapper->lineAt(mid);
        if (line->y + line->height + margin <= top)
            first = mid + 1;
        else
            high = mid - 1;
    }
    CDynList* list = m_arrowImage ? m_dynList.get() : nullptr;
    for (int32_t i = first; i < count; ++i) {
        const CTextLine& line = *m_wrapper->lineAt(i);
        if (line.y - margin >= bottom)
            break;
        // The paragraph being edited is left out, as the edit box shows its text in its place.
        // Outside editing the index is -1 and matches no line.
        if (line.paragraphIndex == m_editedParagraph)
            continue;
        const CTextParagraph& paragraph = m_wrapper->getParagraph(line.paragraphIndex);
        drawLine(line, paragraph, line.paragraphIndex == selected, areaRect.x, areaRect.y, left, right);
        if (list) {
            const CViewRect arrow = subListArrowRect(line);
            if (arrow.width > 0.0)
                drawLayerInColorSlot(*m_arrowImage, arrow.x - m_arrowImage->offsetX(),
                                     arrow.y - m_arrowImage->offsetY(), m_textSlot, colors->getColor(0), 1.0, true,
                                     false);
        }
    }
    // The selection and the caret work by inverting, so they have to come after the text they act
    // on.
    if (m_hasSelectionPaint) {
        for (const int32_t slot : m_selectionSlots)
            invertColorSlot(slot);
        invertColorSlot(m_caretSlot);
    }
}

} // namespace zyn
