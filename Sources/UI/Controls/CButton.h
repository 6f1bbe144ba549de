#pragma once

#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/Controls/CFrame.h"

#include <cstdint>

namespace zyn {

class CDynListObject;
class CSharedAttribute;

// The element "ui:button-base": push button, toggle, checkbox, picture
// button and list button. A frame (or, with "is-picture", one image of its
// image set) that the mouse drives through the view states "hover",
// "pushed", "temp-pushed" and "active"; what a click does is view commands
// bound to the mouse events it runs.
//
// - Active flag ("is-active"): shown as the state "active" (the opposite
//   with "is-inverse"), written as 1.0 or 0.0 to the ui-param
//   ".ui-param-activity" as one edit, and taken from it without writing back.
// - Item list ("item-list", a dynamic list or a value list): the button
//   publishes "is-item-list-empty" (no real item: disabled) and
//   "is-value-undefined"; a press opens its popup unless the list has two
//   items or fewer, which a release steps through instead; extra buttons and
//   the wheel step through the selectable items ("is-x-button-allowed").
//   Choices leave as "popup-result" with "index".
// - Shared attribute ("shared-attribute"): "shared-attr-toggle" stores the
//   opposite of its boolean value in application data.
//
// Disabled: the view's "is-disabled", an inactive activity ui-param or an
// empty item list, decided in one place (the update handler's).
class CButton : public CFrame, public CUIParamUpdateHandler
{
public:
    CButton();
    ~CButton() override;

    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // --- view operations ---
    ZYN_MUST_CHECK CError* attrIsDisabled(CAttrValue& value) override;
    ZYN_MUST_CHECK CError* onMouseCancel() override;
    ZYN_MUST_CHECK CError* onMouseCancelR() override;
    ZYN_MUST_CHECK CError* onMouseEnter() override;
    ZYN_MUST_CHECK CError* onMouseExit() override;
    ZYN_MUST_CHECK CError* onMousePress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePressR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseReleaseR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseXbuttonRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onPopupClosed() override;
    ZYN_MUST_CHECK CError* onPopupToggle(CAttrMap& attrs) override;
    void draw() override;
    bool checkDrawable(int32_t frame) override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    ZYN_MUST_CHECK CError* updateCompactSize() override;

    // --- handlers ---
    ZYN_MUST_CHECK virtual CError* attrImageSetIndex(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsItemListEmpty(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsActive(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsTempPushed(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrSelectedItem(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTitle(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrUiStyleShadowHidden(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* onItemListUpdated();
    ZYN_MUST_CHECK virtual CError* onPopupToggleCheckPress(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onPopupToggleCheckRelease();
    ZYN_MUST_CHECK virtual CError* onSharedAttrToggle();

    // Steps the item-list selection by delta over the selectable items and
    // raises "popup-result" ("index", "combine-changes") when it moved.
    ZYN_MUST_CHECK virtual CError* stepSelection(int32_t delta, bool combine);
    // Told true when the button takes its pushed look, false when it drops it.
    ZYN_MUST_CHECK virtual CError* onPushedChange(bool pushed);

    // The active flag; with writeParam the activity ui-param follows as one
    // edit.
    ZYN_MUST_CHECK CError* setActive(bool active, bool writeParam);
    ZYN_MUST_CHECK CError* updateShadowHidden(bool pushedLook);
    // The caption flags "is-value-undefined" and "is-item-list-empty".
    ZYN_MUST_CHECK CError* updateTitle();

    bool isActiveFlag() const { return m_active; }
    bool isPushed() const { return m_pushed; }
    bool isTempPushed() const { return m_tempPushed; }
    bool isPicture() const { return m_isPicture; }
    bool isItemListEmpty() const { return m_isItemListEmpty; }
    int32_t imageIndex() const { return m_imageIndex; }
    int32_t activityIndex() const { return m_activityIndex; }
    void picturePosition(int32_t& x, int32_t& y) const
    {
        x = m_pictureX;
        y = m_pictureY;
    }
    // The list's items (list 0), or null when "item-list" names none.
    CDynListObject* itemList() { return m_itemList.get(); }

    static void registerHandlers(CClassInfo& info);

    // The marker list items carry that cannot be chosen.
    static bool isNotAvailable(const CString& item);

protected:
    ZYN_MUST_CHECK CError* onUIParamUpdate(const CUIParamUpdateInfo& info) override;
    bool isDisabledByControl() const override { return m_isItemListEmpty; }

    // The end of every press: state, hook and shadow dropped after the
    // commands bound to the event ran.
    ZYN_MUST_CHECK CError* endPress(const char* eventName, CAttrMap* attrs);
    ZYN_MUST_CHECK CError* beginPress(const char* eventName, CAttrMap& attrs);
    ZYN_MUST_CHECK CError* takePushedLook(bool pushedLook, const char* states, bool set);

private:
    // The items of list 0 (the list's mode flag cleared first); false
    // when the list does not resolve.
    bool fetchItems(CPtrArray<CString>& items);

    int32_t m_pictureAlignH = -1;
    int32_t m_pictureAlignV = -1;
    int32_t m_imageIndex = 0;
    bool m_active = false;
    bool m_isInverse = false;
    bool m_isCheckbox = false;
    bool m_isPicture = false;
    bool m_pushed = false;
    bool m_isRightClickAllowed = false;
    bool m_tempPushed = false;
    bool m_isXButtonAllowed = false;
    bool m_isItemListEmpty = false;
    CTarget<CDynListObject*> m_itemList;
    int32_t m_pictureX = 0;
    int32_t m_pictureY = 0;
    CTarget<CSharedAttribute*> m_sharedAttribute;
    int32_t m_activityIndex = -1;
    int32_t m_imageSlot = 0;
};

} // namespace zyn
