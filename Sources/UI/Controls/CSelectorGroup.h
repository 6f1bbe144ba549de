#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CSelector.h"

#include <cstdint>

namespace zyn {

class CParamGroupSelector;

// Element "ui:selector-group": the row of channel-group buttons. A button's
// group is the number after the last ';' of its "real-title" (from 1), the
// whole title without one. A click makes that group current in the group
// selector ("group-selector"), and the row follows the selector's
// "group-change". It can write "Group" or "No groups" into a label
// ("group-label"). While the right button is held on a button, the button
// at the same position of the opposite row ("group-selector-opposite")
// shows pushed, and releasing it selects that position there. The extra
// mouse buttons step through the row.
class CSelectorGroup : public CSelector
{
public:
    CSelectorGroup();
    ~CSelectorGroup() override;

    ZYN_MUST_CHECK CError* initChilds() override;

    ZYN_MUST_CHECK CError* refreshActiveButton() override;
    ZYN_MUST_CHECK CError* selectButton(int32_t index, bool isUserAction) override;
    ZYN_MUST_CHECK CError* onButtonEnter(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onButtonExit(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onButtonCancelledR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onButtonPressedR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onButtonReleasedR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onButtonXbutton(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onGroupChange(CAttrMap& attrs);

    // Makes the button of a group active, if the row has one.
    ZYN_MUST_CHECK CError* selectButtonOfGroup(int32_t group);
    // Shows or clears the pushed look of the opposite row's button.
    ZYN_MUST_CHECK CError* setOppositeTempPushed(int32_t index, bool pushed);
    // The opposite row, looked up afresh (it may go before this one).
    CSelectorGroup* findOpposite() const;

    int32_t rightPressedIndex() const { return m_rightPressedIndex; }
    // The group number (from 1) of a button, false when it has none.
    bool groupNumberOf(int32_t index, int32_t& number) const;

    static void registerHandlers(CClassInfo& info);

private:
    int32_t m_rightPressedIndex = 0;
    CTarget<CView*> m_groupLabel;
    CTarget<CParamGroupSelector*> m_groupSelector;
};

} // namespace zyn
