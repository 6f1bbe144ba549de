#pragma once

#include "Core/CTarget.h"
#include "UI/CView.h"

#include <cstdint>

namespace zyn {

class CParamGroupSelector;
class CValueList;

// Element "ui:selector-group-minimal": the compact channel-group selector of
// the minimal interface. Its control array ("value-selector") shows the
// entry of the current group and pops up the list of groups
// ("audio-group-list", entries ending in ";" and the group's number); a
// pick comes back as "popup-result" and selects that group in the group
// selector ("group-selector"). Its hint names the channels of the current
// group ("audio-channel-list") where the template's "%s" stands. Shown only
// while "is-min-infrastructure" is true.
class CSelectorGroupMinimal : public CView
{
public:
    CSelectorGroupMinimal();
    ~CSelectorGroupMinimal() override;

    ZYN_MUST_CHECK CError* initChilds() override;
    ZYN_MUST_CHECK CError* onPopupResult(CAttrMap& attrs) override;

    ZYN_MUST_CHECK CError* attrIsMinInfrastructure(CAttrValue& value);
    ZYN_MUST_CHECK CError* onUpdate();
    ZYN_MUST_CHECK CError* onUpdateHint();

    // Shows the group in the value selector and selects it in the group
    // selector.
    ZYN_MUST_CHECK CError* selectGroup(int32_t group);

    int32_t shownGroup() const { return m_shownGroup; }
    int32_t shownIndex() const { return m_shownIndex; }

    static void registerHandlers(CClassInfo& info);

private:
    // The group selector, or an error naming what is missing.
    ZYN_MUST_CHECK CError* requireGroupSelector(CParamGroupSelector*& selector);

    CTarget<CValueList*> m_channelList;
    CTarget<CValueList*> m_groupList;
    CString m_hintTemplate;
    int32_t m_shownGroup = 0;
    int32_t m_shownIndex = 0;
    CTarget<CParamGroupSelector*> m_groupSelector;
};

} // namespace zyn
