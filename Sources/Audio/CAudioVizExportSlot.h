#pragma once

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioVizData;
class CError;
class COutputStream;

// One of the process-wide export slots: who holds it, the listeners that
// editors of any instance registered on its sources, and the records its
// holder published, per source, for the instances that read them.
//
// The claim and the history are guarded by the history lock, the pending
// listener changes by the listener lock; the two are never held together.
// The listener counts belong to the holder alone and have no lock.
class CAudioVizExportSlot
{
public:
    // One published record, in a list per source from oldest to newest.
    struct CVizSourceEntry
    {
        ~CVizSourceEntry();

        double time = 0.0;
        CAudioVizData* record = nullptr;
        // Instance ids that have received the entry.
        CArray<int32_t> readers;
        // The entry goes once this many instances have received it.
        uint32_t expectedReaders = 1;
        CVizSourceEntry* next = nullptr; // newer
        CVizSourceEntry* prev = nullptr; // older
    };

    // Records older than this before the holder's current audio time go.
    static constexpr double kHistorySeconds = 0.75;

    CAudioVizExportSlot() = default;
    ~CAudioVizExportSlot();
    CAudioVizExportSlot(const CAudioVizExportSlot&) = delete;
    CAudioVizExportSlot& operator=(const CAudioVizExportSlot&) = delete;

    // A free slot becomes held by owner (true); a held one stays as it is.
    bool claim(int32_t owner);
    // The slot becomes free and its history goes; listeners stay.
    void release();
    // The history goes; the claim stays.
    void clearHistory();
    // Drops, per source, the oldest entries whose time is before
    // now - kHistorySeconds.
    void dropOldHistory(double now);

    // +1 or -1 for the source in the pending changes; a change that cancels
    // the pending one removes the entry.
    void addPendingListener(const CString& source, int32_t delta);
    // The pending changes, leaving the slot without any; null when none.
    std::unique_ptr<CStringMap<int32_t>> takePendingListeners();
    // The holder's count per source; null until the holder first needs it.
    CStringMap<int32_t>* listenerCounts() { return m_listenerCounts.get(); }
    CStringMap<int32_t>& makeListenerCounts();

    // Appends a record (owned from here on) at the newest end of the source's
    // list, under the history lock. For the slot's holder, publishing in
    // ascending time; at least one reader is expected.
    void publish(const CString& source, CAudioVizData* record, uint32_t expectedReaders);
    // Writes each entry of the source that reader has not received yet, newest
    // first, as an item of one framed record (u32 1, the source name, the
    // record), marking it received, or deleting it when reader was the last
    // one expected. The walk stops at the first entry reader has received.
    // A write error ends the walk; the entry that failed stays unmarked.
    ZYN_MUST_CHECK CError* writeUnread(const CString& source, int32_t reader, COutputStream& out);

    bool isFree();
    int32_t owner();
    // Entries in the source's list; 0 when it has none.
    int32_t historyCount(const CString& source);
    CCriticalSection& historyLock() { return m_historyLock; }
    CCriticalSection& listenerLock() { return m_listenerLock; }

private:
    struct SHistory
    {
        SHistory() = default;
        ~SHistory();
        SHistory(const SHistory&) = delete;
        SHistory& operator=(const SHistory&) = delete;

        void unlink(CVizSourceEntry* entry);

        CVizSourceEntry* oldest = nullptr;
        CVizSourceEntry* newest = nullptr;
        int32_t count = 0;
    };
    using CHistory = CStringMap<SHistory>;

    // Under the history lock; what the caller destroys after leaving it.
    std::unique_ptr<CHistory> takeHistory();

    CCriticalSection m_historyLock{CCriticalSection::kDefaultSpinCount};
    uint8_t m_isFree = 1;
    int32_t m_owner = -1;
    CCriticalSection m_listenerLock{CCriticalSection::kDefaultSpinCount};
    std::unique_ptr<CStringMap<int32_t>> m_pendingListeners;
    std::unique_ptr<CStringMap<int32_t>> m_listenerCounts;
    std::unique_ptr<CHistory> m_history;
};

} // namespace zyn
