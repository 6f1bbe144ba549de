#pragma once

#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioVizSource.h"
#include "Core/CArray.h"
#include "Core/CBridge.h"
#include "Core/CBridgeBase.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/CTreeMap.h"
#include "Core/MustCheck.h"
#include "Other/CAudioVizData.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zyn {

class CAudioEnv;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamDef;
class CAudioVizExportSlot;
class CAudioVizSlotManager;
class COutputStream;

// The element "audio:viz-collector": the audio-side hub of visualisation of
// one instance. It counts the listeners of the instance's named sources and
// switches each source's enable parameter (its name + "-enable") on with the
// first listener and off with the last, so that a source works only while
// somebody looks at it. With an export-slot parameter ("export-slot-param")
// it also publishes the instance's channel groups into the process-wide
// export slots, counts the listeners that editors of other instances register
// there, and keeps the slot names current. It answers the editor's requests
// for data ("viz-data") and slot names ("export-slot-names").
//
// Threads: processBlock on the audio thread; listener calls and the writers
// on the editor's thread; the name rebuild on the thread that changed a
// parameter the names depend on. Each of the five locks guards one member,
// is held only to exchange or update it, and is never held with another.
// As a bridge base it notifies (null channel) when the slot names changed.
class CAudioVizCollector : public CObject, public CBridgeBase
{
public:
    static constexpr int32_t kGroupCount = CAudioVizSource::kGroupCount;

    CAudioVizCollector() = default;
    ~CAudioVizCollector() override;

    ZYN_MUST_CHECK CError* init() override;
    // Detaches the bridges and gives the claimed slots and the instance's
    // slot names back.
    void deinit() override;

    // --- listeners (editor's thread) ---
    // The source of that name, created when new; valid while the collector
    // lives.
    CAudioVizSource* acquireSource(const CString& name);
    // +1 / -1 for the source at the next block.
    void addSourceRef(CAudioVizSource* source);
    void releaseSourceRef(CAudioVizSource* source);
    // A listener on a source published in an export slot. False (nothing
    // recorded) for a slot outside 0 to 47; a remove for such a slot is
    // ignored the same way.
    bool addSlotListener(int32_t slot, const CString& name);
    void removeSlotListener(int32_t slot, const CString& name);

    // --- audio thread ---
    // Once per host block: applies the pending listener changes, switching
    // enable parameters where a source's count leaves or returns to 0.
    // Without export slots and with nothing pending it takes one short lock
    // and allocates nothing.
    void processBlock();
    // Brings the claimed slots in line with the export-slot parameter.
    void applyExportSlots();

    // --- transport (editor's thread; reset on the thread that suspends) ---
    // One "viz-data" payload: stream time, the pending records per source,
    // the unread records of listened export slots, end marker. Pending
    // records are taken whether or not the writing succeeds. When the slot
    // names changed since the last call, the bridge base is notified first,
    // after the table's lock is left.
    ZYN_MUST_CHECK CError* writeVizData(COutputStream& out);
    // One "export-slot-names" payload (a count of 0 without export slots).
    // After a failure the stream holds part of a payload: the caller must
    // send nothing.
    ZYN_MUST_CHECK CError* writeExportSlotNames(COutputStream& out);
    // Drops the unsent records and the history of the claimed slots.
    void reset();

    // What a producer of records calls: the record (owned from here on)
    // waits for the next "viz-data" answer.
    void postRecord(CAudioVizSource* source, CAudioVizData* record);

    // Rebuilds this instance's slot names and publishes them; notifies the
    // bridge base when they changed.
    void rebuildSlotNames();

    // --- state ---
    CAudioVizSlotManager* slotManager() const { return m_slotManager; }
    int32_t instanceId() const { return m_instanceId; }
    int32_t groupSlot(int32_t group) const { return m_groupSlots[group]; }
    CAudioVizExportSlot* groupSlotRecord(int32_t group) const { return m_groupSlotRecords[group]; }
    int32_t claimedSlotCount() const { return m_claimedSlotCount; }
    CAudioEnv* env() const { return m_env; }
    // The source of that name, or null; for inspection.
    CAudioVizSource* findSource(const CString& name);
    // The export slot a value of the export-slot parameter names: the value
    // rounded half away from zero, minus 1; -1 (no slot) for 0, for anything
    // outside the table and for NaN.
    static int32_t slotIndexOfValue(double value);

    // Follows the export-slot parameter: marks the slots for the next block
    // and rebuilds the names.
    class CExportSlotParamListener : public CBridge
    {
    public:
        explicit CExportSlotParamListener(CAudioVizCollector* owner) : collector(owner) {}
        void notify(const CBridgeNotification* data) override;
        CAudioVizCollector* collector;
    };

    // Follows a parameter the slot names are made of: rebuilds the names.
    class CNameParamListener : public CBridge
    {
    public:
        explicit CNameParamListener(CAudioVizCollector* owner) : collector(owner) {}
        void notify(const CBridgeNotification* data) override;
        CAudioVizCollector* collector;
    };

private:
    struct SSourceRef
    {
        CAudioVizSource* source;
        int32_t delta;
    };
    struct SSlotCount
    {
        int32_t slot;
        int32_t count;
    };
    using CSourceRefs = CArray<SSourceRef>;
    using CSlotCounts = CArray<SSlotCount>;
    using CPendingItems = CTreeMap<CAudioVizSource*, CPtrArray<CAudioVizData>>;

    // The rebuild a name bridge asks for runs when the changed parameter's
    // outermost lock scope closes, after its lock has been left: inside the
    // notification the parameter's lock and the parameter collector's bridge
    // lock are held, and the rebuild takes other parameters' locks and tells
    // the editor side, whose own path takes those locks the other way round.
    class CDeferredNameRebuild : public CAudioExtParamHostBridge
    {
    public:
        explicit CDeferredNameRebuild(CAudioVizCollector* owner) : m_collector(owner) {}
        void automateParam(int32_t, double) override;

    private:
        CAudioVizCollector* m_collector;
    };

    // A name bridge was told of a change.
    void requestNameRebuild(const CBridgeNotification* data);
    void markSlotParamChanged();

    // Element 0 of the group: the stored value, else the first default, 0
    // without a description. The caller holds the parameter's lock.
    static double elementZero(const CAudioParam& param, int32_t group);
    // Rounded half away from zero; saturated, 0 for NaN.
    static int32_t roundedInt(double value);
    // The slot of each group, under the export-slot parameter's lock.
    void readExportSlots(int32_t (&slots)[kGroupCount]);

    void changeSourceRef(CAudioVizSource* source, int32_t delta);
    bool changeSlotListener(int32_t slot, const CString& name, int32_t delta);
    CAudioVizSource* findOrInsertSource(const CString& name);
    // The switch rule: applies delta to the source's count and sets its
    // enable parameter where the count leaves 0 or falls back to 0 or below.
    void applyListenerChange(CAudioVizSource& source, int32_t delta);
    // Counts n listeners of group g's slot to the source, or takes them off.
    void applyExportChange(const CString& name, int32_t group, int32_t delta);
    void setEnable(const CAudioVizSource& source, double value);
    void applySlotRecordPending(int32_t group, CAudioVizExportSlot& record);
    CAudioParam* bindParam(const CString& name, std::unique_ptr<CBridge>& listener, bool exportSlot);
    void detachListeners();

    ZYN_MUST_CHECK CError* writePendingItems(COutputStream& out, const CPendingItems& items);
    void mergeSlotListenerChanges();
    ZYN_MUST_CHECK CError* writeSlotHistories(COutputStream& out);

    CAudioVizSlotManager* m_slotManager = nullptr;
    int32_t m_seenNamesVersion = -1;
    CAudioParamDef* m_enableVizDef = nullptr;
    int32_t m_groupSlots[kGroupCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    CAudioVizExportSlot* m_groupSlotRecords[kGroupCount] = {};
    int32_t m_claimedSlotCount = 0;
    CCriticalSection m_flagLock{CCriticalSection::kDefaultSpinCount};
    bool m_slotParamChanged = false;
    int32_t m_instanceId = -1;
    CAudioEnv* m_env = nullptr;
    CAudioParamCollector* m_paramCollector = nullptr;
    CCriticalSection m_refLock{CCriticalSection::kDefaultSpinCount};
    std::unique_ptr<CSourceRefs> m_pendingSourceRefs;
    // Raised with m_pendingSourceRefs under m_refLock, lowered when a block
    // takes them: a block with none pending takes no lock.
    std::atomic<bool> m_sourceRefsPending{false};
    CCriticalSection m_sourceLock{CCriticalSection::kDefaultSpinCount};
    CStringMap<CAudioVizSource> m_sources;
    CCriticalSection m_dataLock{CCriticalSection::kDefaultSpinCount};
    std::unique_ptr<CPendingItems> m_pendingItems;
    CCriticalSection m_listenerChangeLock{CCriticalSection::kDefaultSpinCount};
    std::unique_ptr<CStringMap<CSlotCounts>> m_slotListenerChanges;
    CStringMap<CSlotCounts> m_slotListeners;
    std::unique_ptr<CBridge> m_exportSlotListener;
    CAudioParam* m_exportSlotParam = nullptr;
    CAudioParam* m_groupNamesParam = nullptr;
    CAudioParam* m_instanceNameParam = nullptr;
    CAudioParam* m_exportColorParam = nullptr;
    std::unique_ptr<CBridge> m_groupNamesListener;
    std::unique_ptr<CBridge> m_instanceNameListener;
    std::unique_ptr<CBridge> m_exportColorListener;
    CDeferredNameRebuild m_deferredNameRebuild{this};
};

} // namespace zyn
