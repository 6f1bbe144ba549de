#pragma once

#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CStringMap.h"
#include "Core/CTarget.h"
#include "Core/CTreeMap.h"
#include "Core/MustCheck.h"
#include "Other/CAudioInterfaceVizProcessor.h"
#include "Other/CVizPayloadReader.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CAudioVizData;
class CVizSubscriber;

// The element "ui:viz-exchange": the editor's end of the visualisation path.
// A timer child (tag "timer-tag", rate "viz-fps") asks the audio side for
// its data once per tick through the interface client ("interface-client");
// the answer arrives inside that request. Records that are due go to the
// subscribers of their source at once, later ones wait in a queue ordered by
// time until a reply's stream time reaches them. A subscriber that gets
// nothing for a quarter of a second of ticks is told it is stale. The names
// of the process-wide export slots are kept as last received, and each new
// list raises "export-slot-names-changed".
//
// Everything runs on the editor's thread; the exchange takes no lock.
class CVizExchange : public CObject, public CAudioInterfaceVizProcessor
{
public:
    // Export slots a subscription may name; -1 is the instance's own sources.
    static constexpr int32_t kExportSlotCount = 48;

    CVizExchange();
    ~CVizExchange() override;

    // Reads the attributes, registers with the client, creates the timer
    // and asks for the export-slot names (answered before this returns).
    ZYN_MUST_CHECK CError* init() override;
    // Leaves the client and ends every subscription at the audio side.
    void deinit() override;

    // "on-timer", run by the timer's "tick".
    ZYN_MUST_CHECK CError* onTimer();

    // --- subscriptions ---
    // Has the audio side count a listener of the source (exportSlot -1: the
    // instance's own source; 0 to 47: that export slot) and hands the
    // subscriber the matching records: group -1 takes every group (records
    // of an export slot match any group), channel -1 every channel (records
    // of a whole group, channel -1, match any channel). A subscriber already
    // following the source takes the new keys and a new listener id.
    // Refused during a subscriber call.
    ZYN_MUST_CHECK CError* subscribe(CVizSubscriber* subscriber, const CString& source, int32_t exportSlot,
                                     int32_t group, int32_t channel);
    // Ends that subscription; nothing when there is none. A subscriber goes
    // away only after leaving every source. Refused during a subscriber call.
    ZYN_MUST_CHECK CError* unsubscribe(CVizSubscriber* subscriber, const CString& source);

    // --- the client's messages (CAudioInterfaceVizProcessor) ---
    void startViz() override;
    void stopViz() override;
    void clearClient() override;
    ZYN_MUST_CHECK CError* vizData(CInputStream& in) override;
    ZYN_MUST_CHECK CError* exportSlotNames(CInputStream& in) override;
    double getVizRate() override { return m_rate; }

    bool isActive() const { return m_active; }
    int32_t staleTicks() const { return m_staleTicks; }
    const CIntMap<CString>& exportSlotNameSet() const { return m_exportSlotNames; }
    // Records waiting for their time, and the distinct times they wait for.
    int32_t queuedRecordCount() const;
    int32_t queuedTimeCount() const { return m_dueQueue.count(); }
    // The listener id of a subscription, 0 when there is none.
    uint32_t listenerId(CVizSubscriber* subscriber, const CString& source) const;

    static void registerHandlers(CClassInfo& info);

private:
    struct SubscriberEntry
    {
        uint32_t listenerId = 0;
        int32_t slotKey = -1;
        int32_t groupKey = -1;
        int32_t channelKey = -1;
        int32_t tickCounter = 0;
        bool stale = false;
    };
    using SubscriberMap = CTreeMap<CVizSubscriber*, SubscriberEntry>;
    struct QueuedRecord
    {
        QueuedRecord(const CString& sourceName, CAudioVizData* owned) : source(sourceName), record(owned) {}
        ~QueuedRecord();
        QueuedRecord(const QueuedRecord&) = delete;
        QueuedRecord& operator=(const QueuedRecord&) = delete;

        CString source;
        CAudioVizData* record;
    };
    // Four records of one time inline.
    using QueuedRecords = CPtrArray<QueuedRecord, 4 * sizeof(void*)>;
    // Where the payload reader hands what it reads.
    class RecordSink : public CVizPayloadReader::CRecordSink
    {
    public:
        explicit RecordSink(CVizExchange& owner) : m_owner(owner) {}
        void onStreamTime(double streamTime) override;
        void onRecord(const CString& source, CAudioVizData* record, double streamTime) override;

    private:
        CVizExchange& m_owner;
    };

    // Hands queued records due at the stream time to their subscribers, in
    // ascending time and arrival order.
    void deliverDue(double streamTime);
    // Delivers a due record at once (then deletes it) or queues it.
    void takeRecord(const CString& source, CAudioVizData* record, double streamTime);
    void deliver(const CString& source, const CAudioVizData& record);
    // The client, or null when "interface-client" names none.
    CAudioInterfaceClient* client();
    ZYN_MUST_CHECK CError* refuseDuringCall(int32_t line) const;
    void traceNoClient() const;

    bool m_active = false;
    CTarget<CAudioInterfaceClient*> m_client;
    double m_rate = 1.0;
    CIntMap<CString> m_exportSlotNames;
    CStringMap<SubscriberMap> m_subscribers;
    int32_t m_staleTicks = 0;
    CTreeMap<double, QueuedRecords> m_dueQueue;
    RecordSink m_sink{*this};
    // Subscriber calls in progress: the subscriber maps stay as they are.
    int32_t m_calling = 0;
    // The client this exchange registered with, cleared again by deinit.
    CAudioInterfaceClient* m_registeredWith = nullptr;
};

} // namespace zyn
