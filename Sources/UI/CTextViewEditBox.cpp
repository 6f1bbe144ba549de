// The text view's area update, its temporary edit box and its on-screen
// keyboard.
#include "UI/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "UI/CKeyCode.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"

#include <cmath>

namespace zyn {

namespace {

// The gap between 1 and the next double. From 2 upwards neighbouring doubles lie further apart
// than this, so there any difference at all counts as a change.
constexpr double kAreaEpsilon = 2.220446049250313e-16;

bool areaDiffers(double a, double b)
{
    return std::fabs(a - b) > kAreaEpsilon;
}

void setVerbatim(CAttrMap& map, const char* name, const CString& text)
{
    map.findOrInsertCStr(name)->value = CAttrValue::fromVerbatimString(text);
}

} // namespace

CError* CTextView::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    // The base class goes first; the inner borders and sizes are read from the area after it has
    // handled the update.
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    CViewArea* a = area();
    if (!m_wrapper || !a)
        return nullptr;
    const double left = a->value(CViewArea::kInnerLeft);
    const double right = a->value(CViewArea::kInnerRight);
    const double top = a->value(CViewArea::kInnerTop);
    const double bottom = a->value(CViewArea::kInnerBottom);
    // New inner borders change the room for the text, so the old layout is thrown away before the
    // content is measured below.
    if (areaDiffers(left, m_wrapper->insetLeft()) || areaDiffers(right, m_wrapper->insetRight()) ||
        areaDiffers(top, m_wrapper->insetTop()) || areaDiffers(bottom, m_wrapper->insetBottom())) {
        m_wrapper->setInsets(left, right, top, bottom);
        m_wrapper->invalidateLayout();
    }
    double contentWidth = 0.0, contentHeight = 0.0;
    m_wrapper->getContentSize(contentWidth, contentHeight);
    CValueGraph* graph = a->graph();
    if (m_maxTextHeight > 1.0 && areaDiffers(contentHeight, m_lastContentHeight)) {
        // The height is remembered before the view's own height is changed. The update that this
        // change brings about then finds the same content height and does not ask for another.
        m_lastContentHeight = contentHeight;
        const double height = contentHeight / uiScale();
        // The view grows with its text up to the maximum, with 8 units of tolerance before it is
        // cut to it. With a maximum of 100 at scale 1, a content height of 60 gives 60.3, 107
        // still gives 107.3, and 150 gives 100.
        if (CError* error =
                setAttrReal("height", m_maxTextHeight + 8.0 > height ? height + 0.3 : m_maxTextHeight, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (graph)
            graph->addAreaToUpdate(a);
    }
    // The text engine is told the new size and the area is queued once more, since the text may
    // come out differently at that size. The next pass finds the sizes equal and queues nothing,
    // which ends the round.
    if (areaDiffers(total.width, m_wrapper->viewWidth())) {
        m_wrapper->setViewWidth(total.width);
        if (graph)
            graph->addAreaToUpdate(a);
    }
    if (areaDiffers(total.height, m_wrapper->viewHeight())) {
        m_wrapper->setViewHeight(total.height);
        if (graph)
            graph->addAreaToUpdate(a);
    }
    // Comes after the insets and view sizes are settled, because the highlight rectangles depend
    // on both.
    updateHighlightRects();
    // The box is opened here, when the paragraph's place is known. The request is cleared first,
    // so that an area update during the opening, or a failure, does not open it a second time.
    if (m_isEditBoxRequested) {
        m_isEditBoxRequested = false;
        if (CError* error = openEditBox())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (m_isVirtualKeyboardRequested) {
        m_isVirtualKeyboardRequested = false;
        if (CError* error = openVirtualKeyboard())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

// --- the edit box -----------------------------------------------------------------

CError* CTextView::openEditBox()
{
    // Must come before the edited paragraph is set: closing resets that index to -1. The text
    // engine is used unchecked from here on, so callers have to make sure it exists, as the area
    // update does.
    closeEditBox();
    const int32_t index = m_editBoxParagraph < 0 ? m_wrapper->selectedParagraph() : m_editBoxParagraph;
    m_editedParagraph = index;
    const CString text = m_wrapper->getParagraph(index).text;
    // Remembers which item the box was opened on; onEditboxTextChanged() compares it with the item
    // then at this index before it renames anything.
    m_editedItemText = index >= 0 && index < m_itemTexts.count() ? *m_itemTexts[index] : text;
    const double scale = uiScale();

    // Texts go as they are: a typed "007" stays "007".
    CAttrMap attrs;
    setVerbatim(attrs, "accept-chars", getAttrString("accept-chars"));
    const CString keyboard = getAttrString("virtual-keyboard-tag");
    setVerbatim(attrs, "virtual-keyboard-tag", keyboard.isEmpty() ? CString("ui:virtual-keyboard") : keyboard);
    attrs.setInt("max-paragraph-length", getAttrInt("max-paragraph-length"));
    setVerbatim(attrs, "placement", getAttrString("editbox-placement"));
    setVerbatim(attrs, "placement-match", getFullName());
    setVerbatim(attrs, "readout-placement", getAttrString("editbox-readout-placement"));
    setVerbatim(attrs, "readout-placement-match", getFullName());
    setVerbatim(attrs, "tab-group", getAttrString("tab-group"));
    setVerbatim(attrs, "text-alignment", getAttrString("text-alignment"));
    setVerbatim(attrs, "temp-editbox-owner", getFullName());
    setVerbatim(attrs, "title", text.isEmpty() ? CString(" ") : text);
    attrs.setInt("z-index", zIndex() + 10000);
    if (getAttrBool("is-editbox-full")) {
        setVerbatim(attrs, "width", "100%");
        setVerbatim(attrs, "height", "100%");
    } else {
        setVerbatim(attrs, "width", "compact");
        setVerbatim(attrs, "height", "compact");
        CString border("L");
        // Places the compact box over the paragraph it edits. Borders are given without the UI
        // scale: an inset of 8 and a paragraph at 40 pixels, at scale 2, become 4 from the left
        // and 20 from the top.
        border.append(CString::fromDouble(m_wrapper->insetLeft() / scale, 4));
        border.append(" T");
        border.append(CString::fromDouble(m_wrapper->getParagraph(index).y / scale, 4));
        setVerbatim(attrs, "outer-border", border);
        const CString inner = getAttrString("editbox-inner-border");
        if (!inner.isEmpty())
            setVerbatim(attrs, "inner-border", inner);
    }

    CObject* box = nullptr;
    if (CError* error =
            createChild(box, getAttrString("editbox-popup-tag"), CString("temp-editbox"), true, &attrs, nullptr)) {
        // A box whose creation failed is taken down whole: no text view may
        // stay without its engine.
        if (box)
            CObject::destroyTree(box);
        // No box covers the paragraph now, so draw() has to show it again.
        m_editedParagraph = -1;
        return CError::add(error, ZYN_HERE, getFullName());
    }
    // Only the name is kept, not a pointer: a box that has gone in the meantime is then simply not
    // found when it is to be closed.
    m_editBoxName = box->getFullName();
    CString readout = m_editBoxName;
    readout.append(".readout");
    // The box's text view takes its text through the template's references,
    // which read a number in it ("007" would show 7): it is given the text
    // as it stands.
    if (CObject* field = findObject(readout))
        if (CError* error = field->setAttrVerbatim("title", text.isEmpty() ? CString(" ") : text, true))
            return CError::add(error, ZYN_HERE, getFullName());
    listenObject(readout, "editbox-text-changed", "editbox-text-changed");
    if (CError* error = changeKeyFocus(readout, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // A position outside the text takes the hover off the paragraphs while the box is open.
    m_wrapper->hoverAt(-1.0, -1.0, false);
    invalidate();
    return nullptr;
}

void CTextView::closeEditBox()
{
    // May be called with no box open; then only the state is reset.
    if (!m_editBoxName.isEmpty())
        if (CObject* box = findObject(m_editBoxName)) {
            CString readout = m_editBoxName;
            readout.append(".readout");
            // The listening ends before the release, so that a box on its way out cannot report
            // its text again.
            unlistenObject(readout, "editbox-text-changed");
            // The release is posted rather than done on the spot, because this also runs while the
            // box's own event is being handled.
            box->postReleaseToParent();
        }
    m_editBoxName = CString();
    m_editedParagraph = -1;
    invalidate();
}

CError* CTextView::onEditboxTextChanged(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    // Taken before closeEditBox(), which resets the edited index to -1.
    const int32_t opened = m_editedParagraph;
    const CString openedItem = m_editedItemText;
    m_isNextClickIgnored = true;
    closeEditBox();
    // A cancelled edit ends here, with the box already closed and the text untouched.
    if (attrs.findOrInsertCStr("is-cancelled")->value.toBool())
        return nullptr;
    CString text = attrs.findOrInsertCStr("text")->value.toText().trim();
    // A text of nothing but blanks is replaced by the view's configured value for empty input.
    if (text.isEmpty())
        text = getAttrString("editbox-empty-value").trim();
    // A view that opens its box by a click on itself is treated as a single title, so its
    // paragraph 0 is changed whatever index was edited.
    const bool isTitleBox = getAttrBool("is-editbox-on-dblclick") || getAttrBool("is-editbox-on-singleclick");
    int32_t index = 0;
    if (!isTitleBox) {
        // A list item is renamed only while it is still the item the box was
        // opened on: a list rebuilt meanwhile may have put another there.
        index = opened;
        m_wrapper->updateLayout();
        if (index < 0 || index >= m_wrapper->paragraphCount())
            return nullptr;
        const CString item = index < m_itemTexts.count() ? *m_itemTexts[index] : m_wrapper->getParagraph(index).text;
        if (!(item == openedItem))
            return nullptr;
    }
    // An edit that changes nothing but blanks at the ends is dropped, and no change event goes
    // out.
    if (m_wrapper->getParagraph(index).text.trim() == text)
        return nullptr;
    m_wrapper->updateParagraphText(index, text);
    if (CError* error = updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = onTextChanged())
        return CError::add(error, ZYN_HERE, getFullName());
    invalidate();
    if (CError* error = updateScroller())
        return CError::add(error, ZYN_HERE, getFullName());
    CAttrMap changed;
    changed.setInt("index", index);
    changed.findOrInsertCStr("text")->value = CAttrValue::fromVerbatimString(text);
    // Sent last, when the text, the sizes and the scroller are all up to date for whoever listens.
    if (CError* error = sendEvent("paragraph-text-changed", changed))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTextView::onEditboxTimer()
{
    // The timer serves for one tick only. It is taken down before the rename begins, so that it
    // does not go on ticking if the rename fails.
    if (m_editBoxTimer) {
        unlistenObject(m_editBoxTimer->getFullName(), "tick");
        m_editBoxTimer->postReleaseToParent();
        m_editBoxTimer = nullptr;
    }
    if (CError* error = beginParagraphRename(-1, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- the on-screen keyboard ---------------------------------------------------------

CError* CTextView::openVirtualKeyboard()
{
    // One keyboard per window: the one opened last goes first.
    if (CWindowRenderer* renderer = findRenderer()) {
        const CString last = renderer->getAttrString("last-virtual-keyboard");
        // The window keeps the last keyboard's name, and that keyboard may have been closed since;
        // then nothing is found and nothing needs closing.
        if (CObject* old = last.isEmpty() ? nullptr : findObject(last))
            if (CError* error = old->runEvent("close-window"))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    CAttrMap data;
    setVerbatim(data, "popup-tag", getAttrString("virtual-keyboard-tag"));
    data.setInt("is-popup-toggle-always-create", 1);
    setVerbatim(data, "window-alignment", "bottom-local-center");
    if (CError* error = runEvent("popup-toggle", data))
        return CError::add(error, ZYN_HERE, getFullName());
    // Recorded only after the popup has opened, so a failed opening does not replace the name.
    if (CWindowRenderer* renderer = findRenderer())
        if (CError* error = renderer->setAttrVerbatim("last-virtual-keyboard", popupWindowName(), true))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTextView::onVirtualKeyboardPress(CAttrMap& attrs)
{
    const CString key = attrs.findOrInsertCStr("key")->value.toText();
    if (key.isEmpty())
        return nullptr;
    CObject* caps = findObject(attrs.findOrInsertCStr("caps-button")->value.toText());
    const bool isCaps = caps && caps->getAttrBool("is-active");
    int32_t code = 0;
    // The named keys are tested before single characters, or "OK" would be typed as the letter O.
    if (key == "OK") {
        code = CKeyCode::kEnter;
    } else if (key == "Cancel") {
        code = CKeyCode::kEscape;
    } else if (key == "Bkspace") {
        code = CKeyCode::kBackspace;
    } else if (key == "Tab") {
        code = CKeyCode::kTab;
    } else if (key == "CAPS") {
        if (caps) {
            // Switching caps is done entirely on the button, whose "is-active" holds the state for
            // the presses that follow; no key press is sent on.
            if (CError* error = caps->setAttrInt("is-active", isCaps ? 0 : 1, true))
                return CError::add(error, ZYN_HERE, getFullName());
            return nullptr;
        }
        // No caps button to switch: a key code that names no key.
        code = -1;
    } else {
        code = key.at(0);
        // The keys carry capital letters, so with caps off "G" (71) is sent as "g" (103). Other
        // characters, such as "5", go as they are.
        if (code >= 'A' && code <= 'Z' && !isCaps)
            code += 'a' - 'A';
    }
    CAttrMap press;
    press.setInt("is-ctrl", 0);
    // Shift is reported as up even for a capital, as the case is already in the code.
    press.setInt("is-shift", 0);
    press.setInt("keycode", code);
    if (CError* error = runEvent("key-press", press))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
