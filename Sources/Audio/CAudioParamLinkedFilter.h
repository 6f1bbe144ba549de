#pragma once

#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamLockScope.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamCollector;
class CAudioParamFilterDef;
class CAudioParamStorage;
class CCriticalSection;
class CError;

// A parameter filter over named source and destination parameters: it
// attaches to its sources and, whenever one of them changes, recomputes the
// destinations and writes them through the central setter. A change in one
// source holds the other sources and the destinations locked while the
// filter reads and writes them.
//
// The base maps the sources element by element (mapElement); a kind that
// computes whole lists overrides onSourceChange with slots.
class CAudioParamLinkedFilter : public CAudioParamFilter
{
public:
    static constexpr int32_t kMaxParams = 9;

    // The working record of one source or destination during a change: the
    // parameter, an outermost scope that collects its host notifications
    // until the filter has left its lock, its current values, and the lock
    // the filter entered for it (none for the changed source, whose lock the
    // caller holds).
    struct SSlot
    {
        CAudioParam* param = nullptr;
        CAudioParamLockScope scope;
        const CAudioParamStorage* storage = nullptr;
        CCriticalSection* entered = nullptr;
    };

    CAudioParamLinkedFilter() = default;
    // Detaches from the sources when attached.
    ~CAudioParamLinkedFilter() override;
    CAudioParamLinkedFilter(const CAudioParamLinkedFilter&) = delete;
    CAudioParamLinkedFilter& operator=(const CAudioParamLinkedFilter&) = delete;

    // Checks the counts and resolves the full names (the collector creates
    // parameters that do not exist yet).
    ZYN_MUST_CHECK virtual CError* init(const CAudioParamFilterDef* definition, CAudioParamCollector* collector,
                                        const CPtrArray<CString>& sourceNames,
                                        const CPtrArray<CString>& destinationNames);
    virtual int32_t getMinSrcCount() const = 0;
    virtual int32_t getMinDstCount() const = 0;

    // Attaches to the sources, whose replay computes the destinations from
    // their present values; time is the owning process's time in seconds.
    void run(double time);

    bool isAttached() const { return m_attached; }
    const CAudioParamFilterDef* definition() const { return m_definition; }
    int32_t sourceCount() const { return m_sources.count(); }
    int32_t destinationCount() const { return m_destinations.count(); }
    CAudioParam* source(int32_t index) const { return m_sources[index]; }
    CAudioParam* destination(int32_t index) const { return m_destinations[index]; }

protected:
    using CAudioParamFilter::onSourceChange;
    // Locks and gathers the slots, then computes; skipped while any source or
    // destination has no valid storage yet.
    void onSourceChange(CAudioParam* changed, const CAudioParamChange& change,
                        const CAudioParamChangeContext& context) final;
    // Computes and writes the destinations; slots hold sourceCount() and
    // destinationCount() entries.
    virtual void onSourceChange(SSlot* sources, SSlot* destinations, const CAudioParamChange& change,
                                const CAudioParamChangeContext& context);
    // The destination values of one element of one group, into out (room for
    // kMaxParams); returns how many destinations, from the first, it gave.
    // Destinations beyond keep their values.
    virtual int32_t mapElement(SSlot* sources, int32_t group, int32_t element, double* out);

    // Element 0 of the group, else the first template value (0 for none).
    static double sourceValue(const SSlot& slot, int32_t group);
    // Writes count values from the first element on, as a change of the
    // given group with the source change's truncate flag and source. Only
    // destinations of one real value per element can take such a list.
    static void writeDestination(SSlot& slot, const CAudioParamChange& sourceChange, int32_t group,
                                 int32_t firstElement, int32_t count, bool truncate, const double* values,
                                 const CAudioParamChangeContext& context);

private:
    static void release(SSlot* slots, int32_t count);

    bool m_attached = false;
    const CAudioParamFilterDef* m_definition = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    CArray<CAudioParam*> m_sources;
    CArray<CAudioParam*> m_destinations;
};

} // namespace zyn
