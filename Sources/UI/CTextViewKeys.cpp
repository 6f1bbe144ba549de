// Key focus, keys, Tab navigation and the clipboard commands of the text
// view.
#include "UI/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/CKeyCode.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIClock.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CWindowRenderer.h"

namespace zyn {

namespace {

// The full name of the window's caret timer, seen from a view.
CString caretTimerName(const CView& view)
{
    // An empty result means the view has no root to resolve the name from. onFocus and onBlur both
    // test for that before they use the name, so such a view simply goes without caret ticks.
    const CView* root = view.rootAsView();
    return root ? root->resolveObjectName(CString(".window-renderer.cursor-timer")) : CString();
}

} // namespace

// Starts editing. The text of paragraph 0 is kept first, because onBlur puts it back when the edit
// ends as cancelled. The order then is timer, layout, wrapper focus, and last the "focus" command,
// which so finds a view that is already set up.
CError* CTextView::onFocus(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    m_isFocused = true;
    m_focusText = m_wrapper->getParagraph(0).text;
    const CString timer = caretTimerName(*this);
    if (!timer.isEmpty())
        listenObject(timer, "tick", "cursor-timer");
    if (area())
        if (CError* error = area()->updateLayout())
            return CError::add(error, ZYN_HERE, getFullName());
    const bool isTab = attrs.findOrInsertCStr("is-tab")->value.toBool();
    // Arriving by Tab raises the first flag even when the view is not set to select all on focus;
    // the second flag carries that setting alone.
    m_wrapper->onFocus(m_isSelectAllOnFocus || isTab, m_isSelectAllOnFocus);
    if (m_isVirtualKeyboardAllowed && isShowVirtualKeyboard()) {
        // Nothing opens here: the flag is left for the area update requested below.
        m_isVirtualKeyboardRequested = true;
        // The keyboard that opens takes the system focus for a moment; that
        // loss must not end the editing.
        if (CWindowRenderer* renderer = findRenderer())
            renderer->setFocusLostGuardTime(CUIClock::now() + 0.2);
        requestAreaUpdate();
    }
    if (CError* error = runCommand(CString("focus"), nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Ends editing in the reverse order of onFocus, then settles the text and reports it. Without a
// wrapper there was no focus to end, so nothing is sent.
CError* CTextView::onBlur()
{
    if (!m_wrapper)
        return nullptr;
    if (m_isVirtualKeyboardAllowed && isShowVirtualKeyboard()) {
        CAttrMap none;
        if (CError* error = runEvent("popup-toggle", none))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    m_isFocused = false;
    m_wrapper->onBlur();
    const CString timer = caretTimerName(*this);
    if (!timer.isEmpty())
        unlistenObject(timer, "tick");
    // Read once and kept, so that the choice between restoring and accepting the text and the
    // "is-cancelled" value sent below agree, whatever the "blur" command does in between.
    const bool cancelled = m_wrapper->isEditCancelled();
    if (CError* error = runCommand(CString("blur"), nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    if (cancelled) {
        // The text before the focus comes back as it was, not read anew.
        if (CError* error = setAttrVerbatim("title", m_focusText, true))
            return CError::add(error, ZYN_HERE, getFullName());
    } else if (CError* error = onTextChanged()) {
        return CError::add(error, ZYN_HERE, getFullName());
    }
    CAttrMap data;
    // Read after the text has been restored or accepted, so the listener gets the text as it
    // stands at the end of the edit.
    data.findOrInsertCStr("text")->value = CAttrValue::fromVerbatimString(m_wrapper->getParagraph(0).text);
    data.setInt("is-cancelled", cancelled ? 1 : 0);
    if (CError* error = sendEvent("editbox-text-changed", data))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Enter and Tab can move the focus away and are taken first, returning before the wrapper sees
// them. What remains goes to the wrapper as editing input.
CError* CTextView::onKeyPress(CAttrMap& attrs)
{
    if (!m_wrapper)
        return nullptr;
    const bool ctrl = attrs.findOrInsertCStr("is-ctrl")->value.toBool();
    const bool shift = attrs.findOrInsertCStr("is-shift")->value.toBool();
    const int32_t key = attrs.findOrInsertCStr("keycode")->value.toInt();
    // An empty view name asks the renderer for a focus on no view. When Enter is not accepted
    // here, the key falls through to the wrapper like others.
    if (m_isAcceptEnter && key == CKeyCode::kEnter) {
        if (CError* error = changeKeyFocus(CString(), false))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    // Shift turns the direction round. Tab with Ctrl held is not navigation and goes on to the
    // wrapper.
    if (key == CKeyCode::kTab && !ctrl) {
        if (CError* error = focusNextInTabGroup(shift))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    bool isEscape = false;
    m_wrapper->handleKey(key, ctrl, shift, isEscape);
    // A key may have changed the text, so the size is brought up to date before Escape is acted
    // on.
    if (CError* error = updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    if (isEscape)
        if (CWindowRenderer* renderer = findRenderer()) {
            // onFocus may have set the guard 0.2 ahead of the clock to ride out the opening
            // keyboard. It has to be reset before the event, as this loss of focus is meant to end
            // the editing.
            renderer->setFocusLostGuardTime(0.0);
            if (CError* error = renderer->runEvent("focus-lost"))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    return nullptr;
}

// Changes nothing in this view itself: the renderer receives the request as an event. Without a
// renderer the call succeeds and has no effect.
CError* CTextView::changeKeyFocus(const CString& viewName, bool isTab)
{
    CWindowRenderer* renderer = findRenderer();
    if (!renderer)
        return nullptr;
    CAttrMap data;
    data.findOrInsertCStr("key-focus-view")->value = CAttrValue::fromVerbatimString(viewName);
    data.setInt("is-tab", isTab ? 1 : 0);
    if (CError* error = renderer->runEvent("change-key-focus", data))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CTextView::focusNextInTabGroup(bool backward)
{
    const CString& ownerPath = getAttrString("temp-editbox-owner");
    // A temporary edit box is not in the tab group; the view it edits for is. The walk therefore
    // starts from that owner, or from this view when no owner is named or found.
    auto* owner = ownerPath.isEmpty() ? nullptr : dynamic_cast<CTextView*>(findObject(ownerPath));
    if (!owner)
        owner = this;
    const CView* ownerRoot = owner->rootAsView();
    if (owner->m_tabGroupListName.isEmpty() || !ownerRoot)
        return nullptr;
    auto* list = dynamic_cast<CValueList*>(ownerRoot->findObject(owner->m_tabGroupListName));
    if (!list)
        return nullptr;
    const int32_t n = list->values().count();
    if (n <= 1)
        return nullptr;
    int32_t i = -1;
    // The position is found by full name, and the first match counts if a name is listed twice. An
    // owner missing from the list ends the navigation without an error.
    for (int32_t j = 0; j < n && i < 0; ++j)
        if (*list->values()[j] == owner->getFullName())
            i = j;
    if (i < 0)
        return nullptr;
    // Walks round the list and wraps at both ends: with 3 names, forward from 2 leads to 0 and
    // backward from 0 leads to 2. The limit of 2 * n steps ends the walk when no view qualifies,
    // and the focus then stays where it is.
    for (int32_t tries = 0; tries < 2 * n; ++tries) {
        i = backward ? (i == 0 ? n - 1 : i - 1) : (i == n - 1 ? 0 : i + 1);
        auto* candidate = dynamic_cast<CTextView*>(findObject(*list->values()[i]));
        if (!candidate || !candidate->isShown() || candidate->isDisabledInTree() || candidate == owner ||
            candidate == this)
            continue;
        // Such a view is edited through an edit box, so it is asked to open one on its paragraph 0
        // instead of receiving the key focus itself.
        if (candidate->getAttrBool("is-editbox-on-dblclick") || candidate->getAttrBool("is-editbox-on-singleclick")) {
            if (CError* error = candidate->beginParagraphRename(0, true))
                return CError::add(error, ZYN_HERE, getFullName());
            return nullptr;
        }
        if (CError* error = changeKeyFocus(candidate->getFullName(), true))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    return nullptr;
}

CError* CTextView::onCursorTimer()
{
    if (m_wrapper)
        m_wrapper->onCursorTimer();
    return nullptr;
}

CError* CTextView::onCopy()
{
    if (!m_wrapper)
        return nullptr;
    m_wrapper->copyAll();
    m_wrapper->collapseSelection(true);
    return nullptr;
}

// Replaces the whole text by the clipboard instead of inserting at the caret. The undo snapshot
// must come before clearText(), or undo would bring back an empty view.
CError* CTextView::onPaste()
{
    if (!m_wrapper)
        return nullptr;
    // The undo step holds the text as it was; the paste then goes into one
    // empty paragraph, whatever the view held.
    m_wrapper->pushUndoSnapshot();
    m_wrapper->clearText();
    m_wrapper->paste();
    // The pasted text is measured like typed text.
    if (CError* error = updateContentSize())
        return CError::add(error, ZYN_HERE, getFullName());
    invalidate();
    if (CError* error = onTextChanged())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
