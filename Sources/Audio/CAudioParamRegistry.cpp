#include "Audio/CAudioParamRegistry.h"

#include "Audio/CAudioParamCollector.h"
#include "Core/CError.h"

namespace zyn {

CError* CAudioParamRegistry::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_hierarchy = getAttrString("hierarchy");
    m_hierarchy.append(".");
    m_enumerated = getAttrBool("is-enumerated");
    m_master = getAttrBool("is-master");
    if (CError* error = findObjectByAttr(m_collector, "param-collector", true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioParamRegistry::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_collector && !m_registered) {
        m_collector->addRegistry(this);
        m_registered = true;
    }
    return nullptr;
}

void CAudioParamRegistry::deinit()
{
    if (m_collector && m_registered) {
        m_collector->removeRegistry(this);
        m_registered = false;
    }
    CObject::deinit();
}

bool CAudioParamRegistry::offerParam(const CString& fullName, CAudioParam* param)
{
    const int32_t n = m_hierarchy.length();
    if (n >= fullName.length())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (fullName.at(i) != m_hierarchy.at(i))
            return false;
    }
    CCriticalSectionLock hold(m_pendingLock);
    m_pending.add({param, &fullName});
    return true;
}

void CAudioParamRegistry::applyInitialPreset() {}

void CAudioParamRegistry::selectListEntry(const CAudioParamChange&, const CAudioParamChangeContext&) {}

CAudioParam* CAudioParamRegistry::findMember(const CString& key)
{
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    auto* node = m_members.find(key);
    return node ? node->value : nullptr;
}

void CAudioParamRegistry::mergePendingMembers()
{
    CArray<Pending> taken;
    {
        CCriticalSectionLock hold(m_pendingLock);
        taken = m_pending;
        m_pending.clear();
    }
    const int32_t cut = m_hierarchy.length();
    for (int32_t i = taken.count() - 1; i >= 0; --i) {
        const CString key = taken[i].name->mid(cut);
        m_members.findOrInsert(key)->value = taken[i].param;
    }
}

} // namespace zyn
