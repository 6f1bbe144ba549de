/*
 * Composes the names under which this instance's groups appear in the export slots and publishes
 * them when a parameter they depend on changes. The listeners end in requestNameRebuild, which
 * puts the work off to the end of the parameter's lock scope where there is one. rebuildSlotNames
 * then copies what it needs from four parameters and hands over the complete set of names.
 */
#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CIntMap.h"

#include <climits>
#include <cmath>

namespace zyn {

void CAudioVizCollector::CExportSlotParamListener::notify(const CBridgeNotification* data)
{
    // Two separate reactions: the flag makes the next processBlock claim the slots, while the
    // names are rebuilt without waiting for a block.
    collector->markSlotParamChanged();
    collector->requestNameRebuild(data);
}

void CAudioVizCollector::CNameParamListener::notify(const CBridgeNotification* data)
{
    collector->requestNameRebuild(data);
}

void CAudioVizCollector::CDeferredNameRebuild::automateParam(int32_t, double)
{
    m_collector->rebuildSlotNames();
}

void CAudioVizCollector::markSlotParamChanged()
{
    CCriticalSectionLock hold(m_flagLock);
    m_slotParamChanged = true;
}

void CAudioVizCollector::requestNameRebuild(const CBridgeNotification* data)
{
    // The parameter collector notifies the channel of a parameter only from
    // its setter, with a change notification. Its outermost scope delivers
    // once per scope, however many of the followed parameters it changed.
    const auto* change = static_cast<const CAudioParamChangeNotification*>(data);
    if (change && change->scope) {
        // The two numbers are placeholders, since automateParam ignores its arguments.
        change->scope->addHostNotification(&m_deferredNameRebuild, 0, 0.0);
        return;
    }
    rebuildSlotNames();
}

int32_t CAudioVizCollector::roundedInt(double value)
{
    if (!(value == value))
        return 0;
    // The limits are tested before the cast, which would be undefined for a value outside the
    // 32-bit range.
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(std::round(value));
}

void CAudioVizCollector::rebuildSlotNames()
{
    if (!m_slotManager || !m_exportSlotParam)
        return;
    int32_t slots[kGroupCount];
    readExportSlots(slots);
    int32_t colours[kGroupCount];
    {
        // Each parameter's lock is left before the next is taken, so no two are held together and
        // their order cannot cause a deadlock.
        CCriticalSectionLock hold(m_exportColorParam->lock());
        for (int32_t g = 0; g < kGroupCount; ++g)
            colours[g] = roundedInt(elementZero(*m_exportColorParam, g));
    }
    CString instanceName;
    {
        CCriticalSectionLock hold(m_instanceNameParam->lock());
        instanceName = m_instanceNameParam->getStringValue(0, 0);
    }
    CString groupNames[kGroupCount];
    {
        CCriticalSectionLock hold(m_groupNamesParam->lock());
        for (int32_t g = 0; g < kGroupCount; ++g)
            if (slots[g] != -1)
                groupNames[g] = m_groupNamesParam->getStringValue(0, g);
    }
    // A later group with the same slot replaces the name of an earlier one.
    CIntMap<CString> names;
    for (int32_t g = 0; g < kGroupCount; ++g) {
        if (slots[g] == -1)
            continue;
        // Index 2 with instance "Lead", group "Drums" and colour 7 gives "3: Lead
        // (Drums)|color=7".
        CString name = CString::fromInt(slots[g] + 1);
        name.append(CString(": "));
        name.append(instanceName);
        name.append(CString(" ("));
        name.append(groupNames[g]);
        name.append(CString(")|color="));
        name.append(CString::fromInt(colours[g]));
        names.findOrInsert(slots[g])->value = name;
    }
    // The map is passed on even when it is empty, so names from an earlier rebuild do not stay
    // listed once no group has a slot.
    if (m_slotManager->setOwnerNames(names, m_instanceId))
        CBridgeBase::notify(nullptr);
}

} // namespace zyn
