/*
 * Turns listener requests into on and off switches of the sources' enable parameters. Requests are
 * only recorded as signed deltas, in the collector's own list or in an export slot's record, and
 * processBlock later applies them. Both routes meet in applyListenerChange, which keeps the count
 * and decides on the switch. When the export-slot parameter changes, applyExportSlots releases and
 * claims slots and moves their listener counts off and onto the sources. init must have found the
 * environment and the parameter collector before any of this runs.
 */
#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioVizExportSlot.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CError.h"
#include "Other/CAudioVizData.h"

#include <cmath>
#include <cstdint>

namespace zyn {

namespace {

const char kEnableVizPath[] = "audio.param-enable-viz";
const char kEnableSuffix[] = "-enable";
const char kGroupNamesParam[] = "plugin.modMain.io-params.group-names";
const char kInstanceNameParam[] = "plugin.modMain.instance-name";

} // namespace

CAudioVizCollector::~CAudioVizCollector()
{
    detachListeners();
}

CError* CAudioVizCollector::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    const CObject* shared = CObject::sharedObject();
    if (!shared)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CObject_findObjectChecked_FindError Unable to find object '%1' ('%2')",
                           kEnableVizPath, kEnableVizPath);
    if (CError* error = shared->findObjectChecked(m_enableVizDef, kEnableVizPath))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectByAttr(m_env, "env", true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectByAttr(m_paramCollector, "param-collector", true))
        return CError::add(error, ZYN_HERE, getFullName());

    // A null manager is what turns export work off: processBlock, applyExportSlots,
    // rebuildSlotNames and deinit all test it, so an instance without the attribute can stop here.
    m_slotManager = nullptr;
    const CString& slotParamName = getAttrString("export-slot-param");
    if (slotParamName.isEmpty())
        return nullptr;
    m_slotManager = CAudioVizSlotManager::acquire(m_instanceId);
    m_seenNamesVersion = -1;
    m_exportSlotParam = bindParam(slotParamName, m_exportSlotListener, true);
    m_groupNamesParam = bindParam(kGroupNamesParam, m_groupNamesListener, false);
    m_instanceNameParam = bindParam(kInstanceNameParam, m_instanceNameListener, false);
    m_exportColorParam = bindParam(getAttrString("export-color-param"), m_exportColorListener, false);
    // The listeners report later changes only, so the slots the parameter already names are
    // claimed here.
    applyExportSlots();
    return nullptr;
}

CAudioParam* CAudioVizCollector::bindParam(const CString& name, std::unique_ptr<CBridge>& listener, bool exportSlot)
{
    CAudioParam* param = m_paramCollector->getParam(name);
    if (exportSlot)
        listener = std::make_unique<CExportSlotParamListener>(this);
    else
        listener = std::make_unique<CNameParamListener>(this);
    listener->attach(m_paramCollector, param);
    return param;
}

void CAudioVizCollector::detachListeners()
{
    // Runs from deinit and again from the destructor. An entry is null when init returned before
    // binding it. The listeners hold a plain pointer to this collector, so they must be detached
    // before it goes.
    for (std::unique_ptr<CBridge>* listener :
         {&m_exportSlotListener, &m_groupNamesListener, &m_instanceNameListener, &m_exportColorListener}) {
        if (*listener)
            (*listener)->attach(nullptr, nullptr);
    }
}

void CAudioVizCollector::deinit()
{
    detachListeners();
    if (m_slotManager) {
        for (int32_t g = 0; g < kGroupCount; ++g) {
            CAudioVizExportSlot* record = m_groupSlotRecords[g];
            if (!record)
                continue;
            (void)m_slotManager->setSlotName(m_groupSlots[g], CString(), -1);
            record->release();
            m_groupSlotRecords[g] = nullptr;
        }
        m_claimedSlotCount = 0;
        // Groups refused a slot still named it; a closed instance must not
        // stay listed.
        (void)m_slotManager->setOwnerNames(CIntMap<CString>(), m_instanceId);
        // Nothing may claim or name slots for this instance from here on,
        // not even a rebuild that a parameter change left pending.
        m_exportSlotParam = nullptr;
    }
    CObject::deinit();
}

CAudioVizSource* CAudioVizCollector::findOrInsertSource(const CString& name)
{
    CCriticalSectionLock hold(m_sourceLock);
    auto* node = m_sources.findOrInsert(name);
    CAudioVizSource& source = node->value;
    // A null collector marks an entry just inserted. The name points at the key inside the map
    // node, so it lives as long as the entry and must not outlast it.
    if (!source.collector) {
        source.collector = this;
        source.name = &node->key;
    }
    return &source;
}

CAudioVizSource* CAudioVizCollector::acquireSource(const CString& name)
{
    return findOrInsertSource(name);
}

CAudioVizSource* CAudioVizCollector::findSource(const CString& name)
{
    CCriticalSectionLock hold(m_sourceLock);
    auto* node = m_sources.find(name);
    return node ? &node->value : nullptr;
}

void CAudioVizCollector::addSourceRef(CAudioVizSource* source)
{
    changeSourceRef(source, +1);
}

void CAudioVizCollector::releaseSourceRef(CAudioVizSource* source)
{
    changeSourceRef(source, -1);
}

void CAudioVizCollector::changeSourceRef(CAudioVizSource* source, int32_t delta)
{
    if (!source)
        return;
    CCriticalSectionLock hold(m_refLock);
    if (!m_pendingSourceRefs)
        m_pendingSourceRefs = std::make_unique<CSourceRefs>();
    m_sourceRefsPending.store(true, std::memory_order_relaxed);
    // Deltas for one source are summed, so the list holds one entry per source. A listener added
    // and removed between two blocks leaves a delta of 0, which applyListenerChange lets pass
    // without touching the enable parameter.
    for (SSourceRef& ref : *m_pendingSourceRefs) {
        if (ref.source == source) {
            ref.delta += delta;
            return;
        }
    }
    m_pendingSourceRefs->add({source, delta});
}

bool CAudioVizCollector::addSlotListener(int32_t slot, const CString& name)
{
    return changeSlotListener(slot, name, +1);
}

void CAudioVizCollector::removeSlotListener(int32_t slot, const CString& name)
{
    (void)changeSlotListener(slot, name, -1);
}

bool CAudioVizCollector::changeSlotListener(int32_t slot, const CString& name, int32_t delta)
{
    if (!CAudioVizSlotManager::isSlotIndex(slot))
        return false;
    // The change is recorded twice: in the shared slot record, from which the instance that
    // claimed the slot takes it, and below in this collector's own list of what its editor listens
    // to. The second is kept even without a slot manager.
    if (m_slotManager)
        m_slotManager->slot(slot)->addPendingListener(name, delta);
    CCriticalSectionLock hold(m_listenerChangeLock);
    if (!m_slotListenerChanges)
        m_slotListenerChanges = std::make_unique<CStringMap<CSlotCounts>>();
    CSlotCounts& pairs = m_slotListenerChanges->findOrInsert(name)->value;
    for (SSlotCount& pair : pairs) {
        if (pair.slot == slot) {
            pair.count += delta;
            return true;
        }
    }
    pairs.add({slot, delta});
    return true;
}

int32_t CAudioVizCollector::slotIndexOfValue(double value)
{
    // Rounded half away from zero, the values 0.5 up to (not including)
    // 48.5 name the slots 1 to 48.
    if (!(value >= 0.5 && value < CAudioVizSlotManager::kSlotCount + 0.5))
        return -1;
    // The range test above keeps the cast within bounds. A value of 2.5 rounds to 3 and gives
    // index 2; 0.4 gives -1, and so does NaN, because it fails both comparisons.
    return int32_t(std::round(value)) - 1;
}

double CAudioVizCollector::elementZero(const CAudioParam& param, int32_t group)
{
    const CAudioParamInfo& info = param.info();
    if (!info.isValid())
        return 0.0;
    const CAudioParamStorage& values = param.values();
    if (group < values.groupCount() && values.elementCount(group) > 0)
        return values.values(group)[0];
    // The fallback is default group 0 whatever group was asked for, so all groups without a stored
    // value share one default.
    if (info.defaultGroupCount() > 0 && info.defaultValueCount(0) > 0)
        return info.defaultValues(0)[0];
    return 0.0;
}

void CAudioVizCollector::readExportSlots(int32_t (&slots)[kGroupCount])
{
    // One hold of the lock covers all groups, so the slots come from a single state of the
    // parameter.
    CCriticalSectionLock hold(m_exportSlotParam->lock());
    for (int32_t g = 0; g < kGroupCount; ++g)
        slots[g] = slotIndexOfValue(elementZero(*m_exportSlotParam, g));
}

void CAudioVizCollector::setEnable(const CAudioVizSource& source, double value)
{
    CString name(*source.name);
    name.append(CString(kEnableSuffix));
    CAudioParam* param = m_paramCollector->getParam(name);
    CAudioParamChangeContext context;
    CAudioParamLockScope scope(nullptr, param->lock());
    // A parameter without a valid description takes that of the shared enable definition first.
    // The layout and data used below come from this description, so it has to be set before they
    // are read.
    if (!param->info().isValid())
        param->setInfo(m_enableVizDef->info(), &scope, context);
    const CAudioParamInfo& info = param->info();
    CAudioParamChange change;
    change.group = 0;
    change.firstElement = 0;
    change.elementCount = 1;
    change.truncate = true;
    change.source = this;
    change.layout = info.layout();
    // The change only points at the local value and at the description, so both must stay alive
    // until setValues returns.
    change.values = &value;
    change.items = &info.data();
    param->setValues(change, &scope, context);
    scope.close();
}

void CAudioVizCollector::applyListenerChange(CAudioVizSource& source, int32_t delta)
{
    const int32_t before = source.listenerCount;
    // The sum is taken in 64 bits so that it cannot overflow before it is clamped. With 2
    // listeners and a delta of -3, after is -1: the count becomes 0 and the source is switched
    // off. With 0 listeners and a delta of -1 the count stays 0 and nothing is switched.
    const int64_t after = int64_t(before) + delta;
    // A count that had listeners switches off when it reaches 0 or would go
    // below: a surplus of releases must not leave a source running.
    const bool on = before == 0 && delta >= 1;
    const bool off = !on && delta != 0 && before > 0 && after <= 0;
    source.listenerCount = after < 0 ? 0 : (after > INT32_MAX ? INT32_MAX : int32_t(after));
    if (on || off)
        setEnable(source, on ? 1.0 : 0.0);
}

void CAudioVizCollector::applyExportChange(const CString& name, int32_t group, int32_t delta)
{
    CAudioVizSource* source = findOrInsertSource(name);
    applyListenerChange(*source, delta);
    // The total above mixes editor and export listeners; these two counts keep the export share
    // apart, overall and by group.
    source->exportListenerCount += delta;
    source->groupListenerCounts[group] += delta;
}

void CAudioVizCollector::applySlotRecordPending(int32_t group, CAudioVizExportSlot& record)
{
    const std::unique_ptr<CStringMap<int32_t>> pending = record.takePendingListeners();
    if (!pending)
        return;
    // The record keeps its own totals besides those of the sources, so that applyExportSlots can
    // take exactly this slot's listeners off when the group leaves it. Entries that reach 0 are
    // erased, and the name is read from the pending map, which the erasing does not touch.
    CStringMap<int32_t>& counts = record.makeListenerCounts();
    for (auto* node = pending->begin(); node; node = pending->next(node)) {
        const int32_t delta = node->value;
        auto* count = counts.findOrInsert(node->key);
        count->value += delta;
        if (count->value == 0)
            counts.erase(count);
        applyExportChange(node->key, group, delta);
    }
}

void CAudioVizCollector::processBlock()
{
    if (m_slotManager) {
        bool slotParamChanged;
        {
            CCriticalSectionLock hold(m_flagLock);
            // The flag is lowered before the slots are read. A change that arrives while they are
            // being applied raises it again and is handled in the next block; clearing it
            // afterwards could lose that change.
            slotParamChanged = m_slotParamChanged;
            m_slotParamChanged = false;
        }
        if (slotParamChanged)
            applyExportSlots();
        if (m_claimedSlotCount > 0) {
            for (int32_t g = 0; g < kGroupCount; ++g) {
                if (CAudioVizExportSlot* record = m_groupSlotRecords[g]) {
                    record->dropOldHistory(m_env->time);
                    applySlotRecordPending(g, *record);
                }
            }
        }
    }
    // The editor's thread lists its changes under this lock: while it does,
    // they wait for the next block.
    std::unique_ptr<CSourceRefs> refs;
    // The unlocked read is only a hint, since the list itself is taken under the lock; a stale
    // false merely delays the changes. tryEnter keeps the audio thread from waiting for the
    // editor.
    if (!m_sourceRefsPending.load(std::memory_order_relaxed) || !m_refLock.tryEnter())
        return;
    refs = std::move(m_pendingSourceRefs);
    m_sourceRefsPending.store(false, std::memory_order_relaxed);
    m_refLock.leave();
    if (!refs)
        return;
    // Applied after the lock is left, because switching a source takes the lock of its enable
    // parameter.
    for (const SSourceRef& ref : *refs)
        applyListenerChange(*ref.source, ref.delta);
}

void CAudioVizCollector::applyExportSlots()
{
    if (!m_slotManager || !m_exportSlotParam)
        return;
    int32_t slots[kGroupCount];
    readExportSlots(slots);
    for (int32_t g = 0; g < kGroupCount; ++g) {
        // The comparison is with the slot last asked for, not with the one obtained. A group whose
        // claim was refused therefore does not try again until its parameter value names a
        // different slot.
        if (slots[g] == m_groupSlots[g])
            continue;
        if (CAudioVizExportSlot* record = m_groupSlotRecords[g]) {
            --m_claimedSlotCount;
            // The listeners of the old slot are taken off while the record is still held. If 2 of
            // them were a source's only listeners, its count falls from 2 to 0 and it is switched
            // off here.
            if (const CStringMap<int32_t>* counts = record->listenerCounts())
                for (auto* node = counts->begin(); node; node = counts->next(node))
                    applyExportChange(node->key, g, -node->value);
            record->release();
            m_groupSlotRecords[g] = nullptr;
        }
        m_groupSlots[g] = slots[g];
        if (slots[g] == -1)
            continue;
        CAudioVizExportSlot* record = m_slotManager->claimSlot(slots[g], m_instanceId);
        m_groupSlotRecords[g] = record;
        if (!record)
            continue;
        ++m_claimedSlotCount;
        // Only listeners already counted in the record are added here. Those still pending follow
        // through applySlotRecordPending, so none is counted twice.
        if (const CStringMap<int32_t>* counts = record->listenerCounts())
            for (auto* node = counts->begin(); node; node = counts->next(node))
                applyExportChange(node->key, g, node->value);
    }
}

} // namespace zyn
