/*
 * Drives a button from mouse events, attributes, a bound ui-param and an optional item list, and
 * turns them into view states, flags and commands. Presses and releases go through beginPress and
 * endPress, which run the bound command first and change the look afterwards through
 * takePushedLook. The active flag can change from the attribute or from the parameter; both paths
 * meet in setActive, whose test for an unchanged value stops them from feeding each other. List
 * choices are not stored here but raised as "popup-result". m_pushed says that a press is running,
 * which can differ from the look on screen.
 */
#include "UI/Controls/CButton.h"

#include "Audio/CAudioRound.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CSharedAttribute.h"
#include "Core/LibraryStartup.h"
#include "UI/CDynListObject.h"
#include "UI/CDynListValueList.h"
#include "UI/CUIParam.h"
#include "UI/CViewRunGuard.h"

namespace zyn {

namespace {

// "center" gives 0, the far side's word 1, anything else (other cases
// included) -1.
int32_t buttonAlignment(const CString& text, const char* farSide)
{
    if (text == CString("center"))
        return 0;
    return text == CString(farSide) ? 1 : -1;
}

// The own "selected-item": 0 when absent or no number.
int32_t buttonSelectedItem(const CObject& button)
{
    CAttrValue* value = button.findAttr(CString("selected-item"));
    return value ? CIntegerText::readOr(*value, 0) : 0;
}

// The index is 64 bits wide so that callers can pass a computed position before it is known to
// fit; the cast comes after the range check. The result refers to a string of the array or to the
// shared empty one, so it must not outlive items.
const CString& buttonListItem(const CPtrArray<CString>& items, int64_t index)
{
    return index >= 0 && index < items.count() ? *items[int32_t(index)] : CString::emptyString();
}

} // namespace

CButton::CButton() = default;

CButton::~CButton() = default;

bool CButton::isNotAvailable(const CString& item)
{
    // Only a prefix counts: "[N/A] Reverb" matches, "Reverb [N/A]" does not. The length test keeps
    // shorter items from reaching mid.
    static const CString kMarker("[N/A]");
    return item.length() >= kMarker.length() && item.mid(0, kMarker.length()) == kMarker;
}

void CButton::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    // Setting one of these attributes leads into its handler, so the setAttrInt calls of this
    // class come back into it: "is-active" reaches setActive through attrIsActive,
    // "is-item-list-empty" reaches updateDisabled through attrIsItemListEmpty.
    info.setAttrHandler("image-set-index", ZYN_ATTR_THUNK(CButton, attrImageSetIndex));
    info.setAttrHandler("is-item-list-empty", ZYN_ATTR_THUNK(CButton, attrIsItemListEmpty));
    info.setAttrHandler("is-active", ZYN_ATTR_THUNK(CButton, attrIsActive));
    info.setAttrHandler("is-temp-pushed", ZYN_ATTR_THUNK(CButton, attrIsTempPushed));
    info.setAttrHandler("selected-item", ZYN_ATTR_THUNK(CButton, attrSelectedItem));
    info.setAttrHandler("title", ZYN_ATTR_THUNK(CButton, attrTitle));
    info.setAttrHandler("ui-style-shadow-hidden", ZYN_ATTR_THUNK(CButton, attrUiStyleShadowHidden));
    info.setEventHandler("item-list-updated", ZYN_EVENT_THUNK(CButton, onItemListUpdated));
    info.setEventHandler("popup-toggle-check-press", ZYN_EVENT_DATA_THUNK(CButton, onPopupToggleCheckPress));
    info.setEventHandler("popup-toggle-check-release", ZYN_EVENT_THUNK(CButton, onPopupToggleCheckRelease));
    info.setEventHandler("shared-attr-toggle", ZYN_EVENT_THUNK(CButton, onSharedAttrToggle));
}

CError* CButton::init()
{
    if (CError* error = CFrame::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_sharedAttribute.init(this, CString(), CString(), nullptr, CString("shared-attribute"));
    // onUIParamUpdate compares incoming updates with this index, and setActive hands it to
    // paramAt.
    m_activityIndex = addParamName(CString(".ui-param-activity"), true);
    // The flags and alignments below are read once; registerHandlers binds nothing to them, so
    // setting these attributes later does not refresh the members.
    m_isPicture = getAttrBool("is-picture");
    m_isXButtonAllowed = getAttrBool("is-x-button-allowed");
    if (m_isPicture) {
        m_pictureAlignH = buttonAlignment(getAttrString("pic-alignment-h"), "right");
        m_pictureAlignV = buttonAlignment(getAttrString("pic-alignment-v"), "bottom");
        m_imageSlot = lastStandardSlot();
    }
    m_isInverse = getAttrBool("is-inverse");
    m_isCheckbox = getAttrBool("is-checkbox");
    m_isRightClickAllowed = getAttrBool("is-right-click-allowed");
    if (CError* error =
            CDynListValueList::bindListTarget(this, m_itemList, CString("item-list"), CString("item-list-updated")))
        return CError::add(error, ZYN_HERE, getFullName());
    // Comes after the list is bound, so that the first caption flags already reflect its items.
    if (CError* error = updateTitle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CButton::deinit()
{
    // The targets stop listening before the base is torn down, so that no list update reaches a
    // button that is half closed.
    m_itemList.unlistenTargets();
    m_sharedAttribute.unlistenTargets();
    CFrame::deinit();
}

// --- active flag, shadow, disabled ---

CError* CButton::setActive(bool active, bool writeParam)
{
    if (active == m_active)
        return nullptr;
    // Stored before anything else runs: a parameter update caused by the write below then finds
    // the same value in onUIParamUpdate and ends there.
    m_active = active;
    if (CError* error = updateShadowHidden(m_pushed))
        return CError::add(error, ZYN_HERE, getFullName());
    // Without bound names, with an inactive handler or with writeParam false the parameter is left
    // alone, but the flag, shadow and state still change.
    CUIParam* activity = writeParam && hasParamNames() && isActive ? paramAt(m_activityIndex) : nullptr;
    if (activity) {
        CParamValue value;
        value.v[0] = active ? 1.0 : 0.0;
        activity->beginEdit(false, -1, nullptr);
        activity->setPlainValue(0, value);
        activity->endEdit();
    }
    // With "is-inverse" the state is the opposite of the flag: active true gives true != true, so
    // the state is cleared; active false sets it.
    CError* error = active != m_isInverse ? setState(CString("active"), false) : unsetState(CString("active"), false);
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

CError* CButton::updateShadowHidden(bool pushedLook)
{
    // The look is a parameter because it can differ from m_pushed: with the pointer dragged off
    // the button the press goes on, but the look is dropped and the shadow may return. An active
    // checkbox keeps its shadow, other active buttons lose it.
    const bool hidden = getAttrBool("ui-style-shadow-hidden") || pushedLook || (m_active && !m_isCheckbox);
    if (CError* error = setAttrInt(CString("is-shadow-hidden"), hidden ? 1 : 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::attrIsDisabled(CAttrValue&)
{
    // The stored "is-disabled" is one of the reasons the one decision joins.
    if (CError* error = updateDisabled())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::attrIsItemListEmpty(CAttrValue& value)
{
    // Must be stored before updateDisabled, since isDisabledByControl answers with this member.
    m_isItemListEmpty = value.toBool();
    if (CError* error = updateDisabled())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::attrIsActive(CAttrValue& value)
{
    if (CError* error = setActive(value.toBool(), true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::attrIsTempPushed(CAttrValue& value)
{
    const bool tempPushed = value.toBool();
    if (tempPushed == m_tempPushed)
        return nullptr;
    // Separate from m_pushed: a change here only sets or clears the state and touches neither the
    // shadow nor onPushedChange.
    m_tempPushed = tempPushed;
    CError* error = tempPushed ? setState(CString("temp-pushed"), false) : unsetState(CString("temp-pushed"), false);
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

CError* CButton::attrImageSetIndex(CAttrValue& value)
{
    // A value that is no number selects image 0. The index is kept for every button, but only a
    // picture draws with it and needs repainting.
    m_imageIndex = CIntegerText::readOr(value, 0);
    if (m_isPicture)
        invalidate();
    return nullptr;
}

CError* CButton::attrSelectedItem(CAttrValue&)
{
    if (CError* error = updateTitle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::attrTitle(CAttrValue&)
{
    // The title itself can stand for "no value" ("---" or "?"), so the caption flags are worked
    // out again.
    if (CError* error = updateTitle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::attrUiStyleShadowHidden(CAttrValue&)
{
    if (CError* error = updateShadowHidden(m_pushed))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onUIParamUpdate(const CUIParamUpdateInfo& info)
{
    if (info.index != m_activityIndex || !info.param)
        return nullptr;
    // A value of 0.0 means inactive and 1.0 active, matching what setActive writes.
    const bool active = CAudioRound::toInt32(info.param->getPlainValue(0).v[0]) != 0;
    if (active == m_active)
        return nullptr;
    // The attribute follows with its handler queued: when it runs it finds
    // the flag unchanged, so the parameter is not written back.
    if (CError* error = setAttrValue(CString("is-active"), CAttrValue::fromInt(active ? 1 : 0), false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setActive(active, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- mouse ---

CError* CButton::takePushedLook(bool pushedLook, const char* states, bool set)
{
    // The string may name several states separated by a space, as in "hover pushed". m_pushed is
    // not touched here; the callers decide whether the press itself goes on.
    const CString names(states);
    if (CError* error = set ? setState(names, false) : unsetState(names, false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = onPushedChange(pushedLook))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateShadowHidden(pushedLook))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onMouseEnter()
{
    if (isDisabledInTree())
        return nullptr;
    // A command can destroy the button. After runCommand the guard must be asked before any member
    // is used, and an error is then reported with an empty name instead of getFullName.
    CViewRunGuard guard(*this);
    // Coming back while a press still runs restores the pushed look that onMouseExit dropped;
    // otherwise only "hover" is set.
    CError* error = m_pushed ? takePushedLook(true, "hover pushed", true) : setState(CString("hover"), false);
    if (!error && !guard.isViewGone())
        error = runCommand(CString("mouse-enter"), nullptr);
    return error ? CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName()) : nullptr;
}

CError* CButton::onMouseExit()
{
    if (isDisabledInTree())
        return nullptr;
    CViewRunGuard guard(*this);
    // m_pushed stays true here, so dragging off the button and back on again resumes the same
    // press.
    CError* error = m_pushed ? takePushedLook(false, "hover pushed", false) : unsetState(CString("hover"), false);
    if (!error && !guard.isViewGone())
        error = runCommand(CString("mouse-exit"), nullptr);
    return error ? CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName()) : nullptr;
}

CError* CButton::beginPress(const char* eventName, CAttrMap& attrs)
{
    // Set before the command runs, because onPopupToggle may clear it during the command. Setting
    // it afterwards would revive a press that the popup has ended.
    m_pushed = true;
    CViewRunGuard guard(*this);
    if (CError* error = runCommand(CString(eventName), &attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    // A command may have opened the button's popup, which ends the press.
    if (guard.isViewGone() || !m_pushed)
        return nullptr;
    if (CError* error = takePushedLook(true, "pushed", true))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CButton::endPress(const char* eventName, CAttrMap* attrs)
{
    // Cleared before the command, so that whatever the command triggers already sees the press as
    // over. The look follows only if the view survived.
    m_pushed = false;
    CViewRunGuard guard(*this);
    if (CError* error = runCommand(CString(eventName), attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone())
        return nullptr;
    if (CError* error = takePushedLook(false, "pushed", false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CButton::onMousePress(CAttrMap& attrs)
{
    return beginPress("mouse-press", attrs);
}

CError* CButton::onMousePressR(CAttrMap& attrs)
{
    // Press, release and cancel of the right button share this test, so they are either all
    // followed or all ignored and m_pushed stays paired.
    return m_isRightClickAllowed ? beginPress("mouse-press-r", attrs) : nullptr;
}

CError* CButton::onMouseRelease(CAttrMap& attrs)
{
    return endPress("mouse-release", &attrs);
}

CError* CButton::onMouseReleaseR(CAttrMap& attrs)
{
    return m_isRightClickAllowed ? endPress("mouse-release-r", &attrs) : nullptr;
}

CError* CButton::onMouseCancel()
{
    return endPress("mouse-cancel", nullptr);
}

CError* CButton::onMouseCancelR()
{
    return m_isRightClickAllowed ? endPress("mouse-cancel-r", nullptr) : nullptr;
}

CError* CButton::onMouseXbuttonRelease(CAttrMap& attrs)
{
    CViewRunGuard guard(*this);
    // The bound command runs for every extra button, even where stepping is not allowed; the flag
    // only gates the selection step below.
    if (CError* error = runCommand(CString("mouse-xbutton-release"), &attrs))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone() || !m_isXButtonAllowed)
        return nullptr;
    // Button 1 steps forward and button 2 back. A missing or unreadable number becomes 0 and steps
    // nothing.
    const int32_t xbutton = CIntegerText::readOr(attrs.findOrInsertCStr("xbutton")->value, 0);
    if (xbutton != 1 && xbutton != 2)
        return nullptr;
    if (CError* error = stepSelection(xbutton == 1 ? 1 : -1, true))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CButton::onMouseWheel(CAttrMap& attrs)
{
    CAttrMap step;
    // The wheel is replayed as an extra button: a positive delta becomes button 1, anything else
    // button 2. Bound commands therefore see "mouse-xbutton-release" with "xbutton" only, and
    // "is-x-button-allowed" gates the wheel as well.
    step.setInt("xbutton", attrs.findOrInsertCStr("delta")->value.toDouble() > 0.0 ? 1 : 2);
    return onMouseXbuttonRelease(step);
}

// --- popups and item lists ---

CError* CButton::onPopupToggle(CAttrMap& attrs)
{
    if (CError* error = CFrame::onPopupToggle(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    if (!isPopupOpen())
        return nullptr;
    // An open popup makes the button active and ends the press.
    if (CError* error = setAttrInt(CString("is-active"), 1, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // beginPress checks this flag after its command; if it stayed true, the press would put
    // "pushed" back on while the popup is open.
    m_pushed = false;
    if (CError* error = takePushedLook(false, "pushed", false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onPopupClosed()
{
    if (CError* error = CFrame::onPopupClosed())
        return CError::add(error, ZYN_HERE, getFullName());
    // Goes through attrIsActive, so the activity parameter also returns to 0.0 when it is bound.
    if (CError* error = setAttrInt(CString("is-active"), 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

bool CButton::fetchItems(CPtrArray<CString>& items)
{
    // False means that there is no list, while an existing list without items gives true and an
    // empty array. The press and release checks depend on the difference.
    CDynListObject* list = m_itemList.get();
    if (!list)
        return false;
    list->fetchItems(0, items, 0);
    return true;
}

CError* CButton::updateTitle()
{
    bool listEmpty = false;
    // Without a list listEmpty stays false, so a plain button is not disabled for having no items.
    // A single "---" counts as an empty list.
    if (CDynListObject* list = m_itemList.get()) {
        CPtrArray<CString> items;
        list->fetchItems(0, items, list->fetchMode());
        listEmpty = items.isEmpty() || (items.count() == 1 && *items[0] == CString("---"));
    }
    const CString& title = getAttrString("title");
    const bool undefined = listEmpty || title == CString("---") || title == CString("?");
    if (CError* error = setAttrInt(CString("is-value-undefined"), undefined ? 1 : 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    // The handler of this attribute updates the disabled state, so a list that loses its last item
    // also disables the button.
    if (CError* error = setAttrInt(CString("is-item-list-empty"), listEmpty ? 1 : 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onItemListUpdated()
{
    if (CError* error = updateTitle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onPopupToggleCheckPress(CAttrMap& attrs)
{
    CPtrArray<CString> items;
    // The counterpart of onPopupToggleCheckRelease: up to two items are left for the release,
    // three or more open the popup now. A button without a list also raises "popup-toggle".
    if (fetchItems(items) && items.count() <= 2)
        return nullptr;
    if (CError* error = runEvent(CString("popup-toggle"), attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onPopupToggleCheckRelease()
{
    CPtrArray<CString> items;
    // No list, a popup's list, or nothing to flip to.
    if (!fetchItems(items) || items.count() > 2 || items.isEmpty())
        return nullptr;
    // Widened before adding, so the largest 32-bit selection cannot overflow. With two items,
    // selection 0 gives 1, and 1 gives 2, which wraps to 0; a stale or negative selection also
    // ends at 0.
    int64_t next = int64_t(buttonSelectedItem(*this)) + 1;
    if (next < 0 || next >= items.count())
        next = 0;
    if (isNotAvailable(buttonListItem(items, next)))
        return nullptr;
    CAttrMap result;
    result.setInt("index", int32_t(next));
    if (CError* error = runEvent(CString("popup-result"), result))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::stepSelection(int32_t delta, bool combine)
{
    CDynListObject* list = m_itemList.get();
    if (!list)
        return nullptr;
    CPtrArray<CString> items;
    list->fetchItems(0, items, 0);
    const int64_t n = items.count();
    if (n <= 0)
        return nullptr;
    const int64_t current = buttonSelectedItem(*this);
    int64_t index = current;
    bool found = false;
    // At most n steps, so a list with nothing selectable still ends the loop. With four items,
    // going forward from 3 gives 4 and wraps to 0; going back from 0 gives -1 and wraps to 3.
    // Disabled and "[N/A]" items are passed over.
    for (int64_t tries = 0; tries < n && !found; ++tries) {
        index += delta;
        if (index < 0)
            index = n - 1;
        if (index >= n)
            index = 0;
        found = !list->isItemDisabled(0, int32_t(index)) && !isNotAvailable(buttonListItem(items, index));
    }
    // A full circle can end on the item already selected; no event is raised then.
    if (!found || index == current)
        return nullptr;
    CAttrMap result;
    result.setInt("index", int32_t(index));
    result.setInt("combine-changes", combine ? 1 : 0);
    if (CError* error = runEvent(CString("popup-result"), result))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onSharedAttrToggle()
{
    CSharedAttribute* shared = m_sharedAttribute.get();
    if (!shared)
        return nullptr;
    // The target's "attribute" holds the name of the attribute to flip, so the value is looked up
    // in two steps.
    const bool current = shared->getAttrBool(shared->getAttrString("attribute"));
    if (CError* error = shared->storeValue(CString(current ? "false" : "true")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CButton::onPushedChange(bool)
{
    return nullptr;
}

// --- drawing and layout ---

void CButton::draw()
{
    // A picture replaces the frame's drawing altogether and uses the position that
    // handleViewAreaUpdate stored.
    if (m_isPicture)
        drawImage(m_imageIndex, true, m_pictureX, m_pictureY, m_imageSlot, 1.0, false, false, false);
    else
        CFrame::draw();
}

bool CButton::checkDrawable(int32_t frame)
{
    return m_isPicture || CFrame::checkDrawable(frame);
}

CError* CButton::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CFrame::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    // Worked out after the base has taken the new area, since the alignment depends on it.
    if (m_isPicture)
        getAlignedImageCoords(m_imageIndex, true, m_pictureAlignH, m_pictureAlignV, m_imageSlot, m_pictureX,
                              m_pictureY);
    return nullptr;
}

CError* CButton::updateCompactSize()
{
    if (!m_isPicture)
        return nullptr;
    double width = 0.0, height = 0.0;
    getImageSize(m_imageIndex, true, width, height);
    // Image sizes are divided by the UI scale before being published: 48 wide at scale 1.5 gives a
    // "compact-width" of 32.
    const double scale = uiScale();
    if (CError* error = setAttrReal(CString("compact-width"), width / scale, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal(CString("compact-height"), height / scale, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
