#include "Audio/CAudioProcessDefBase.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Core/CError.h"
#include "Core/CStringMap.h"

namespace zyn {

namespace {

int32_t leadingCarets(const CString& name)
{
    int32_t n = 0;
    while (name.at(n) == '^')
        ++n;
    return n;
}

int32_t lastDot(const CString& text)
{
    for (int32_t i = text.length() - 1; i >= 0; --i)
        if (text.at(i) == '.')
            return i;
    return -1;
}

} // namespace

CString& resolveParamName(CString& out, const CString& name, const CString& ownerPath)
{
    if (name.at(0) == '/') {
        out = name.mid(1);
        return out;
    }
    CString base = ownerPath;
    const int32_t carets = leadingCarets(name);
    for (int32_t i = 0; i < carets; ++i) {
        const int32_t dot = lastDot(base);
        base = dot >= 0 ? base.mid(0, dot) : CString();
    }
    out = base;
    if (carets < name.length()) {
        if (name.at(carets) != '.')
            out.append(".");
        out.append(name.mid(carets));
    } else if (name.isWide()) {
        out.widen();
    }
    return out;
}

CError* CAudioProcessDefBase::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_multibandFreqParam = getAttrString("multiband-freq-param");
    m_multibandCountParam = getAttrString("multiband-count-param");
    m_stackParam = getAttrString("stack-param");
    m_isStacked = getAttrBool("is-stacked");
    m_isSmoothUpdate = getAttrBool("is-smooth-update");
    m_stackIndexShift = getAttrInt("stack-index-shift");
    m_isMultiband = getAttrBool("is-multiband");
    m_isTerminalWhole = getAttrBool("is-terminal-whole");
    m_isChannelStack = getAttrBool("is-channel-stack");
    m_isPrototype = getAttrBool("is-prototype");
    m_isOutOfOrder = getAttrBool("is-outoforder");
    m_isGroup0 = getAttrBool("is-group0");
    m_isElement0 = getAttrBool("is-element0");
    m_bypassStateId = getAttrInt("bypass-state-id");
    m_useAllParamGroups = getAttrBool("use-all-param-groups");
    m_useAllParamElements = getAttrBool("use-all-param-elements");
    m_useTimeShift = getAttrBool("use-time-shift");
    m_isWeightedInput = getAttrBool("is-weighted-input");
    if (m_stackIndexShift < 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioProcessDefBase_init_InvalidStackIndexShift Invalid stack index shift value "
                           "'%1' specified.",
                           CString::fromInt(m_stackIndexShift));
    return nullptr;
}

void CAudioProcessDefBase::addParamEntry(CAudioParamDef* def, const CString& prefix)
{
    CAudioParamDefEntry* entry = m_paramEntries.add(new CAudioParamDefEntry());
    entry->def = def;
    entry->relativeName = prefix;
    entry->relativeName.append(def->getAttrString("name"));
}

CError* CAudioProcessDefBase::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    CStringMap<CAudioParamAllocDef*> byName;
    for (int32_t i = 0; i < getChildCount(); ++i) {
        CObject* child = getChild(i);
        if (auto* alloc = dynamic_cast<CAudioParamAllocDef*>(child)) {
            m_reservations.findOrInsert(alloc->index())->value = alloc;
            byName.findOrInsert(alloc->paramName())->value = alloc;
        } else if (auto* remap = dynamic_cast<CAudioParamRemapDef*>(child)) {
            m_remappings.add(remap);
        } else if (auto* filter = dynamic_cast<CAudioParamFilterDef*>(child)) {
            m_paramFilters.add(filter);
        } else if (child->getTag() == "core:object") {
            // A parameter group: its own parameters only, no deeper levels.
            CString prefix(".");
            prefix.append(child->getAttrString("name"));
            prefix.append(".");
            for (int32_t k = 0; k < child->getChildCount(); ++k)
                if (auto* def = dynamic_cast<CAudioParamDef*>(child->getChild(k)))
                    addParamEntry(def, prefix);
        } else if (auto* def = dynamic_cast<CAudioParamDef*>(child)) {
            addParamEntry(def, ".");
        }
    }

    CPtrArray<CString> names;
    getAttrString("smooth-update-params").split(names, u',', true);
    for (const CString* name : names)
        if (auto* node = byName.find(*name))
            m_smoothUpdateIndices.add(node->value->index());

    for (const CAudioParamDefEntry* entry : m_paramEntries)
        if (auto* node = byName.find(entry->def->getAttrString("name")))
            node->value->setParamDef(entry->def);

    return checkRemapCycles();
}

void CAudioProcessDefBase::registerParams(const CString& processPath, CAudioParamCollector& collector,
                                          double time) const
{
    CAudioParamChangeContext context;
    context.immediate = true;
    context.time = time;
    CString name;
    for (const CAudioParamDefEntry* entry : m_paramEntries) {
        const CAudioParamInfo& info = entry->def->info();
        // Storable and persistent parameters are global too; a private one is
        // bound by each process as a copy of its own.
        if (!info.isGlobal() && !info.isStorable() && !info.isPersistent())
            continue;
        name = processPath;
        name.append(entry->relativeName);
        if (collector.isRemapped(name))
            continue;
        collector.getParam(name)->setInfo(info, nullptr, context);
    }
}

// Process creation enters every remapping pair in the collector's table,
// which refuses a pair that would close a cycle. Names of one definition
// resolve against the same process path, so such a pair is found here, when
// the definitions load, by the same rule: pairs in order, the latest pair of
// a name replacing an earlier one, a name mapped to itself ending its chain.
// The path used has more levels than any name climbs, and level names no
// written name can hold, so two names meet here exactly when they meet for
// every process path.
CError* CAudioProcessDefBase::checkRemapCycles() const
{
    int32_t climb = 0;
    for (const CAudioParamRemapDef* remap : m_remappings)
        for (const CStringPair* pair : remap->pairs()) {
            const int32_t a = leadingCarets(pair->origName);
            const int32_t b = leadingCarets(pair->newName);
            climb = a > climb ? a : climb;
            climb = b > climb ? b : climb;
        }
    CString owner("\x01");
    for (int32_t i = 0; i < climb; ++i)
        owner.append(".\x01");

    CStringMap<CString> table;
    CString name;
    CString target;
    for (const CAudioParamRemapDef* remap : m_remappings)
        for (const CStringPair* pair : remap->pairs()) {
            resolveParamName(name, pair->origName, owner);
            resolveParamName(target, pair->newName, owner);
            // The table holds no cycle, so this walk ends.
            for (const CString* at = &target; at && !(name == target);) {
                if (*at == name)
                    return CError::add(nullptr, ZYN_HERE, getFullName(),
                                       "@zynstr_CAudioProcessDefBase_initChilds_CyclicRemap Remapping parameter '%1' "
                                       "to '%2' makes a cycle.",
                                       pair->origName, pair->newName);
                const auto* node = table.find(*at);
                at = node && !(node->value == *at) ? &node->value : nullptr;
            }
            table.findOrInsert(name)->value = target;
        }
    return nullptr;
}

} // namespace zyn
