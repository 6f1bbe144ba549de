/*
 * Passes visualisation records from the interface client to the subscribers that asked for them.
 * Each timer tick first ages the subscriptions and then requests data; the reply enters through
 * vizData, and the payload reader calls the sink, which leads to deliverDue and takeRecord and
 * from there to deliver. Subscriptions are kept per source name and then per subscriber, and
 * records ahead of the stream wait in m_dueQueue. While m_calling is above zero a loop is walking
 * the subscriber maps, so subscribe and unsubscribe refuse to change them.
 */
#include "UI/CVizExchange.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CTrace.h"
#include "Core/Rounding.h"
#include "Other/CAudioVizData.h"
#include "UI/CVizSubscriber.h"

#include <climits>
#include <cmath>

namespace zyn {

namespace {

// Used both to register the handler and to route the timer's "tick" in init; the two must agree or
// onTimer is not reached.
const char* const kTimerCommand = "on-timer";
const char* const kNamesChangedEvent = "export-slot-names-changed";

// The rate from "viz-fps": below 1, missing, not a number or not finite gives 1.
double vizRateOf(double fps)
{
    return fps >= 1.0 && std::isfinite(fps) ? fps : 1.0;
}

// A quarter of a second of ticks, rounded half away from zero; a rate beyond
// any timer saturates.
int32_t staleTicksOf(double rate)
{
    // 30 ticks a second give 7.5, so 8; a rate of 1 gives 0.25, so 0, and a subscription then goes
    // stale on the first tick after its last record. The comparison comes before the cast because
    // converting a double outside the int32_t range is undefined.
    const double ticks = roundHalfAway(0.25 * rate);
    return ticks < double(INT32_MAX) ? int32_t(ticks) : INT32_MAX;
}

} // namespace

// The queue entry owns its record, so dropping an entry undelivered still frees the data.
CVizExchange::QueuedRecord::~QueuedRecord()
{
    delete record;
}

void CVizExchange::RecordSink::onStreamTime(double streamTime)
{
    m_owner.deliverDue(streamTime);
}

// Ownership of the record passes on here: takeRecord either deletes it or puts it in the queue.
void CVizExchange::RecordSink::onRecord(const CString& source, CAudioVizData* record, double streamTime)
{
    m_owner.takeRecord(source, record, streamTime);
}

CVizExchange::CVizExchange() = default;

CVizExchange::~CVizExchange()
{
    // The queue first: its records were never handed out.
    m_dueQueue.clear();
    m_subscribers.clear();
    m_exportSlotNames.clear();
}

void CVizExchange::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler(kTimerCommand, ZYN_EVENT_THUNK(CVizExchange, onTimer));
}

CAudioInterfaceClient* CVizExchange::client()
{
    return m_client.get();
}

CError* CVizExchange::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_client.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_active = true;
    // Set before the exchange registers with the client, so getVizRate already answers with the
    // configured rate if it is asked during registration.
    m_rate = vizRateOf(getAttrDouble("viz-fps"));
    CAudioInterfaceClient* target = client();
    // Without a client the exchange stays passive: its ticks ask nothing
    // and no message reaches it.
    if (target)
        target->setVizProcessor(this);
    else
        traceNoClient();
    CAttrMap timerAttrs;
    timerAttrs.findOrInsert(CString("fps"))->value.setDouble(m_rate);
    m_staleTicks = staleTicksOf(m_rate);
    CObject* timer = nullptr;
    if (CError* error = createChild(timer, getAttrString("timer-tag"), CString("timer"), false, &timerAttrs, nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    listenObject(timer->getFullName(), CString("tick"), CString(kTimerCommand));
    if (target)
        target->requestExportSlotNames();
    return nullptr;
}

void CVizExchange::deinit()
{
    CAudioInterfaceClient* target = client();
    // Another exchange may have taken the client over since.
    if (target && target->vizProcessor() == this)
        target->setVizProcessor(nullptr);
    // Not tied to the check above: the listener ids were taken by this exchange's subscriptions
    // and have to be given back even if another exchange is now the processor.
    if (target) {
        for (auto* source = m_subscribers.begin(); source; source = m_subscribers.next(source)) {
            for (auto* entry = source->value.begin(); entry; entry = source->value.next(entry))
                target->unlistenViz(entry->value.listenerId);
        }
    }
    CObject::deinit();
}

CError* CVizExchange::onTimer()
{
    // Only the ageing depends on m_active. While stopped the counters stand still, but the request
    // below still goes out.
    if (m_active) {
        ++m_calling;
        for (auto* source = m_subscribers.begin(); source; source = m_subscribers.next(source)) {
            for (auto* entry = source->value.begin(); entry; entry = source->value.next(entry)) {
                SubscriberEntry& e = entry->value;
                // The counter stops at the limit. With a limit of 8, ticks 1 to 8 after a record
                // count up and tick 9 makes the call; the stale flag keeps later ticks from
                // repeating it.
                if (e.tickCounter != m_staleTicks) {
                    ++e.tickCounter;
                } else if (!e.stale) {
                    e.stale = true;
                    entry->key->onVizCleared();
                }
            }
        }
        --m_calling;
    }
    // Outside the m_calling span, since the answer arrives inside this request and deliver raises
    // the count for itself.
    if (CAudioInterfaceClient* target = client())
        target->requestVizData();
    return nullptr;
}

// --- subscriptions ---

void CVizExchange::traceNoClient() const
{
    CString path = getAttrString("interface-client");
    path.narrow();
    CTrace::write(getFullName(), "No interface client at '%s': visualisation stays off.", path.chars());
}

// The line is passed in so that the error points at subscribe or unsubscribe and not at this
// helper.
CError* CVizExchange::refuseDuringCall(int32_t line) const
{
    return CError::add(nullptr, __FILE__, line, getFullName(),
                       "@zynstr_CVizExchange_subscribe_DuringCall Subscriptions cannot change while a subscriber "
                       "is being called.");
}

CError* CVizExchange::subscribe(CVizSubscriber* subscriber, const CString& source, int32_t exportSlot, int32_t group,
                                int32_t channel)
{
    if (m_calling > 0)
        return refuseDuringCall(__LINE__);
    // The slot travels to the audio side's table of 48 export slots.
    if (exportSlot < -1 || exportSlot >= kExportSlotCount)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CVizExchange_subscribe_InvalidSlot Export slot %1 does not exist.",
                           CString::fromInt(exportSlot));
    if (!subscriber || source.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CVizExchange_subscribe_InvalidSubscriber A subscription needs a subscriber and "
                           "a source name.");
    CAudioInterfaceClient* target = client();
    if (!target)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CVizExchange_subscribe_NoClient No interface client at '%1'.",
                           getAttrString("interface-client"));
    // The new listener is taken before the old one is given back, so running out of ids leaves an
    // existing subscription untouched.
    const uint32_t id = target->listenViz(exportSlot, source);
    if (id == 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CVizExchange_subscribe_NoListenerId No listener id left for source '%1'.", source);
    auto* entry = m_subscribers.findOrInsert(source)->value.findOrInsert(subscriber);
    // A subscriber following the source already leaves its old listening.
    if (entry->value.listenerId != 0)
        target->unlistenViz(entry->value.listenerId);
    entry->value = SubscriberEntry{id, exportSlot, group, channel, 0, false};
    return nullptr;
}

CError* CVizExchange::unsubscribe(CVizSubscriber* subscriber, const CString& source)
{
    if (m_calling > 0)
        return refuseDuringCall(__LINE__);
    auto* node = m_subscribers.find(source);
    auto* entry = node ? node->value.find(subscriber) : nullptr;
    if (!entry)
        return nullptr;
    if (CAudioInterfaceClient* target = client())
        target->unlistenViz(entry->value.listenerId);
    node->value.erase(entry);
    // A source without subscribers leaves the map, so deliver finds no node for it and returns
    // early.
    if (node->value.isEmpty())
        m_subscribers.erase(node);
    return nullptr;
}

uint32_t CVizExchange::listenerId(CVizSubscriber* subscriber, const CString& source) const
{
    auto* node = m_subscribers.find(source);
    auto* entry = node ? node->value.find(subscriber) : nullptr;
    return entry ? entry->value.listenerId : 0;
}

int32_t CVizExchange::queuedRecordCount() const
{
    int32_t n = 0;
    for (auto* node = m_dueQueue.begin(); node; node = m_dueQueue.next(node))
        n += node->value.count();
    return n;
}

// --- the client's messages ---

void CVizExchange::startViz()
{
    // Switches the ageing in onTimer and nothing else: deliver does not look at m_active, so
    // records that arrive while stopped still reach subscribers.
    m_active = true;
}

void CVizExchange::stopViz()
{
    m_active = false;
}

void CVizExchange::clearClient()
{
    // Queued records are dropped undelivered, as they would otherwise refresh the views after the
    // clearing below.
    m_dueQueue.clear();
    ++m_calling;
    for (auto* source = m_subscribers.begin(); source; source = m_subscribers.next(source)) {
        for (auto* entry = source->value.begin(); entry; entry = source->value.next(entry)) {
            // Marked here so that onTimer does not report the same silence again before a new
            // record arrives.
            entry->value.stale = true;
            entry->key->onVizCleared();
        }
    }
    --m_calling;
}

CError* CVizExchange::vizData(CInputStream& in)
{
    if (CError* error = CVizPayloadReader::readVizData(in, m_sink))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CVizExchange::exportSlotNames(CInputStream& in)
{
    if (CError* error = CVizPayloadReader::readExportSlotNames(in, m_exportSlotNames))
        return CError::add(error, ZYN_HERE, getFullName());
    // Raised after the new list is stored, so a handler that reads exportSlotNameSet sees the new
    // names.
    if (CError* error = sendEvent(CString(kNamesChangedEvent)))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CVizExchange::deliverDue(double streamTime)
{
    // The map is sorted by time, so the first entry that is not due ends the loop: with times 1.0,
    // 1.5 and 2.0 and a stream time of 1.5, the first two go out and 2.0 stays. A stream time that
    // is no number releases nothing.
    while (auto* first = m_dueQueue.begin()) {
        if (!(first->key <= streamTime))
            break;
        QueuedRecords& records = first->value;
        for (int32_t i = 0; i < records.count(); ++i)
            deliver(records[i]->source, *records[i]->record);
        m_dueQueue.erase(first);
    }
}

void CVizExchange::takeRecord(const CString& source, CAudioVizData* record, double streamTime)
{
    // A time that is no number is never later than the stream: due now.
    if (!(streamTime < record->time)) {
        deliver(source, *record);
        delete record;
        return;
    }
    // The time is an ordinary number here, as the test above has sent NaN away; a NaN key would
    // break the order of the map.
    m_dueQueue.findOrInsert(record->time)->value.add(new QueuedRecord(source, record));
}

void CVizExchange::deliver(const CString& source, const CAudioVizData& record)
{
    auto* node = m_subscribers.find(source);
    if (!node)
        return;
    ++m_calling;
    for (auto* entry = node->value.begin(); entry; entry = node->value.next(entry)) {
        SubscriberEntry& e = entry->value;
        // The slot must match exactly; -1 is no wildcard here but stands for the instance's own
        // sources. A subscription with slot -1, group 2, channel 0 takes a record of group 2 with
        // channel 0 or -1, and skips group 3 or channel 1.
        if (e.slotKey != record.slot)
            continue;
        if (e.groupKey != -1 && e.groupKey != record.group && record.slot < 0)
            continue;
        if (e.channelKey != -1 && e.channelKey != record.channel && record.channel != -1)
            continue;
        // Restarts the ageing and lifts the stale mark, so the next silence is reported again.
        e.tickCounter = 0;
        e.stale = false;
        entry->key->onVizRecord(source, record);
    }
    --m_calling;
}

} // namespace zyn
