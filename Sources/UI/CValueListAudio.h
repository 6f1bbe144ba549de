#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CTarget.h"
#include "UI/CRoutingLabels.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CValueList.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CParamGroupSelector;

// Element "ui:value-list": a value list whose texts come from the audio
// side ("mode"): group names, the current group's name, channel letters,
// input and output names, values spread between two limits, the texts of an
// enumeration, every element's value text, or the routing labels. It follows
// the interface client's channel counts, the channel-group selector and the
// ui-params it creates as its children (one per role), and rebuilds all its
// texts whenever one of them changes.
//
// The list is ready, and builds texts, while every required role has a
// ui-param and every registered ui-param is active; otherwise it is empty,
// leading texts included.
class CValueListAudio : public CValueList, public CUIParamUpdateHandler
{
public:
    enum Mode : int32_t {
        kManual = 0,
        kGroups,
        kCurGroup,
        kChannels,
        kIns,
        kMinMax,
        kOuts,
        kRoutingLabels,
        kEnumValue,
        kParamValues,
    };

    enum Role : int32_t {
        kRoleGrouping = 0,
        kRoleGroupNames,
        kRoleInChannelNames,
        kRoleInRouting,
        kRoleMsPairs,
        kRoleSidechain,
        kRoleChannelMute,
        kRoleValue,
        kRoleGroupColor,
        kRoleCount,
    };

    // Bounds on what the definitions and parameters may ask a list to hold.
    static constexpr int32_t kMaxValueCount = 4096;
    static constexpr int64_t kMaxEnumValues = 65536;

    CValueListAudio();
    ~CValueListAudio() override;

    ZYN_MUST_CHECK CError* init() override;
    // A role's ui-param that goes leaves its role.
    void onChildRemoved(CObject* child) override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrRoutingLabelShowAllGroups(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrValueCount(CAttrValue& value);
    ZYN_MUST_CHECK CError* onGroupChange(CAttrMap& attrs);

    void addRequiredParam(Role role) { m_requiredRoles.add(role); }
    // Follows the list's "group-selector" and takes its current group.
    void bindGroupSelector();

    Mode mode() const { return m_mode; }
    int32_t currentGroup() const { return m_currentGroup; }
    bool isReady() const { return m_isReady; }
    // The ui-param of a role, or null.
    CUIParam* roleParam(Role role) const;

    static void registerHandlers(CClassInfo& info);

protected:
    ZYN_MUST_CHECK CError* buildValues(CPtrArray<CString>& texts) override;

    void onRegisterUIParam(CUIParam* param) override;
    void onActivateUIParam(CUIParam* param) override;
    void onDeactivateUIParam(CUIParam* param) override;
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;

private:
    struct RoleEntry
    {
        bool isActive = false;
        CUIParam* param = nullptr;
    };

    ZYN_MUST_CHECK CError* createRoleParam(const char* name, const CString& bridge, const CString* groupSelector);
    void changeActivity(CUIParam* param, bool active);
    // The role's text of an element (mode 0 unless given), "?" when empty
    // and asked for.
    CString roleText(Role role, int32_t element, int32_t mode = 0, bool unknownWhenEmpty = true) const;
    // Whether the role takes part: registered with an active ui-param.
    CUIParam* activeRoleParam(Role role) const;
    ZYN_MUST_CHECK CError* buildRoutingLabels(CPtrArray<CString>& texts);
    void buildMinMax(CPtrArray<CString>& texts) const;
    void buildEnumValues(CPtrArray<CString>& texts) const;

    int32_t m_currentGroup = -1;
    CString m_format;
    int32_t m_formatId = -1;
    CTarget<CParamGroupSelector*> m_groupSelector;
    CTarget<CAudioInterfaceClient*> m_client;
    bool m_isReady = true;
    bool m_isHideReserve = false;
    bool m_isShowAllGroups = false;
    Mode m_mode = kManual;
    CIntMap<RoleEntry> m_roles;
    CArray<int32_t> m_requiredRoles;
    CRoutingLabels::Mode m_routingMode = CRoutingLabels::kFull;
    int32_t m_valueCount = 0;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
};

} // namespace zyn
