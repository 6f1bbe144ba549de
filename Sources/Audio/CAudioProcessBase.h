#pragma once

#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioProcessLink.h"
#include "Audio/CAudioProcessParam.h"
#include "Audio/CAudioProcessPort.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CAudioEnv;
class CAudioInputDelay;
class CAudioParamAllocDef;
class CAudioParamCollector;
class CAudioParamFilterDef;
class CAudioParamLinkedFilter;
class CAudioProcessDefBase;
struct CAudioParamListenerNode;
class CError;
class COrvikContext;

// A node of the audio process graph. Audio arrives over links into numbered
// input ports as queued context buffers; before each block the process
// decides how many frames it can run from what every input holds, follows
// format changes of its inputs, aligns their latencies and sums channels fed
// by several links; after the block it hands its output on and consumes its
// inputs. A container (not a leaf) makes no buffers of its own: its links are
// passed on to the inner processes that produce its output, and its input
// ports are forwarded to inner consumers.
//
// Everything here runs on the thread that builds or runs the graph, without
// locks. Once a graph runs in a steady format, the per-block steps neither
// allocate nor free: queues are fixed rings, tables fixed arrays, and the
// flat lists keep their capacity.
class CAudioProcessBase : public CCheckedObject
{
public:
    static constexpr int32_t kMaxLinks = 16;
    static constexpr int32_t kMaxOutputChannels = 32;
    static constexpr int32_t kChannelsPerPort = 16;
    static constexpr int32_t kNotRunnable = 99999999;
    // Longest lead-in a late link is given (the reach of a buffer handle).
    static constexpr int32_t kMaxTimeShiftFrames = 65536;

    struct SOutputChannel
    {
        int32_t key;
        int32_t id;
        int32_t latency;
    };

    CAudioProcessBase();
    ~CAudioProcessBase() override;
    CAudioProcessBase(const CAudioProcessBase&) = delete;
    CAudioProcessBase& operator=(const CAudioProcessBase&) = delete;

    virtual CError* init();
    // Drops every queued buffer of every input; ports, inputs and links stay.
    virtual void reset();
    // Sees the parameter changes applied at a block start.
    virtual void update();
    // Runs what the inputs hold, one block after another.
    virtual void process();
    // Removes every outgoing link and forward, before the process goes.
    virtual void disconnect();
    virtual void bindParams();

    // Identity, filled by whoever creates the process.
    void setContext(CAudioEnv* env, COrvikContext* context, CAudioParamCollector* collector);
    // Also takes the definition's "is-weighted-input".
    void setDefinition(const CAudioProcessDefBase* definition);
    void setName(const CString& name) { m_name = name; }
    void setIndices(int32_t group, int32_t element);
    void setFlags(bool useAllGroups, bool groupBinding, bool useAllElements, bool useTimeShift, bool weightedInput);
    void setProcessTime(double time) { m_time = time; }

    // Wiring. Ports are numbers from 0 on; a full table or a negative port is
    // refused with an error and changes nothing of this process.
    CError* addLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
    void removeLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
    CError* addInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort);
    void removeInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort);
    CError* addOutputSource(CAudioProcessBase* source);
    void removeOutputSource(CAudioProcessBase* source);
    void rebuildForwardList();

    // Output channels, declared before links are added: key = output port x
    // 16 + channel number. False for a full table or a bad key.
    bool addOutputChannel(int32_t key, int32_t id, int32_t latency);
    // Starts a new epoch on every outgoing link after the outputs changed.
    void openOutputQueues();
    // Queues a block of an output channel on every link that carries it, one
    // use per link; false when some link's queue was full (that link misses
    // the block).
    bool publishBuffer(int32_t key, OrvikBufferRef buffer, int32_t frames);

    // Block preparation: 1 when a block of the runnable length may run, 0
    // while some active input has no data (or none has any).
    int32_t prepareRun();
    // True when the sample rate, the input latency or the port layout
    // changed.
    bool updateInputFormats();
    void updateInputDelays(bool rateChanged);
    // Applies what falls due at this block's start and cuts the block at
    // what is pending.
    void applyDueEvents();
    // After the run: forwards pass the block on, inputs give up the runnable
    // length. True when every input is drained.
    bool publishOutputs();
    // Puts a lead-in ahead of inputs whose source runs later than this
    // process, so that they start aligned.
    void updateTimeShiftDelays();
    // Runs a channel's latency-alignment delay over the runnable length.
    void applyInputDelay(CAudioInputDelay* entry);

    // Parameters. A module binds the reservation of its definition with
    // that id (nothing when the definition has none); the process then owns
    // the copy it hands out through `param`, and sets bit g of `changeMask`
    // when group g changes (all bits for every group). A parameter bound
    // twice in one process is bound once: the second caller gets nothing.
    void bindParam(int32_t id, CAudioProcessParam** param, uint32_t* changeMask);
    // Containers: the record is the caller's and stays out of the map; its
    // events wait in the queue for the container's update.
    void bindNamedParam(const CString& name, CAudioProcessParam& record, bool allElements, bool allGroups);
    // Sets *flag at the block that starts at `time` (cutting blocks so that
    // one does).
    void addWakeUp(double time, uint8_t* flag);
    // A filter of the definition's kind over names resolved against this
    // process, attached and run once at the process time; the process owns
    // it. The filter's error with this location when it cannot attach.
    CError* addParamFilter(const CAudioParamFilterDef* definition);
    int32_t paramFilterCount() const { return m_filters.count(); }
    // A remapping the creator installed in the collector for this process,
    // withdrawn when the process goes.
    void addInstalledRemapping(const CString& name);
    CAudioParamEventQueue& eventQueue() { return m_events; }
    bool eventsPending() const { return m_eventsPending != 0; }
    void setEventsPending() { m_eventsPending = 1; }
    int32_t boundParamCount() const { return m_bound.count(); }
    int32_t wakeUpCount() const { return m_wakeUps.count(); }
    double dueLimit() const { return m_dueLimit; }

    // The value of the process's group and element (group or element 0 when
    // the binding says so), else the template's, else the fallback when the
    // storage holds nothing.
    double getParamValue(const CAudioProcessParam& param, double fallback) const;

    CAudioProcessPort* findPort(int32_t index) const;
    // The port of that index, created when missing.
    CAudioProcessPort* getPort(int32_t index);

    const CString& name() const { return m_name; }
    COrvikContext* context() const { return m_context; }
    bool isLeaf() const { return m_isLeaf != 0; }
    double processTime() const { return m_time; }
    double sampleRate() const { return m_sampleRate; }
    double samplePeriod() const { return m_samplePeriod; }
    int32_t inputLatency() const { return m_inputLatency; }
    double eventTimeShift() const { return m_eventTimeShift; }
    int32_t runnableLength() const { return m_runnableLength; }
    bool fastPath() const { return m_fastPath != 0; }
    int32_t portCount() const { return m_ports.count(); }
    CAudioProcessPort* port(int32_t i) const { return m_ports[i]; }
    int32_t linkCount() const { return m_links.count(); }
    const CAudioProcessLink& link(int32_t i) const { return m_links[i]; }
    CAudioBufferQueue* linkQueue(int32_t i) const { return i >= 0 && i < kMaxLinks ? m_linkQueues[i] : nullptr; }
    int32_t outputSourceCount() const { return m_outputSources.count(); }
    int32_t timeShiftChanges() const { return m_timeShiftChanges; }
    int32_t delayCount() const { return m_delays.count(); }
    // Blocks that could not be queued because a ring was full.
    int32_t refusedBuffers() const { return m_refusedBuffers; }

protected:
    struct SSourcePair
    {
        CAudioBufferNode** source;
        CAudioChannelDesc** slot;
    };

    struct SBoundParam
    {
        CAudioProcessParam param;
        uint32_t* mask = nullptr;
        // The shared parameter, or for a private one the node itself.
        const void* key = nullptr;
    };

    struct SWakeUp
    {
        double time;
        uint8_t* flag;
    };

    struct SForwardEntry
    {
        CAudioBufferQueue* queue;
        CAudioProcessPort* port;
    };

    void bindParamEntry(const CAudioParamAllocDef* entry, CAudioProcessParam** param, uint32_t* changeMask);
    SBoundParam* findBound(const void* key) const;
    // Counts a time shift in the consumer of a new input when the two run at
    // different times.
    void countTimeShift(CAudioProcessBase* consumer) const;
    // A new input from this process into the consumer's port.
    CAudioProcessInput* openInput(CAudioProcessBase* consumer, int32_t consumerPort, int32_t sourcePort,
                                  double rate);
    // Deactivates the input in the consumer's port, found by address.
    static void deactivateInput(CAudioProcessBase* consumer, int32_t consumerPort, const CAudioProcessInput* input);
    // Gives a forward's new epoch one channel per channel of the port.
    static void announceChannels(CAudioBufferQueue* queue, const CAudioProcessPort& port);
    CError* refuse(int32_t line, const char* message, int32_t limit = 0) const;
    // Reads every input's heads; false when an active input has no data.
    bool scanInputs(CAudioProcessInput* input);
    // The preparation's steps after the input scan: format update, due
    // events, input delays.
    void finishPreparation();
    // After a format change the module sees every parameter as changed.
    void markParamsChanged();
    // Points every channel slot at what the channel reads this block.
    void fillChannelSlots();
    // Sums a channel's sources into a fresh buffer of the runnable length.
    OrvikBufferRef sumSources(CAudioBufferNode** const* sources, int32_t count);
    // Rebuilds a port's channel records from its inputs' heads.
    void gatherPortChannels(CAudioProcessPort& port, bool& layoutChanged, bool& rateTaken, bool& candidate);
    void rebuildFlatLists();
    void pushPortBlock(CAudioBufferQueue* queue, const CAudioProcessPort& port);

    const CAudioProcessDefBase* m_definition = nullptr;
    CString m_name;
    CAudioEnv* m_env = nullptr;
    COrvikContext* m_context = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    uint8_t m_isLeaf = 1;
    uint8_t m_useAllGroups = 0;
    uint8_t m_groupBinding = 0;
    uint8_t m_useAllElements = 0;
    uint8_t m_useTimeShift = 0;
    uint8_t m_weightedInput = 0;
    int32_t m_groupIndex = 0;
    int32_t m_elementIndex = 0;
    double m_time = 0.0;
    double m_dueLimit = 0.0;
    double m_sampleRate = 44100.0;
    double m_samplePeriod = 1.0 / 44100.0;
    double m_outputSampleRate = 44100.0;
    int32_t m_inputLatency = 0;
    double m_eventTimeShift = 0.0;
    int32_t m_runnableLength = kNotRunnable;
    CPtrArray<CAudioProcessPort> m_ports;
    CArray<CAudioProcessLink> m_links;
    CAudioBufferQueue* m_linkQueues[kMaxLinks] = {};
    CArray<CAudioProcessBase*> m_outputSources;
    SOutputChannel m_outputChannels[kMaxOutputChannels] = {};
    int32_t m_outputChannelCount = 0;
    int32_t m_timeShiftChanges = 0;
    int32_t m_inputChanges = 0;
    uint8_t m_formatChanged = 0;
    uint8_t m_fastPath = 0;
    uint8_t m_eventsPending = 0;
    int32_t m_refusedBuffers = 0;
    // Flat lists of the fast path, rebuilt with every format update.
    CArray<CAudioProcessInput*> m_flatInputs;
    CArray<SSourcePair> m_flatPairs;
    CArray<SForwardEntry> m_flatForwards;
    // Every live input delay, in port, input and channel order.
    CArray<CAudioInputDelay*> m_delays;
    // Parameter side.
    CAudioParamEventQueue m_events;
    CPtrArray<SBoundParam> m_bound;
    CArray<CAudioParamListenerNode*> m_listenerNodes;
    CArray<SWakeUp> m_wakeUps;
    CPtrArray<CAudioParamLinkedFilter> m_filters;
    CPtrArray<CString> m_remapNames;
    uint8_t m_valuesChanged = 0;
};

} // namespace zyn
