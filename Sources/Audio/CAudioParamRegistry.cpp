/*
 * Gathers the parameters under one name prefix and sets up the preset banks or the preset list
 * that belong to them. init reads the attributes and loads banks or list, initChilds then
 * registers with the collector, and deinit takes that registration back. Offered parameters are
 * first queued under the pending lock and enter the member map, guarded by the member lock, at the
 * next merge, as when findMember looks one up.
 */
#include "Audio/CAudioParamRegistry.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CStringPair.h"
#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"

namespace zyn {

CAudioParamRegistry::CAudioParamRegistry()
{
    m_nameBridge.owner = this;
}

CAudioParamRegistry::~CAudioParamRegistry()
{
    m_nameBridge.attach(nullptr, nullptr);
    delete m_list;
    m_pending.clear();
    m_histories.clear();
    m_members.clear();
    delete m_shadowHistory;
    delete m_shadow;
    delete m_session;
    delete m_factory;
}

// Callers pass their own __LINE__, since the macro used here would give this helper's line for
// every error.
CError* CAudioParamRegistry::errorHere(CError* error, int32_t line) const
{
    return CError::add(error, __FILE__, line, getFullName());
}

CError* CAudioParamRegistry::init()
{
    if (CError* error = CObject::init())
        return errorHere(error, __LINE__);
    // The closing dot makes the prefix match whole name parts: hierarchy "synth" takes
    // "synth.gain" but not "synthetic.gain".
    m_hierarchy = getAttrString("hierarchy");
    m_hierarchy.append(".");
    const CString& prefix = getAttrString("def-name-prefix");
    m_defNamePrefix = CString();
    m_remaps.clear();
    if (!prefix.isEmpty()) {
        CStringPair* rule = m_remaps.add(new CStringPair());
        rule->newName = prefix;
        m_defNamePrefix = prefix;
        m_defNamePrefix.append(".");
    }
    const CString& remap = getAttrString("def-name-remap");
    if (!remap.isEmpty()) {
        CPtrArray<CString> parts;
        // Rules are pairs parted by spaces, so "osc=wave amp=gain" gives two. A part that does not
        // split into exactly two pieces fails init before the flags and the collector are read.
        remap.split(parts, u' ', true);
        for (const CString* part : parts) {
            CPtrArray<CString> pieces;
            part->split(pieces, u'=', true);
            if (pieces.count() != 2)
                return CError::add(nullptr, ZYN_HERE, getFullName(),
                                   "@zynstr_CAudioParamRegistry_init_InvalidRemap Invalid remapping string '%1' "
                                   "defined.",
                                   remap);
            CStringPair* rule = m_remaps.add(new CStringPair());
            rule->origName = *pieces[0];
            rule->newName = *pieces[1];
        }
    }
    m_master = getAttrBool("is-master");
    m_enumerated = getAttrBool("is-enumerated");
    m_elementEnum = getAttrBool("is-element-enum");
    m_id = getAttrString("id");
    if (CError* error = findObjectByAttr(m_collector, "param-collector", true))
        return errorHere(error, __LINE__);
    m_presetNaming = getAttrString("preset-naming");

    CCriticalSectionLock hold(m_lock);
    m_currentProgram = 0;
    const CString& undoPath = getAttrString("param-undo");
    // The cast gives null for an object of another class just as for none found, and init goes on
    // without an undo object.
    m_undo = undoPath.isEmpty() ? nullptr : dynamic_cast<CAudioParamUndo*>(findObject(undoPath));
    const CString& nameParam = getAttrString("preset-name-param");
    m_presetNameParam = nameParam.isEmpty() ? nullptr : m_collector->getParam(nameParam);
    const CString& groupNames = getAttrString("group-names-param");
    m_groupNamesParam = groupNames.isEmpty() ? nullptr : m_collector->getParam(groupNames);

    if (m_master) {
        delete m_factory;
        delete m_session;
        m_factory = new CAudioPresetBank();
        m_session = new CAudioPresetBank();
        const CString& file = getAttrString("file");
        CError* error = file.isEmpty() ? nullptr : m_factory->readEmbedded(file);
        if (!file.isEmpty() && !error) {
            m_session->assign(*m_factory);
        } else {
            // The failed read may have left the factory bank partly filled, so the still empty
            // session bank is assigned over it. With no file both banks are empty already.
            delete error;
            m_factory->assign(*m_session);
        }
        m_factory->setName("Factory ROM");
        m_session->setName("Session Bank");
        // Program 0 must exist, because the stored default below is written into it.
        if (m_session->count() == 0)
            m_session->addPreset()->setName(fullPresetName("Default"));
        resizeHistories();
        CMemoryBlock stored;
        CLocalData::instance().read("default-preset", stored, CApplicationData::kTypePreset, false);
        if (!stored.isEmpty()) {
            CMemoryReader in(stored.data(), stored.size());
            // Reading into a separate preset leaves program 0 as it was when the record is damaged
            // or carries another registry's id.
            CAudioPreset preset;
            if (CError* e = preset.read(in))
                delete e;
            else if (isOwnPreset(preset))
                m_session->preset(0)->assign(preset);
        }
    } else if (m_enumerated) {
        // A registry that is both master and enumerated does not get here and reads no list.
        if (CError* error = readList())
            return errorHere(error, __LINE__);
    }
    return nullptr;
}

CError* CAudioParamRegistry::readList()
{
    const CString& storeName = getAttrString("store-name");
    if (storeName.isEmpty())
        return nullptr;
    // A leading slash selects the global store and is not part of the item's name: "/Chords" is
    // read there as "Chords".
    const bool global = storeName.at(0) == '/';
    CApplicationData& store = global ? static_cast<CApplicationData&>(CGlobalData::instance())
                                     : static_cast<CApplicationData&>(CLocalData::instance());
    CMemoryBlock item;
    store.read(global ? storeName.mid(1) : storeName, item, CApplicationData::kTypeList, false);
    if (item.isEmpty())
        return nullptr;
    CMemoryReader in(item.data(), item.size());
    int32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    // The count only tells whether a bank follows in the same reader; 0 or less leaves the present
    // list in place.
    if (count <= 0)
        return nullptr;
    delete m_list;
    m_list = new CAudioPresetBank();
    if (CError* e = m_list->read(in))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// Keeps one slot per session program at the same index, so it grows and shrinks only at the end.
// Going from 5 slots to 3 programs removes slots 4 and 3; added slots hold null.
void CAudioParamRegistry::resizeHistories()
{
    const int32_t n = m_session ? m_session->count() : 0;
    while (m_histories.count() > n) {
        CAudioParamUndoHistory* last = m_histories[m_histories.count() - 1];
        m_histories.setCount(m_histories.count() - 1);
        delete last;
    }
    while (m_histories.count() < n)
        m_histories.add(nullptr);
}

CError* CAudioParamRegistry::initChilds()
{
    if (CError* error = CObject::initChilds())
        return errorHere(error, __LINE__);
    if (m_presetNameParam)
        m_nameBridge.attach(m_collector, m_presetNameParam);
    // The flag prevents a second registration when this runs again and tells deinit whether there
    // is one to remove.
    if (m_collector && !m_registered) {
        m_collector->addRegistry(this);
        m_registered = true;
    }
    return nullptr;
}

void CAudioParamRegistry::deinit()
{
    if (m_presetNameParam) {
        if (!m_enumerated && !m_master) {
            CCriticalSectionLock hold(m_memberLock);
            // Offers still queued were given the preset name parameter by offerParam too; without
            // this merge the loop would miss them.
            mergePendingMembers();
            for (auto* node = m_members.begin(); node; node = m_members.next(node)) {
                if (node->value != m_presetNameParam)
                    node->value->removePresetNameParam(m_presetNameParam);
            }
        }
        m_nameBridge.attach(nullptr, nullptr);
    }
    if (m_collector && m_registered) {
        m_collector->removeRegistry(this);
        m_registered = false;
    }
    CObject::deinit();
}

// The name's address is queued, not a copy, so the string must live until the merge has cut its
// key from it. A name no longer than the prefix is refused, which leaves every key at least one
// character.
bool CAudioParamRegistry::offerParam(const CString& fullName, CAudioParam* param)
{
    const int32_t n = m_hierarchy.length();
    if (n >= fullName.length())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (fullName.at(i) != m_hierarchy.at(i))
            return false;
    }
    {
        CCriticalSectionLock hold(m_pendingLock);
        m_pending.add({param, &fullName});
    }
    // Runs after the pending lock is left, since that lock is the innermost and no other may be
    // taken inside it.
    if (m_presetNameParam && !m_master && !m_enumerated && param != m_presetNameParam)
        param->addPresetNameParam(m_presetNameParam);
    return true;
}

CAudioParam* CAudioParamRegistry::findMember(const CString& key)
{
    CCriticalSectionLock hold(m_memberLock);
    mergePendingMembers();
    auto* node = m_members.find(key);
    return node ? node->value : nullptr;
}

void CAudioParamRegistry::mergePendingMembers()
{
    // The queue is copied and emptied under its lock, so new offers can arrive while the map is
    // being filled.
    CArray<Pending> taken;
    {
        CCriticalSectionLock hold(m_pendingLock);
        taken = m_pending;
        m_pending.clear();
    }
    const int32_t cut = m_hierarchy.length();
    // Going backwards, the earliest of several offers with the same key in this batch is written
    // last and stays. With the prefix "synth.", cut is 6 and "synth.osc.gain" gets the key
    // "osc.gain".
    for (int32_t i = taken.count() - 1; i >= 0; --i) {
        const CString key = taken[i].name->mid(cut);
        m_members.findOrInsert(key)->value = taken[i].param;
    }
}

// The notification lives on this call's stack, so a receiver must not keep the pointer.
void CAudioParamRegistry::notifyListeners(const void* source)
{
    CBridgeNotification n;
    n.originator = source;
    n.channelKey = 0;
    notify(&n);
}

// With the id "synth", "Default" becomes "synth:Default".
CString CAudioParamRegistry::fullPresetName(const CString& ownName) const
{
    CString name = m_id;
    name.append(":");
    name.append(ownName);
    return name;
}

} // namespace zyn
