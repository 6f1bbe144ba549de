// The pointer over a text view: hover, picks, deliveries, sub-list popups and
// the requests for the edit box.
#include "UI/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "UI/CDynList.h"
#include "UI/CTextWrapper.h"
#include "UI/CViewArea.h"
#include "UI/CViewRunGuard.h"
#include "UI/CWindowRenderer.h"

namespace zyn {

namespace {

// A missing attribute is inserted by the lookup, so the map that a handler later passes on to its
// command can hold more entries than the event came with.
double eventDouble(CAttrMap& attrs, const char* name)
{
    return attrs.findOrInsertCStr(name)->value.toDouble();
}

} // namespace

// Needs a wrapper. The layout is refreshed first, and a hover index left over from a longer text
// becomes -1: with 3 paragraphs, a stored index of 4 is no longer a paragraph.
int32_t CTextView::clampedHoverParagraph()
{
    m_wrapper->updateLayout();
    if (m_wrapper->hoverParagraph() >= m_wrapper->paragraphCount())
        m_wrapper->setHoverParagraph(-1);
    return m_wrapper->hoverParagraph();
}

CError* CTextView::onMouseEnter()
{
    // A state change or a command can destroy this view. The guard outlives that on the stack, so
    // it is asked before members are touched again, and an error is reported with an empty name
    // once the view is gone.
    CViewRunGuard guard(*this);
    if (CError* error = setState("hover", false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = runCommand(CString("mouse-enter"), nullptr))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CTextView::onMouseExit()
{
    CViewRunGuard guard(*this);
    if (CError* error = unsetState("hover", false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = runCommand(CString("mouse-exit"), nullptr))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    // The point (-1, -1) lies outside the text and so takes the hover off the paragraphs. This
    // comes last: the "mouse-exit" command still finds the paragraph that was hovered.
    if (!guard.isViewGone() && m_wrapper)
        m_wrapper->hoverAt(-1.0, -1.0, false);
    return nullptr;
}

// Clears the paragraph hover alone; the "hover" state of the view stays, unlike in onMouseExit.
CError* CTextView::onMouseTopExit()
{
    if (m_wrapper)
        m_wrapper->hoverAt(-1.0, -1.0, false);
    return nullptr;
}

CError* CTextView::onMouseMove(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    const double x = eventDouble(attrs, "x");
    const double y = eventDouble(attrs, "y");
    const bool buttonDown = attrs.findOrInsertCStr("is-button-l")->value.toBool();
    // Both readings go through the clamp, so an index that has become stale is compared as -1 and
    // not as a paragraph that no longer exists.
    const int32_t before = clampedHoverParagraph();
    m_wrapper->hoverAt(x, y, buttonDown);
    // The automatic click starts its wait anew when the pointer reaches another paragraph. Going
    // from paragraph 2 to 3 sends the event, moving about inside 2 does not.
    if (clampedHoverParagraph() != before)
        if (CWindowRenderer* renderer = findRenderer())
            if (CError* error = renderer->runEvent("reset-auto-click"))
                return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = runCommand(CString("mouse-move"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// In a read-only view a press may first lead to an edit box or a double-click event. Then, as in
// an editable view, the caret is placed and the "mouse-press" command runs.
CError* CTextView::onMousePress(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    const bool isDouble = attrs.findOrInsertCStr("is-double-click")->value.toBool();
    const double x = eventDouble(attrs, "x");
    const double y = eventDouble(attrs, "y");
    CViewRunGuard guard(*this);
    // A plain click gets in here through the single-click setting alone. A double click gets in
    // either way but needs text under the pointer: it opens the edit box if m_isEditboxOnDblclick
    // is set and otherwise reports "paragraph-dbl-clicked".
    if (m_wrapper->isReadOnly() && (m_isEditboxOnSingleclick || isDouble)) {
        if (!isDouble) {
            if (CError* error = beginParagraphRename(0, true))
                return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        } else if (!m_wrapper->isBlankAt(x, y)) {
            if (m_isEditboxOnDblclick) {
                if (CError* error = beginParagraphRename(0, true))
                    return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
            } else {
                // Set before the event, as its handlers may remove the view. The release that ends
                // this double click then uses up the flag in onMouseRelease instead of starting
                // the edit box timer.
                m_isNextClickIgnored = true;
                if (CError* error = sendEvent("paragraph-dbl-clicked"))
                    return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
            }
        }
        // The rename target or a listener may have removed the view, and the wrapper used below
        // would have gone with it.
        if (guard.isViewGone())
            return nullptr;
    }
    m_wrapper->placeCaretAt(x, y, isDouble);
    if (CError* error = runCommand(CString("mouse-press"), &attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// Hands a new selection to the object named by "result-target". It can be told in two ways: by an
// index written into one of its attributes, and by a "popup-result" event to a receiver it points
// to. Needs a wrapper; errors go back without this view's name, which onMouseRelease adds.
CError* CTextView::deliverPick(int32_t selection)
{
    CObject* target = findObject(getAttrString("result-target"));
    bool popupRequested = false;
    if (CError* error = openPopup(selection, popupRequested))
        return error;
    // An item with a sub-list is not a result yet: its popup has been asked for, and nothing is
    // delivered for the item itself.
    if (popupRequested || !target)
        return nullptr;
    const CString indexAttr = getAttrString("result-target-index-attr");
    // A read-only target keeps its index attribute as it is, but the event below is still sent.
    if (!indexAttr.isEmpty() && !target->isReadOnly())
        if (CError* error = target->setAttrInt(indexAttr, selection, true))
            return error;
    const CString redirectAttr = getAttrString("result-target-redirect-attr");
    if (redirectAttr.isEmpty())
        return nullptr;
    // Two lookups: the view's attribute names an attribute of the target, and the value found
    // there is the path of the receiver.
    CObject* receiver = findObject(target->getAttrString(redirectAttr));
    if (!receiver)
        return nullptr;
    CAttrMap result;
    CDynList* list = m_dynList.get();
    if (list) {
        CStringMap<CString> itemAttrs;
        if (CError* error = list->getItemAttributes(m_listId, selection, itemAttrs))
            return error;
        // The item's own attributes go in first, so that "list-id", "index" and "text" set
        // afterwards win over attributes of the same name.
        for (auto* node = itemAttrs.begin(); node; node = itemAttrs.next(node))
            result.findOrInsert(node->key)->value = CAttrValue::fromVerbatimString(node->value);
    }
    result.setInt("list-id", list ? m_listId : -1);
    result.setInt("index", selection);
    // m_itemTexts holds the whole source text, while the paragraph may show a part of it. With "|"
    // as separator, the item "Red|7" is shown as "Red" but delivered as "Red|7". A selection
    // outside the item texts falls back to the paragraph.
    const CString text = selection >= 0 && selection < m_itemTexts.count() ? *m_itemTexts[selection]
                                                                           : m_wrapper->getParagraph(selection).text;
    result.findOrInsertCStr("text")->value = CAttrValue::fromVerbatimString(text);
    return receiver->runEvent("popup-result", result);
}

// Turns a release into a pick. The selection moves first; then the change is announced and
// delivered, a click on the item already selected may close the window or start the edit box
// timer, and the "mouse-release" command ends it. The view may vanish in several of these steps,
// hence the repeated guard tests.
CError* CTextView::onMouseRelease(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    const double x = eventDouble(attrs, "x");
    const double y = eventDouble(attrs, "y");
    // A release on a blank spot ends here, so the selection, a running edit box timer and
    // m_isNextClickIgnored all stay as they are.
    if (m_wrapper->isBlankAt(x, y))
        return nullptr;
    CViewRunGuard guard(*this);
    auto failed = [&](CError* error) {
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    };
    const int32_t old = m_wrapper->selectedParagraph();
    m_wrapper->selectParagraphAt(x, y);
    const int32_t selection = m_wrapper->selectedParagraph();
    const int32_t hover = clampedHoverParagraph();
    // Compares the selection before and after the release: 2 and 2 is a click on the selected
    // item, 1 and 2 is a new pick. The paragraph under the pointer must also exist and be enabled.
    const bool clickOnSelected =
        old == selection && selection != -1 && hover >= 0 && !m_wrapper->getParagraph(hover).isDisabled;
    if (selection != old) {
        if (CError* error = sendEvent("selected-paragraph-changed"))
            return failed(error);
        if (guard.isViewGone())
            return nullptr;
        if (CError* error = deliverPick(selection))
            return failed(error);
        if (guard.isViewGone())
            return nullptr;
    }
    if (clickOnSelected && getAttrBool("is-selected-paragraph-click-cancels")) {
        CDynList* list = m_dynList.get();
        // An item that leads to a sub-list does not close the window when it is clicked again.
        if (!list || list->getSubListId(m_listId, selection) == -1) {
            if (CError* error = runEvent("close-window"))
                return failed(error);
            if (guard.isViewGone())
                return nullptr;
        }
    }
    // A timer from an earlier click is dropped, so a further click starts the wait anew or, after
    // a double click, ends it. The listener is removed first, while the timer can still be asked
    // for its name.
    if (m_editBoxTimer) {
        unlistenObject(m_editBoxTimer->getFullName(), "tick");
        m_editBoxTimer->postReleaseToParent();
        m_editBoxTimer = nullptr;
    }
    // The flag holds for one release. In a double click the first release may start the timer; the
    // second one has removed it above and, with the flag set, starts no other.
    if (m_isNextClickIgnored) {
        m_isNextClickIgnored = false;
    } else if (clickOnSelected && m_isEditboxOnClick) {
        CAttrMap creation;
        creation.findOrInsertCStr("interval")->value = CAttrValue::fromDouble(0.5);
        CObject* timer = nullptr;
        if (CError* error =
                createChild(timer, getAttrString("timer-tag"), CString("editbox-timer"), true, &creation, nullptr)) {
            // A timer that failed to start must not stay behind half made.
            if (timer)
                CObject::destroyTree(timer);
            return failed(error);
        }
        m_editBoxTimer = timer;
        listenObject(timer->getFullName(), "tick", "editbox-timer");
    }
    if (CError* error = runCommand(CString("mouse-release"), &attrs))
        return failed(error);
    return nullptr;
}

CError* CTextView::onMouseReleaseR(CAttrMap& attrs)
{
    CViewRunGuard guard(*this);
    // The selecting right click takes the whole path of a left release, including its
    // "mouse-release" command, before "mouse-release-r" runs. On a blank spot that path returns
    // early, yet the command below still runs.
    if (getAttrBool("is-right-click-selects")) {
        if (CError* error = onMouseRelease(attrs))
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        if (guard.isViewGone())
            return nullptr;
    }
    if (CError* error = runCommand(CString("mouse-release-r"), &attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CTextView::onMouseWheel(CAttrMap& attrs)
{
    // The wheel may arrive before the children exist, so the life state is tested along with the
    // wrapper.
    if (!isScrollable() || getLifeState() < kChildsInitialized || !m_wrapper)
        return nullptr;
    if (CError* error = forwardMouseWheel(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // The text has moved under a pointer that stood still. The layout must be current before the
    // pointer's place in the view is worked out, or the hover would go to the paragraph that was
    // there before.
    if (area())
        if (CError* error = area()->updateLayout())
            return CError::add(error, ZYN_HERE, getFullName());
    double x = -1.0, y = -1.0;
    getMousePosInView(x, y, false);
    const CViewRect& total = area() ? area()->totalRect() : lastTotalRect();
    // The right and bottom edges are outside: in a view 100 wide, x = 99.5 counts and x = 100 does
    // not. A pointer outside leaves the hover unchanged.
    if (x >= 0.0 && y >= 0.0 && x < total.width && y < total.height)
        m_wrapper->hoverAt(x, y, false);
    return nullptr;
}

// Selects the paragraph under the resting pointer and opens its sub-list. In contrast to
// onMouseRelease, the selection is neither announced nor delivered as a result, and a selection
// that stays the same does nothing.
CError* CTextView::onAutoClick(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    const int32_t old = m_wrapper->selectedParagraph();
    m_wrapper->selectParagraphAt(eventDouble(attrs, "x"), eventDouble(attrs, "y"));
    if (m_wrapper->selectedParagraph() == old)
        return nullptr;
    bool popupRequested = false;
    if (CError* error = openPopup(m_wrapper->selectedParagraph(), popupRequested))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Sends "popup-toggle" without data first, and then once more with data if the item has a
// sub-list. popupRequested tells the caller that this second request was made; it stays false for
// an item without a sub-list and for a view without a dynamic list.
CError* CTextView::openPopup(int32_t index, bool& popupRequested)
{
    popupRequested = false;
    if (!m_wrapper || !m_dynList.get())
        return nullptr;
    CAttrMap none;
    if (CError* error = runEvent("popup-toggle", none))
        return CError::add(error, ZYN_HERE, getFullName());
    // Fetched again, because the event just run may have changed the source this view is bound to.
    CDynList* list = m_dynList.get();
    if (!list || list->getSubListId(m_listId, m_wrapper->selectedParagraph()) == -1)
        return nullptr;
    popupRequested = true;
    CAttrMap data;
    data.findOrInsertCStr("popup-tag")->value = CAttrValue::fromVerbatimString("ui:window-app-popup-list");
    data.setInt("is-popup-window", 0);
    data.setInt("is-same-width", 0);
    data.findOrInsertCStr("original-opener")->value = CAttrValue::fromString("{original-opener}");
    data.setInt("popup-dynamic-list-parent-id", m_listId);
    // The list id and this item together name the sub-list. A view created with the same pair in
    // its "dynamic-list-parent-…" attributes resolves it in rebuildFromTextSource().
    data.setInt("popup-dynamic-list-parent-item", index);
    data.findOrInsertCStr("popup-inner-border")->value = CAttrValue::fromVerbatimString("LR6");
    data.findOrInsertCStr("popup-result-target-redirect-attr")->value =
        CAttrValue::fromVerbatimString("original-opener");
    data.findOrInsertCStr("popup-text-alignment")->value = CAttrValue::fromVerbatimString("left");
    data.setInt("shift-x", -5);
    // The paragraph's y is in scaled pixels and the attribute is not: y = 40 at a scale of 2 gives
    // 20, which puts the popup level with its item.
    data.findOrInsertCStr("shift-y")->value = CAttrValue::fromDouble(m_wrapper->getParagraph(index).y / uiScale());
    data.findOrInsertCStr("window-alignment")->value = CAttrValue::fromVerbatimString("right");
    if (CError* error = runEvent("popup-toggle", data))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// With a permission event set, this call asks and does not rename; if the target cannot be found,
// nothing happens at all. Otherwise it leaves a request behind, and the edit box is not made here
// but left to the area update.
CError* CTextView::beginParagraphRename(int32_t index, bool withPermission)
{
    const CString event = getAttrString("editbox-can-rename-event");
    if (withPermission && !event.isEmpty()) {
        // The target answers by asking again without the permission check
        // once it allows the rename.
        CObject* target = findObject(getAttrString("editbox-can-rename-target"));
        if (!target)
            return nullptr;
        if (CError* error = target->runEvent(event))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    m_editBoxParagraph = index;
    m_isEditBoxRequested = true;
    requestAreaUpdate();
    return nullptr;
}

} // namespace zyn
