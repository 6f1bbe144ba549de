#pragma once

#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioProcessParam.h"
#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CAudioParamAllocDef;
class CAudioParamCollector;
class CAudioParamFilterDef;
class CAudioParamLinkedFilter;
class CAudioProcessBase;
struct CAudioParamListenerNode;

// The parameter side of a process: the copies of the parameters it binds,
// the queue the collector fills with their changes, the flags it sets at
// given times (wake-ups), the parameter filters it owns and the remappings
// installed for it. What it attached to the collector is detached when it
// goes, before the copies the collector writes into.
//
// At a block start the process takes the changes due before the block's
// second frame into the copies, runs its update, and then cuts the block at
// the next pending change or wake-up; none of it allocates.
class CAudioProcessParamBinder
{
public:
    // Both out of line: the filters are only declared here.
    CAudioProcessParamBinder();
    ~CAudioProcessParamBinder();
    CAudioProcessParamBinder(const CAudioProcessParamBinder&) = delete;
    CAudioProcessParamBinder& operator=(const CAudioProcessParamBinder&) = delete;

    // The collector every binding is attached to and detached from.
    void setCollector(CAudioParamCollector* collector) { m_collector = collector; }

    // Binds a reservation of the owner's definition (nothing for none): the
    // binder owns the copy it hands out through `param`, and sets bit g of
    // `changeMask` when group g changes (all bits for every group). A shared
    // parameter bound twice is bound once: the second caller gets nothing.
    void bind(const CAudioProcessBase& owner, const CAudioParamAllocDef* entry, CAudioProcessParam** param,
              uint32_t* changeMask);
    // A container's binding: the record is the caller's; its events wait in
    // the queue for the container's update.
    void bindNamed(const CAudioProcessBase& owner, const CString& name, CAudioProcessParam& record, bool allElements,
                   bool allGroups);
    // Detaches every binding from the collector; a container runs it before
    // the records it bound go.
    void detachBindings();
    // Sets *flag at the block that starts at `time`.
    void addWakeUp(double time, uint8_t* flag);
    void reserveWakeUps(int32_t count) { m_wakeUps.reserve(count); }
    // Forgets every wake-up; pending then means parameter changes only.
    void clearWakeUps()
    {
        m_wakeUps.clear();
        m_eventsPending = !m_events.isEmpty();
    }
    // A filter of the definition's kind over names resolved against the
    // owner's name, attached and run once at its time; the binder owns it.
    ZYN_MUST_CHECK CError* addFilter(const CAudioProcessBase& owner, const CAudioParamFilterDef* definition);
    void addInstalledRemapping(const CString& name);

    // After a format change the module sees every parameter as changed.
    void markChanged();
    // Block start, before the owner's update: sets the flags of the wake-ups
    // before `limit` (the block's second frame) and applies the changes due
    // before limit - timeShift to the copies.
    void takeDueChanges(double limit, double timeShift);
    // Applies what is due to a container's own records, in queue order.
    template <class Apply>
    void takeDue(Apply&& apply)
    {
        m_events.takeDue(m_dueLimit, apply);
    }
    // After the owner's update: clears the change masks it has seen. True,
    // with the time of the next change or wake-up, when one is pending (a
    // time that is not a number cuts nothing and gives false).
    bool finishDue(double timeShift, double& next);

    bool eventsPending() const { return m_eventsPending != 0; }
    int32_t boundCount() const { return m_bound.count(); }
    int32_t wakeUpCount() const { return m_wakeUps.count(); }
    int32_t filterCount() const { return m_filters.count(); }
    double dueLimit() const { return m_dueLimit; }

private:
    struct BoundParam
    {
        CAudioProcessParam param;
        uint32_t* mask = nullptr;
        // The shared parameter, or for a private one the node itself.
        const void* key = nullptr;
    };

    struct WakeUp
    {
        double time;
        uint8_t* flag;
    };

    BoundParam* findBound(const void* key) const;
    void attach(CAudioParam* param, CAudioParamStorage& storage, int32_t group, int32_t element);

    CAudioParamCollector* m_collector = nullptr;
    CAudioParamEventQueue m_events;
    CPtrArray<BoundParam> m_bound;
    CArray<CAudioParamListenerNode*> m_listenerNodes;
    CArray<WakeUp> m_wakeUps;
    CPtrArray<CAudioParamLinkedFilter> m_filters;
    CPtrArray<CString> m_remapNames;
    double m_dueLimit = 0.0;
    uint8_t m_eventsPending = 0;
    uint8_t m_valuesChanged = 0;
};

} // namespace zyn
