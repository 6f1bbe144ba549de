/*
 * Fills a value list with texts taken from the audio interface client and from UI parameters, in
 * the way the "mode" attribute selects. init notes which parameter roles the mode needs, connects
 * the events that make the list stale and creates the parameters as children. Parameters report
 * back through onRegisterUIParam and the activity callbacks, which keep m_roles, and
 * changeActivity derives m_isReady from it. Client events, parameter values, group changes and
 * attributes all end in the base class's rebuild, which calls buildValues here; while m_isReady is
 * false that yields an empty list.
 */
#include "UI/CValueListAudio.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioRound.h"
#include "Core/CAttrMap.h"
#include "Core/CBoundedFormat.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CDynListObject.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIParam.h"

#include <algorithm>

namespace zyn {

namespace {

// The position of a name is cast to Mode in init, so the order here must follow that enumeration.
const char* const kListModeNames[] = {"manual",           "audio-groups",      "audio-curgroup", "audio-channels",
                                      "audio-ins",        "audio-min-max",     "audio-outs",     "audio-routing-labels",
                                      "audio-enum-value", "audio-param-values"};

// Indexed by Role: onRegisterUIParam walks the names up to kRoleCount and uses the position of the
// match as the key in m_roles.
const char* const kRoleParamNames[] = {"ui-param-grouping",     "ui-param-group-names", "ui-param-in-channel-names",
                                       "ui-param-in-routing",   "ui-param-ms-pairs",    "ui-param-sidechain",
                                       "ui-param-channel-mute", "ui-param-value",       "ui-param-group-color"};

// Takes 64-bit input so that callers can pass any count; a negative one becomes 0, which makes the
// loops that use the result run zero times. The limit itself must fit in 32 bits.
int32_t clampCount(int64_t count, int64_t limit)
{
    return int32_t(std::clamp<int64_t>(count, 0, limit));
}

} // namespace

CValueListAudio::CValueListAudio() = default;

CValueListAudio::~CValueListAudio()
{
    m_roles.clear();
}

void CValueListAudio::registerHandlers(CClassInfo& info)
{
    // The base class supplies "update-values", the event that init connects the client's
    // notifications to.
    CValueList::registerHandlers(info);
    info.setAttrHandler("routing-label-show-all-groups",
                        ZYN_ATTR_THUNK(CValueListAudio, attrRoutingLabelShowAllGroups));
    info.setAttrHandler("value-count", ZYN_ATTR_THUNK(CValueListAudio, attrValueCount));
    info.setEventHandler("group-change", ZYN_EVENT_DATA_THUNK(CValueListAudio, onGroupChange));
}

CError* CValueListAudio::init()
{
    if (CError* error = CValueList::init())
        return CError::add(error, ZYN_HERE, getFullName());
    const CString modeText = getAttrString("mode");
    int32_t mode = -1;
    for (int32_t i = 0; i < int32_t(sizeof(kListModeNames) / sizeof(kListModeNames[0])); ++i)
        if (modeText == kListModeNames[i])
            mode = i;
    if (mode < 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CValueListAudio_init_InvalidMode Invalid value list mode specified: %1", modeText);
    m_mode = Mode(mode);
    m_isHideReserve = getAttrBool("is-hide-reserve");

    // This first switch lists the required roles and makes the connections; the parameters are
    // created only by the second one. That order matters because changeActivity judges readiness
    // by the required roles, which have to be complete before a new parameter can report its
    // activity.
    switch (m_mode) {
    case kCurGroup:
        addRequiredParam(kRoleGroupNames);
        bindGroupSelector();
        break;
    case kMinMax: {
        m_format = getAttrString("format");
        m_maxValue = getAttrDouble("max-value");
        m_minValue = getAttrDouble("min-value");
        const CString& id = getAttrString("format-id");
        // The value -1 is more than a default: it makes buildMinMax read the parameter's own
        // element texts, while 1 and 2 are handed to the bridge as the format of a computed
        // position.
        m_formatId = id == "knob-circle" ? 1 : (id == "automation-string" || id == "normal") ? 2 : -1;
        break;
    }
    case kEnumValue:
    case kParamValues: addRequiredParam(kRoleValue); break;
    case kGroups:
    case kChannels:
    case kIns:
    case kOuts:
    case kRoutingLabels: {
        m_client.init(this, CString("ui.interface-client"));
        if (!m_client.get())
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CValueListAudio_updateValues_NoInterfaceClient Unable to locate interface "
                               "client.");
        // The default event serves the input, output and routing label modes; the group and
        // internal channel modes replace it below.
        const char* event = "update-io-channel-counts";
        if (m_mode == kGroups) {
            addRequiredParam(kRoleGroupNames);
            event = "update-group-count";
        } else if (m_mode == kChannels) {
            event = "update-internal-channel-count";
        } else if (m_mode == kRoutingLabels) {
            addRequiredParam(kRoleInRouting);
            addRequiredParam(kRoleGroupNames);
            addRequiredParam(kRoleInChannelNames);
            addRequiredParam(kRoleGrouping);
            const CString labelMode = getAttrString("routing-label-mode");
            if (!CRoutingLabels::parseMode(labelMode, m_routingMode))
                return CError::add(nullptr, ZYN_HERE, getFullName(),
                                   "@zynstr_CValueListAudio_init_InvalidRoutingLabelMode Invalid routing label mode "
                                   "specified: %1",
                                   labelMode);
            // The two modes that list active groups leave the selector unbound here.
            // buildRoutingLabels binds it later, and only if "routing-label-disable-current" is
            // set.
            if (m_routingMode != CRoutingLabels::kActiveGroups &&
                m_routingMode != CRoutingLabels::kActiveGroupsWithChannels)
                bindGroupSelector();
        }
        // The client's event arrives as this object's own "update-values", whose handler in the
        // base class rebuilds the list.
        m_client.connectEvent(CString(event), CString("update-values"));
        break;
    }
    case kManual: break;
    }

    const CString groupSelector = getAttrString("group-selector");
    switch (m_mode) {
    case kGroups:
    case kCurGroup: return createRoleParam("ui-param-group-names", CString("ui.group-names-bridge"), nullptr);
    case kIns: return createRoleParam("ui-param-in-channel-names", CString("ui.in-channel-names-bridge"), nullptr);
    case kMinMax:
    case kEnumValue:
    case kParamValues: {
        const CString bridge = getAttrString("bridge");
        // Without a bridge no parameter is created. The min-max mode then formats its numbers
        // itself, while the two modes that require the value role need a parameter registered from
        // elsewhere.
        return bridge.isEmpty() ? nullptr : createRoleParam("ui-param-value", bridge, &groupSelector);
    }
    case kRoutingLabels: {
        // An optional parameter is created only if its bridge object can be found. One left out
        // gets no entry in m_roles, so it cannot hold back readiness, and buildRoutingLabels sees
        // its table as absent.
        const struct
        {
            const char* name;
            const char* bridge;
            bool isOptional;
        } params[] = {
            {"ui-param-in-channel-names", "ui.in-channel-names-bridge", false},
            {"ui-param-group-names", "ui.group-names-bridge", false},
            {"ui-param-grouping", "ui.grouping-bridge", false},
            {"ui-param-in-routing", "ui.in-routing-bridge", false},
            {"ui-param-ms-pairs", "ui.ms-pairs-bridge", true},
            {"ui-param-sidechain", "ui.sidechain-bridge", true},
            {"ui-param-channel-mute", "ui.sidechain-mute-bridge", true},
        };
        for (const auto& p : params) {
            const CString bridge(p.bridge);
            if (p.isOptional && !findObject(bridge))
                continue;
            if (CError* error = createRoleParam(p.name, bridge, nullptr))
                return error;
        }
        return nullptr;
    }
    default: return nullptr;
    }
}

// The name has to be one of kRoleParamNames, since onRegisterUIParam finds the role by it. The new
// pointer is not stored here; it reaches m_roles through that registration. A null groupSelector
// leaves the attribute out altogether.
CError* CValueListAudio::createRoleParam(const char* name, const CString& bridge, const CString* groupSelector)
{
    CAttrMap attrs;
    attrs.setText(CString("bridge"), bridge);
    if (groupSelector)
        attrs.setText(CString("group-selector"), *groupSelector);
    CUIParam* param = nullptr;
    if (CError* error = createChild(param, getAttrString("ui-param-tag"), CString(name), true, &attrs, nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CValueListAudio::onChildRemoved(CObject* child)
{
    // The entry stays in the map with a null pointer, so roleParam answers null instead of a
    // dangling pointer, and the inactive mark makes the next changeActivity find the roles
    // incomplete until a parameter registers again.
    for (auto* node = m_roles.begin(); node; node = m_roles.next(node)) {
        if (node->value.param == child) {
            node->value.param = nullptr;
            node->value.isActive = false;
        }
    }
    CValueList::onChildRemoved(child);
}

// Reads the selector's current group at once, because the connected event reports only later
// changes. It can be called again when an earlier attempt found no selector.
void CValueListAudio::bindGroupSelector()
{
    m_groupSelector.init(this, CString(), CString(), nullptr, CString("group-selector"));
    m_groupSelector.connectEvent(CString("group-change"), CString("group-change"));
    // Without a selector the list keeps the group it had.
    if (CParamGroupSelector* selector = m_groupSelector.getChecked())
        m_currentGroup = selector->currentGroup();
}

// Answers inactive parameters as well; activeRoleParam is the variant for tables that count only
// while their parameter is active. Both give null for a role that never registered.
CUIParam* CValueListAudio::roleParam(Role role) const
{
    const auto* node = m_roles.find(role);
    return node ? node->value.param : nullptr;
}

CUIParam* CValueListAudio::activeRoleParam(Role role) const
{
    const auto* node = m_roles.find(role);
    return node && node->value.isActive ? node->value.param : nullptr;
}

void CValueListAudio::onRegisterUIParam(CUIParam* param)
{
    const CString& name = param->getAttrString("name");
    for (int32_t role = 0; role < kRoleCount; ++role) {
        if (!(name == kRoleParamNames[role]))
            continue;
        // The pointer is stored before updateActivity so that a callback during that call already
        // finds the parameter. The entry is then looked up afresh instead of reusing the
        // reference, which an insertion into the map in the meantime could have made stale.
        // Parameters with other names are ignored.
        RoleEntry& entry = m_roles.findOrInsert(role)->value;
        entry.param = param;
        const bool active = param->updateActivity();
        m_roles.findOrInsert(role)->value.isActive = active;
        return;
    }
}

void CValueListAudio::onActivateUIParam(CUIParam* param)
{
    changeActivity(param, true);
}

void CValueListAudio::onDeactivateUIParam(CUIParam* param)
{
    changeActivity(param, false);
}

// Ready means that every required role has an entry and that all entries, optional ones included,
// are active. As long as a required role is missing, the list is marked not ready and no rebuild
// takes place.
void CValueListAudio::changeActivity(CUIParam* param, bool active)
{
    const bool wasReadyFlag = m_isReady;
    for (int32_t role : m_requiredRoles) {
        if (!m_roles.find(role)) {
            m_isReady = false;
            return;
        }
    }
    auto allActive = [this] {
        for (const auto* node = m_roles.begin(); node; node = m_roles.next(node))
            if (!node->value.isActive)
                return false;
        return true;
    };
    const bool was = allActive();
    for (auto* node = m_roles.begin(); node; node = m_roles.next(node))
        if (node->value.param == param)
            node->value.isActive = active;
    m_isReady = allActive();
    // A flip of what the entries say, or of what the last build saw.
    if (m_isReady != was || m_isReady != wasReadyFlag) {
        CError* error = rebuild();
        // The activation callbacks return nothing, so an error cannot be passed on and is logged
        // here.
        CError::logAndDelete(error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr);
    }
}

// Any value change of any parameter rebuilds the whole list; rebuild compares the texts, so a
// change that does not show in them raises no event.
CError* CValueListAudio::onHandleUIParam(CUIParam*, int32_t, int32_t)
{
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CValueListAudio::attrRoutingLabelShowAllGroups(CAttrValue& value)
{
    const bool show = value.toBool();
    if (show == m_isShowAllGroups)
        return nullptr;
    m_isShowAllGroups = show;
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// The count sets how many steps buildMinMax produces.
CError* CValueListAudio::attrValueCount(CAttrValue& value)
{
    const int32_t count = value.toInt();
    if (count == m_valueCount)
        return nullptr;
    m_valueCount = count;
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CValueListAudio::onGroupChange(CAttrMap& attrs)
{
    // An index that does not read as an integer becomes -1, which the current-group mode shows as
    // "?".
    const int32_t group = CIntegerText::readOr(attrs.findOrInsertCStr("index")->value, -1);
    if (group == m_currentGroup)
        return nullptr;
    m_currentGroup = group;
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// A missing parameter and an empty text look the same to the caller: "?" if unknownWhenEmpty is
// set, otherwise an empty string.
CString CValueListAudio::roleText(Role role, int32_t element, int32_t mode, bool unknownWhenEmpty) const
{
    CString text;
    if (CUIParam* param = roleParam(role))
        param->getValueText(element, text, mode);
    if (text.isEmpty() && unknownWhenEmpty)
        text = "?";
    return text;
}

CError* CValueListAudio::buildValues(CPtrArray<CString>& texts)
{
    // Clearing also removes the leading items that rebuild put in, so the list is empty until the
    // roles are ready. Returning no error matters: rebuild then stores the empty list, whereas a
    // failure would keep the old texts.
    if (!m_isReady) {
        texts.clear();
        return nullptr;
    }
    CAudioInterfaceClient* client = m_client.get();
    switch (m_mode) {
    case kManual: return CValueList::buildValues(texts);
    case kGroups: {
        const int32_t groups = clampCount(client ? client->groupCount() : 0, kMaxValueCount);
        for (int32_t g = 0; g < groups; ++g)
            texts.add(new CString(roleText(kRoleGroupNames, g)));
        break;
    }
    case kCurGroup:
        texts.add(new CString(m_currentGroup == -1 ? CString("?") : roleText(kRoleGroupNames, m_currentGroup)));
        break;
    case kChannels: {
        const int32_t channels = clampCount(client ? client->internalChannelCount() : 0, kMaxValueCount);
        for (int32_t k = 0; k < channels; ++k)
            texts.add(new CString(CRoutingLabels::channelLetter(k)));
        break;
    }
    case kIns: {
        const int32_t inputs = clampCount(client ? client->inputChannelCount() : 0, kMaxValueCount);
        // The sidechain channels are the last inputs. With 6 inputs, 2 of them sidechain, the
        // first is 4, so the names of inputs 4 and 5 are put in parentheses.
        const int64_t firstSidechain = int64_t(inputs) - (client ? client->sidechainChannelCount() : 0);
        for (int32_t i = 0; i < inputs; ++i) {
            CString name = roleText(kRoleInChannelNames, i);
            if (i >= firstSidechain) {
                CString enclosed("(");
                enclosed.append(name);
                enclosed.append(")");
                name = enclosed;
            }
            texts.add(new CString(name));
        }
        break;
    }
    case kMinMax: buildMinMax(texts); break;
    case kOuts: {
        const int32_t outputs = clampCount(client ? client->outputChannelCount() : 0, kMaxValueCount);
        // Outputs are numbered from 1, so two of them give "OUT1" and "OUT2".
        for (int32_t j = 1; j <= outputs; ++j) {
            CString* text = texts.add(new CString("OUT"));
            text->append(CString::fromInt(j));
        }
        break;
    }
    case kRoutingLabels:
        if (CError* error = buildRoutingLabels(texts))
            return CError::add(error, ZYN_HERE, getFullName());
        break;
    case kEnumValue: buildEnumValues(texts); break;
    case kParamValues:
        if (CUIParam* param = roleParam(kRoleValue)) {
            const int32_t elements = clampCount(param->getElementCount(), kMaxValueCount);
            for (int32_t m = 0; m < elements; ++m)
                texts.add(new CString(roleText(kRoleValue, m, 1, false)));
        }
        break;
    }
    return nullptr;
}

void CValueListAudio::buildMinMax(CPtrArray<CString>& texts) const
{
    const int32_t count = clampCount(m_valueCount, kMaxValueCount);
    CUIParam* param = roleParam(kRoleValue);
    for (int32_t m = 0; m < count; ++m) {
        // Spreads the steps evenly over 0 to 1, both ends included. With 5 steps from -60 to 0,
        // step 1 has x = 0.25 and shows -45. A single step takes the middle, since count - 1 would
        // be a division by zero.
        const double x = count == 1 ? 0.5 : double(m) / double(count - 1);
        CString text;
        if (param && m_formatId == -1)
            text = roleText(kRoleValue, m, 0, false);
        else if (param && param->bridge())
            param->bridge()->formatNormalizedValue(text, x, 0, m_formatId);
        else if (!param)
            CBoundedFormat::formatReal(text, m_format, m_minValue + x * (m_maxValue - m_minValue));
        // A parameter without a bridge leaves the text empty unless the format is -1; it is added
        // all the same, so the list keeps one item per step.
        texts.add(new CString(text));
    }
}

void CValueListAudio::buildEnumValues(CPtrArray<CString>& texts) const
{
    CUIParam* param = roleParam(kRoleValue);
    if (!param)
        return;
    // Held in 64 bits so that neither hi - lo nor the cut below can overflow, whatever 32-bit ends
    // the parameter reports.
    int64_t lo = 0;
    int64_t hi = 0;
    const bool indexMode = getAttrBool("is-enum-index-mode");
    if (indexMode) {
        lo = getAttrInt("enum-min-index");
        hi = getAttrInt("enum-max-index");
    } else {
        lo = CAudioRound::toInt32(param->getMinValue(0));
        hi = CAudioRound::toInt32(param->getMaxValue(0));
    }
    // A single value or a reversed range adds no items, and neither does an upper end of exactly
    // 8388608.
    if (hi == 8388608 || hi - lo < 1)
        return;
    // Keeps at most kMaxEnumValues items, counted from the lower end.
    hi = std::min(hi, lo + kMaxEnumValues - 1);
    const bool addEmpty = isAddEmptyValue();
    bool numeric = false;
    for (int64_t v = lo; v <= hi; ++v) {
        if (indexMode) {
            texts.add(new CString(roleText(kRoleValue, int32_t(v), 0, false)));
            continue;
        }
        CString text;
        if (numeric) {
            // Zero is left out when the list starts with "---". For the range 0 to 3 the numbers
            // added are then 1, 2 and 3.
            if (v == 0 && addEmpty)
                continue;
            text = CString::fromInt(int32_t(v));
            // The number is written on both sides of the separator because rebuild cuts at its
            // last occurrence: with "|", the item "2|2" is shown as "2" and stays whole in the raw
            // texts.
            if (!separator().isEmpty() && addEmpty) {
                text.append(separator());
                text.append(CString::fromInt(int32_t(v)));
            }
        } else if (param->bridge()) {
            param->bridge()->formatPlainValue(text, double(v), 0, 0);
        }
        // If the very first value reads "Reserve", the range has no usable names and the list
        // switches to plain numbers. Stepping v back makes the loop visit lo again, this time as a
        // number; the switch happens once, as numeric is then set.
        if (v == lo && !numeric && text == "Reserve") {
            numeric = true;
            --v;
            continue;
        }
        // A "Reserve" after the first value ends the list, so nothing behind it is added either.
        if (m_isHideReserve && text == "Reserve")
            break;
        texts.add(new CString(text));
    }
}

// Gathers names, tables and group state into one Input and leaves the wording to
// CRoutingLabels::build. An error on the way returns before that call, and rebuild then keeps the
// texts it had.
CError* CValueListAudio::buildRoutingLabels(CPtrArray<CString>& texts)
{
    CRoutingLabels::Input in;
    in.mode = m_routingMode;
    CAudioInterfaceClient* client = m_client.get();
    in.inputCount = clampCount(client ? client->inputChannelCount() : 0, kMaxValueCount);
    for (int32_t i = 0; i < in.inputCount; ++i)
        in.inputNames.add(new CString(roleText(kRoleInChannelNames, i, 0, false)));

    // A table may hold fewer elements than there are channels (a grouping
    // gives the first eight); the channels past it read what the audio side
    // reads there, so every internal channel is labelled.
    auto readInts = [](CUIParam* param, CArray<int32_t>& out, int32_t atLeast = 0) {
        const int32_t stored = param ? param->getElementCount() : 0;
        // With 8 stored elements and atLeast 12, 12 are read; with 16 stored, all 16. A null
        // parameter gives an empty table whatever atLeast says.
        const int32_t n = param ? clampCount(stored > atLeast ? stored : atLeast, kMaxValueCount) : 0;
        for (int32_t e = 0; e < n; ++e)
            out.add(CAudioRound::toInt32(param->getPlainValue(e).v[0]));
    };
    readInts(roleParam(kRoleInRouting), in.inputRouting);
    readInts(roleParam(kRoleGrouping), in.grouping, client ? client->internalChannelCount() : 0);
    // The separate flags tell the builder that a table is in force even if it holds no elements;
    // an inactive parameter counts as absent.
    if (CUIParam* pairs = activeRoleParam(kRoleMsPairs)) {
        in.hasPairs = true;
        readInts(pairs, in.pairs);
    }
    if (CUIParam* sidechain = activeRoleParam(kRoleSidechain)) {
        in.hasSidechain = true;
        readInts(sidechain, in.sidechain);
    }
    if (CUIParam* mute = activeRoleParam(kRoleChannelMute)) {
        in.hasMute = true;
        const int32_t n = clampCount(mute->getElementCount(), kMaxValueCount);
        for (int32_t c = 0; c < n; ++c)
            in.mute.add(mute->getPlainValue(c).v[0]);
    }
    if (CUIParam* names = roleParam(kRoleGroupNames)) {
        const int32_t n = clampCount(names->getElementCount(), kMaxValueCount);
        for (int32_t g = 0; g < n; ++g)
            in.groupNames.add(new CString(roleText(kRoleGroupNames, g, 0, false)));
    }

    const bool listsGroups =
        m_routingMode == CRoutingLabels::kActiveGroups || m_routingMode == CRoutingLabels::kActiveGroupsWithChannels;
    if (listsGroups) {
        // Tries again on each build in these modes while no selector is found. It has to come
        // before m_currentGroup is copied into the input below, because binding may change it.
        if (getAttrBool("routing-label-disable-current") && (!m_groupSelector.owner() || !m_groupSelector.get()))
            bindGroupSelector();
        if (CUIParam* colors = activeRoleParam(kRoleGroupColor)) {
            // Any dynamic list may give the colour texts; a colour swatch,
            // which is none, is refused like every other object.
            CDynListObject* list = nullptr;
            if (CError* error = findObjectByAttr(list, CString("group-color-swatch"), true))
                return CError::add(error, ZYN_HERE, getFullName());
            list->fetchItems(0, in.colorTexts);
            for (int32_t g : in.grouping)
                if (g >= 0 && !in.groupColors.find(g))
                    in.groupColors.findOrInsert(g)->value = CAudioRound::toInt32(colors->getPlainValue(0, g).v[0]);
        }
    }
    in.currentGroup = m_currentGroup;
    in.showAllGroups = m_isShowAllGroups;
    CRoutingLabels::build(in, texts);
    return nullptr;
}

} // namespace zyn
