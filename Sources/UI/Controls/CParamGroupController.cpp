/*
 * Applies a copy or reset of one channel group to a list of parameter bridges. initChilds builds
 * the list from the children and takes the selector's group, which onGroupChange then keeps
 * current. Both actions follow the same path: actionClient checks the preconditions, the bridges
 * able to act are collected, an undo step is opened, each collected bridge acts under its id, and
 * the step is submitted. Collecting comes first so that no step is opened when no bridge would
 * act.
 */
#include "UI/Controls/CParamGroupController.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CTrace.h"
#include "Other/CParamInterfaceIds.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"

namespace zyn {

CParamGroupController::CParamGroupController() = default;

CParamGroupController::~CParamGroupController()
{
    // After deinit the list is already empty and the loop does nothing.
    while (!m_bridges.isEmpty())
        m_bridges.removeAt(m_bridges.count() - 1);
}

void CParamGroupController::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("group-change", ZYN_EVENT_DATA_THUNK(CParamGroupController, onGroupChange));
    info.setEventHandler("copy-group", ZYN_EVENT_DATA_THUNK(CParamGroupController, onCopyGroup));
    info.setEventHandler("reset-group", ZYN_EVENT_THUNK(CParamGroupController, onResetGroup));
}

CError* CParamGroupController::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_client.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_client.isReportNotFound = true;
    m_groupSelector.init(this, CString(), CString(), nullptr, CString("group-selector"));
    m_groupSelector.isReportNotFound = true;
    m_groupSelector.connectEvent(CString("group-change"), CString("group-change"));
    // The event reports later changes, so the group in force now is read directly; without a
    // selector it starts as 0.
    const CParamGroupSelector* selector = m_groupSelector.getChecked();
    m_currentGroup = selector ? selector->currentGroup() : 0;
    for (int32_t i = 0; i < getChildCount(); ++i) {
        CObject* child = getChild(i);
        const CString& bridgePath = child->getAttrString("bridge");
        if (!bridgePath.isEmpty()) {
            auto* reference = new CTarget<CParamBridge*>();
            // The path is resolved from the child that names it, not from this controller. A child
            // with "bridge" set is finished here, and its "object" is not looked at.
            reference->init(child, bridgePath);
            m_bridges.add(reference);
            continue;
        }
        const CString& objectPath = child->getAttrString("object");
        const auto* other =
            objectPath.isEmpty() ? nullptr : dynamic_cast<CParamGroupController*>(findObject(objectPath));
        // A path that finds nothing, or an object of another type, gives null and is skipped
        // without an error. This controller itself is skipped too, since the loop below would add
        // to the list it is walking. The other's list is taken as it stands now; entries it gains
        // later are not followed.
        if (!other || other == this)
            continue;
        // By the full name the other's reference resolves to, from this
        // controller: the copy never reaches into the other's children.
        for (const CTarget<CParamBridge*>* source : other->m_bridges) {
            auto* reference = new CTarget<CParamBridge*>();
            reference->init(this, source->owner()->resolveObjectName(source->currentPath()));
            m_bridges.add(reference);
        }
    }
    return nullptr;
}

void CParamGroupController::deinit()
{
    // Some references have a child as their owner, so they are dropped before the base class
    // deinit.
    while (!m_bridges.isEmpty())
        m_bridges.removeAt(m_bridges.count() - 1);
    CObject::deinit();
}

CParamBridge* CParamGroupController::bridgeAt(int32_t index) const
{
    return index >= 0 && index < m_bridges.count() ? m_bridges[index]->get() : nullptr;
}

int32_t CParamGroupController::parseCopyTarget(const CString& text)
{
    // Searches backwards for the last ';'. With "Copy;3" it stops at index 4, the rest "3" parses
    // as 3, and the result is group 2. Without a ';' at ends at -1 and the whole text is parsed.
    // The text "0" also gives -1, so callers test for a negative result.
    int32_t at = text.length() - 1;
    while (at >= 0 && text.at(at) != ';')
        --at;
    int32_t number = 0;
    if (!CIntegerText::parse(at < 0 ? text : text.mid(at + 1), number))
        return -1;
    return number - 1;
}

CString CParamGroupController::groupName(CAudioInterfaceClient* client, int32_t group) const
{
    CString name;
    return client->getGroupName(name, group);
}

CAudioInterfaceClient* CParamGroupController::actionClient()
{
    CAudioInterfaceClient* client = m_client.getChecked();
    // The selector's value isn't used here, but it must resolve: without it m_currentGroup is a
    // number nothing keeps up to date.
    if (!client || !m_groupSelector.getChecked() || m_currentGroup < 0) {
        CTrace::write(getFullName(), "Group action without client, selector or current group (%i).",
                      int(m_currentGroup));
        return nullptr;
    }
    return client;
}

CError* CParamGroupController::onGroupChange(CAttrMap& attrs)
{
    // A missing or unreadable "index" selects group 0. A negative one is stored as it is and makes
    // actionClient refuse actions until the group changes again.
    m_currentGroup = CIntegerText::readOr(attrs.findOrInsertCStr("index")->value, 0);
    return nullptr;
}

CError* CParamGroupController::onCopyGroup(CAttrMap& attrs)
{
    const int32_t target = parseCopyTarget(attrs.findOrInsertCStr("text")->value.toText());
    // Covers unreadable text and a copy of the group onto itself, before the client is looked up
    // or anything is traced.
    if (target < 0 || target == m_currentGroup)
        return nullptr;
    CAudioInterfaceClient* client = actionClient();
    if (!client)
        return nullptr;
    CArray<CParamBridge*> acting;
    // Entries that don't resolve are passed over, and each remaining bridge decides for itself
    // whether it can copy between these two groups.
    for (int32_t i = 0; i < m_bridges.count(); ++i)
        if (CParamBridge* bridge = bridgeAt(i); bridge && bridge->canCopyGroup(m_currentGroup, target))
            acting.add(bridge);
    if (acting.isEmpty())
        return nullptr;
    CString title("Group ");
    // For groups named "A" and "B" and the set name "EQ" the title becomes "Group A to B copy
    // (EQ)"; without a set name the bracketed part is left out.
    title.append(groupName(client, m_currentGroup));
    title.append(CString(" to "));
    title.append(groupName(client, target));
    title.append(CString(" copy"));
    const CString& setName = getAttrString("title");
    if (!setName.isEmpty()) {
        title.append(CString(" ("));
        title.append(setName);
        title.append(CString(")"));
    }
    const uint32_t step = client->createUndoData(title, false, -1);
    // When no step was made the bridges get -1 as the undo id, and the copy still goes ahead.
    const int32_t undoId = step == CParamInterfaceIds::kNone ? -1 : int32_t(step);
    for (CParamBridge* bridge : acting)
        bridge->copyGroup(m_currentGroup, target, undoId);
    // Submitted after the last bridge has acted, so the whole copy forms one step; with no step
    // there is nothing to submit.
    if (undoId != -1)
        client->submitUndoData(step, CString());
    return nullptr;
}

CError* CParamGroupController::onResetGroup()
{
    CAudioInterfaceClient* client = actionClient();
    if (!client)
        return nullptr;
    CArray<CParamBridge*> acting;
    // Collected before the step is opened, as in onCopyGroup, but with just the current group to
    // ask about.
    for (int32_t i = 0; i < m_bridges.count(); ++i)
        if (CParamBridge* bridge = bridgeAt(i); bridge && bridge->canResetGroup(m_currentGroup))
            acting.add(bridge);
    if (acting.isEmpty())
        return nullptr;
    const CString& setName = getAttrString("title");
    CString title;
    // The set name leads here: "EQ" and group "A" give "EQ (A) reset", and without a set name the
    // title is "Group A reset".
    if (!setName.isEmpty()) {
        title = setName;
        title.append(CString(" ("));
        title.append(groupName(client, m_currentGroup));
        title.append(CString(") reset"));
    } else {
        title = "Group ";
        title.append(groupName(client, m_currentGroup));
        title.append(CString(" reset"));
    }
    const uint32_t step = client->createUndoData(title, false, -1);
    const int32_t undoId = step == CParamInterfaceIds::kNone ? -1 : int32_t(step);
    // All bridges share one undo id, so a single undo covers the whole reset.
    for (CParamBridge* bridge : acting)
        bridge->resetValues(m_currentGroup, -1, undoId, false, false);
    if (undoId != -1)
        client->submitUndoData(step, CString());
    return nullptr;
}

} // namespace zyn
