/*
 * Keeps one export slot: its claim, a list of published records per source, and the listener
 * changes waiting to be taken. publish appends at the newest end, and writeUnread walks back from
 * there for one reader, freeing an entry once enough readers have it. dropOldHistory frees from
 * the oldest end, so entries that are never fully read go too.
 */
#include "Audio/CAudioVizExportSlot.h"

#include "Core/CError.h"
#include "Core/COutputStream.h"
#include "Other/CAudioVizData.h"

namespace zyn {

CAudioVizExportSlot::CVizSourceEntry::~CVizSourceEntry()
{
    delete record;
}

CAudioVizExportSlot::SHistory::~SHistory()
{
    while (oldest) {
        CVizSourceEntry* next = oldest->next;
        delete oldest;
        oldest = next;
    }
    newest = nullptr;
}

// Joins the neighbours, or moves oldest or newest when the entry is at an end; for a sole entry
// both become null. The entry itself is not freed: that is left to the caller.
void CAudioVizExportSlot::SHistory::unlink(CVizSourceEntry* entry)
{
    (entry->prev ? entry->prev->next : oldest) = entry->next;
    (entry->next ? entry->next->prev : newest) = entry->prev;
    entry->next = entry->prev = nullptr;
    --count;
}

CAudioVizExportSlot::~CAudioVizExportSlot() = default;

// Test and change happen under one lock, so of two callers only one gets true. A held slot refuses
// its present owner too.
bool CAudioVizExportSlot::claim(int32_t owner)
{
    CCriticalSectionLock hold(m_historyLock);
    if (!m_isFree)
        return false;
    m_isFree = 0;
    m_owner = owner;
    return true;
}

std::unique_ptr<CAudioVizExportSlot::CHistory> CAudioVizExportSlot::takeHistory()
{
    return std::move(m_history);
}

void CAudioVizExportSlot::release()
{
    // Outlives the block below, so the lists are freed after the lock is left.
    std::unique_ptr<CHistory> gone;
    {
        CCriticalSectionLock hold(m_historyLock);
        m_isFree = 1;
        m_owner = -1;
        gone = takeHistory();
    }
}

void CAudioVizExportSlot::clearHistory()
{
    std::unique_ptr<CHistory> gone;
    {
        CCriticalSectionLock hold(m_historyLock);
        gone = takeHistory();
    }
}

void CAudioVizExportSlot::dropOldHistory(double now)
{
    const double horizon = now - kHistorySeconds;
    CCriticalSectionLock hold(m_historyLock);
    if (!m_history)
        return;
    for (auto* node = m_history->begin(); node; node = m_history->next(node)) {
        SHistory& list = node->value;
        // With now at 10.0 the horizon is 9.25: an entry at 9.2 goes, one at 9.25 stays and ends
        // the loop, which relies on ascending times. The negated test also drops a NaN time.
        while (list.oldest && !(list.oldest->time >= horizon)) {
            CVizSourceEntry* gone = list.oldest;
            list.unlink(gone);
            delete gone;
        }
    }
}

void CAudioVizExportSlot::addPendingListener(const CString& source, int32_t delta)
{
    CCriticalSectionLock hold(m_listenerLock);
    if (!m_pendingListeners)
        m_pendingListeners = std::make_unique<CStringMap<int32_t>>();
    auto* node = m_pendingListeners->findOrInsert(source);
    node->value += delta;
    if (node->value == 0)
        m_pendingListeners->erase(node);
}

std::unique_ptr<CStringMap<int32_t>> CAudioVizExportSlot::takePendingListeners()
{
    CCriticalSectionLock hold(m_listenerLock);
    return std::move(m_pendingListeners);
}

CStringMap<int32_t>& CAudioVizExportSlot::makeListenerCounts()
{
    if (!m_listenerCounts)
        m_listenerCounts = std::make_unique<CStringMap<int32_t>>();
    return *m_listenerCounts;
}

void CAudioVizExportSlot::publish(const CString& source, CAudioVizData* record, uint32_t expectedReaders)
{
    auto* entry = new CVizSourceEntry;
    // The record is read here without a check, so it must not be null.
    entry->time = record->time;
    entry->record = record;
    entry->expectedReaders = expectedReaders > 0 ? expectedReaders : 1;
    CCriticalSectionLock hold(m_historyLock);
    if (!m_history)
        m_history = std::make_unique<CHistory>();
    SHistory& list = m_history->findOrInsert(source)->value;
    entry->prev = list.newest;
    (list.newest ? list.newest->next : list.oldest) = entry;
    list.newest = entry;
    ++list.count;
}

CError* CAudioVizExportSlot::writeUnread(const CString& source, int32_t reader, COutputStream& out)
{
    // Held for the whole walk, writes included, so no other call can free an entry while it is
    // being written.
    CCriticalSectionLock hold(m_historyLock);
    auto* node = m_history ? m_history->find(source) : nullptr;
    if (!node)
        return nullptr;
    SHistory& list = node->value;
    CVizSourceEntry* entry = list.newest;
    while (entry) {
        for (int32_t reading : entry->readers)
            if (reading == reader)
                return nullptr;
        // Read before the entry can be deleted below.
        CVizSourceEntry* older = entry->prev;
        if (CError* e = out.writeInt(1))
            return CError::add(e, ZYN_HERE);
        if (CError* e = out.writeString(source))
            return CError::add(e, ZYN_HERE);
        if (CError* e = entry->record->writeFramed(out))
            return CError::add(e, ZYN_HERE);
        // With expectedReaders at 2, the first reader gives 0 + 1 and is noted; the second gives 1
        // + 1 and the entry is deleted instead.
        if (uint32_t(entry->readers.count()) + 1 >= entry->expectedReaders) {
            list.unlink(entry);
            delete entry;
        } else {
            entry->readers.add(reader);
        }
        entry = older;
    }
    return nullptr;
}

// A snapshot: another thread can claim the slot once the lock is left, so the result of claim is
// what decides.
bool CAudioVizExportSlot::isFree()
{
    CCriticalSectionLock hold(m_historyLock);
    return m_isFree != 0;
}

int32_t CAudioVizExportSlot::owner()
{
    CCriticalSectionLock hold(m_historyLock);
    return m_owner;
}

int32_t CAudioVizExportSlot::historyCount(const CString& source)
{
    CCriticalSectionLock hold(m_historyLock);
    auto* node = m_history ? m_history->find(source) : nullptr;
    return node ? node->value.count : 0;
}

} // namespace zyn
