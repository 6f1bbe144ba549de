#pragma once

#include "Audio/CAudioBufferNode.h"
#include "Audio/CAudioProcessInputPorts.h"
#include "Audio/CAudioProcessOutputLinks.h"
#include "Audio/CAudioProcessParam.h"
#include "Audio/CAudioProcessParamBinder.h"
#include "Audio/CAudioProcessPassPlan.h"
#include "Audio/CAudioProcessPort.h"
#include "Core/CCheckedObject.h"
#include "Core/CError.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CAudioEnv;
class CAudioParamCollector;
class CAudioParamFilterDef;
class CAudioProcessDefBase;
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
// The process is its identity (name, definition, context, indices, flags,
// time) and three parts it owns: its input ports, its output links and its
// parameter binder. It wires processes together and runs the block steps
// across the parts.
//
// Everything here runs on the thread that builds or runs the graph, without
// locks. Once a graph runs in a steady format, the per-block steps neither
// allocate nor free: queues are fixed rings, tables fixed arrays, and the
// flat lists keep their capacity.
class CAudioProcessBase : public CCheckedObject
{
public:
    static constexpr int32_t kMaxLinks = CAudioProcessOutputLinks::kMaxLinks;
    static constexpr int32_t kMaxOutputChannels = CAudioProcessOutputLinks::kMaxChannels;
    static constexpr int32_t kChannelsPerPort = CAudioProcessPort::kChannelsPerPort;
    static constexpr int32_t kNotRunnable = CAudioProcessInputPorts::kNotRunnable;
    // Longest lead-in a late link is given (the reach of a buffer handle).
    static constexpr int32_t kMaxTimeShiftFrames = CAudioProcessInputAlignment::kMaxLeadInFrames;

    // How the process binds its parameters and takes its inputs; set by
    // whoever creates it.
    struct SFlags
    {
        // Bindings follow every group ("use-all-param-groups").
        bool useAllGroups = false;
        // Bindings follow the process's own group (a copy inside a stack).
        bool groupBinding = false;
        // Bindings follow every element ("use-all-param-elements").
        bool useAllElements = false;
        // Parameter events are shifted by the input latency ("use-time-shift").
        bool useTimeShift = false;
        // Channels fed by several links are averaged ("is-weighted-input").
        bool weightedInput = false;
    };

    CAudioProcessBase();
    ~CAudioProcessBase() override;
    CAudioProcessBase(const CAudioProcessBase&) = delete;
    CAudioProcessBase& operator=(const CAudioProcessBase&) = delete;

    ZYN_MUST_CHECK virtual CError* init();
    // Drops every queued buffer of every input; ports, inputs and links stay.
    virtual void reset();
    // Sees the parameter changes applied at a block start.
    virtual void update();
    // Runs what the inputs hold, one block after another.
    virtual void process();
    // Removes every outgoing link and forward, before the process goes.
    virtual void disconnect();
    virtual void bindParams();
    // The channels on input port `port` whose blocks can change anything this
    // process makes, now and at its next block, as a set of keys (bit k for
    // key k; the host's end counts keys above 63 as read): a container asks
    // the inner processes it forwards the port to; any other process reads
    // all it is given unless it knows better. The host's end publishes only
    // these.
    virtual uint64_t readInputChannels(int32_t port) const;
    // Context buffers that parameter changes can make this process take at
    // once beyond a steady block of its present format: what crossfades on
    // every channel hold and run on, and what fresh modules keep. A
    // container counts its inner processes; the owner of the context
    // reserves that much before blocks run.
    virtual int32_t changeBuffers() const { return 0; }
    // Makes ready, off the audio thread, what a later format of up to
    // `channels` channels would otherwise make this process take from the
    // heap in a block (per-channel objects, spares, the room of its lists).
    // Every input link gets its pools of channel queues for the widest
    // format a routing can give it, whatever the host's channel count. A
    // container passes it to its inner processes.
    virtual void prepareChannels(int32_t channels);

    // Identity, filled by whoever creates the process.
    void setContext(CAudioEnv* env, COrvikContext* context, CAudioParamCollector* collector);
    // Also takes the definition's "is-weighted-input".
    void setDefinition(const CAudioProcessDefBase* definition);
    void setName(const CString& name) { m_name = name; }
    void setIndices(int32_t group, int32_t element);
    void setFlags(const SFlags& flags) { m_flags = flags; }
    void setProcessTime(double time) { m_time = time; }

    const CString& name() const { return m_name; }
    const CAudioProcessDefBase* definition() const { return m_definition; }
    CAudioEnv* env() const { return m_env; }
    COrvikContext* context() const { return m_context; }
    CAudioParamCollector* collector() const { return m_collector; }
    int32_t groupIndex() const { return m_groupIndex; }
    int32_t elementIndex() const { return m_elementIndex; }
    const SFlags& flags() const { return m_flags; }
    bool isLeaf() const { return m_isLeaf != 0; }
    double processTime() const { return m_time; }

    // Wiring. Ports are numbers from 0 on; a full table or a negative port is
    // refused with an error and changes nothing of this process.
    ZYN_MUST_CHECK CError* addLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
    void removeLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
    ZYN_MUST_CHECK CError* addInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort);
    void removeInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort);
    ZYN_MUST_CHECK CError* addOutputSource(CAudioProcessBase* source);
    void removeOutputSource(CAudioProcessBase* source);

    // Output channels, declared before links are added: key = output port x
    // 16 + channel number. False for a full table or a bad key.
    bool addOutputChannel(int32_t key, int32_t id, int32_t latency)
    {
        return m_outputs.addChannel(key, id, latency);
    }
    // Starts a new epoch on every outgoing link after the outputs changed.
    void openOutputQueues() { m_outputs.openQueues(); }
    // Queues a block of an output channel on every link that carries it, one
    // use per link; false when some link's queue was full (that link misses
    // the block).
    bool publishBuffer(int32_t key, OrvikBufferRef buffer, int32_t frames)
    {
        return m_outputs.publish(key, buffer, frames);
    }
    // The same, the caller's use of the buffer going with it.
    bool publishTakingBuffer(int32_t key, OrvikBufferRef buffer, int32_t frames)
    {
        return m_outputs.publishTaking(key, buffer, frames);
    }

    // An input block passed on unchanged, from the slot that holds it. With
    // mayHandOn (the slot is its input's queue node, on the flat path, and
    // no other output passes it) a node this block reads to its end hands
    // its own use on where one link carries the channel: the consume after
    // the block then pops it without a give-back. Otherwise as
    // publishBuffer.
    void passInputBlock(int32_t key, CAudioChannelDesc* slot, int32_t frames, bool mayHandOn)
    {
        if (mayHandOn && static_cast<const CAudioBufferNode*>(slot)->frames == frames)
            m_outputs.publishHanding(key, slot->buffer, frames);
        else
            m_outputs.publish(key, slot->buffer, frames);
    }

    // Block preparation: 1 when a block of the runnable length may run, 0
    // while some active input has no data (or none has any).
    int32_t prepareRun();
    // prepareRun for a container whose inner reader reads its input (the
    // hop): without due events of its own only the input's epoch, layout
    // and data are checked; anything else takes the full preparation, whose
    // cut of the block drops the hop.
    int32_t prepareHop()
    {
        if (!m_params.eventsPending()) {
            const int32_t held = m_inputs.scanHop();
            if (held >= 0)
                return held;
        }
        return prepareRun();
    }
    // After the run: forwards pass the block on, inputs give up the runnable
    // length. True when every input is drained.
    bool publishOutputs() { return m_inputs.publish(); }

    // Parameters. A module binds the reservation of its definition with
    // that id (nothing when the definition has none); the process then owns
    // the copy it hands out through `param`, and sets bit g of `changeMask`
    // when group g changes (all bits for every group). A parameter bound
    // twice in one process is bound once: the second caller gets nothing.
    void bindParam(int32_t id, CAudioProcessParam** param, uint32_t* changeMask);
    // A filter of the definition's kind over names resolved against this
    // process, attached and run once at the process time; the process owns
    // it. The filter's error with this location when it cannot attach.
    ZYN_MUST_CHECK CError* addParamFilter(const CAudioParamFilterDef* definition);
    // A remapping the creator installed in the collector for this process,
    // withdrawn when the process goes.
    void addInstalledRemapping(const CString& name) { m_params.addInstalledRemapping(name); }
    // The value of the process's group and element (group or element 0 when
    // the binding says so), else the template's, else the fallback when the
    // storage holds nothing.
    double getParamValue(const CAudioProcessParam& param, double fallback) const;

    // Input ports and what the inputs give this block.
    CAudioProcessPort* findPort(int32_t index) const { return m_inputs.find(index); }
    // The port of that index, created when missing.
    CAudioProcessPort* getPort(int32_t index) { return m_inputs.get(index); }
    int32_t portCount() const { return m_inputs.count(); }
    CAudioProcessPort* port(int32_t i) const { return m_inputs.port(i); }
    int32_t runnableLength() const { return m_inputs.runnableLength(); }
    double sampleRate() const { return m_inputs.sampleRate(); }
    double samplePeriod() const { return m_inputs.samplePeriod(); }
    int32_t inputLatency() const { return m_inputs.inputLatency(); }
    // Blocks that could not be queued because a ring was full.
    int32_t refusedBuffers() const;

    // The parts, for inspection.
    const CAudioProcessInputPorts& inputPorts() const { return m_inputs; }
    // A container hands its sole inner reader its input through this.
    CAudioProcessInputPorts& inputPorts() { return m_inputs; }
    const CAudioProcessOutputLinks& outputLinks() const { return m_outputs; }
    const CAudioProcessParamBinder& paramBinder() const { return m_params; }
    // Whether a pass plan is made, to serve the next steady block.
    bool passPlanned() const { return m_passPlan.input() != nullptr; }

protected:
    // A container makes no buffers of its own.
    void setLeaf(bool leaf) { m_isLeaf = leaf; }
    // Set for the update that follows a format change.
    bool formatChanged() const { return m_formatChanged != 0; }
    void advanceTime(double seconds) { m_time += seconds; }
    void setOutputSampleRate(double rate) { m_outputs.setSampleRate(rate); }
    void clearOutputChannels() { m_outputs.clearChannels(); }
    // A block the process could not queue on an inner link.
    void countRefusedBuffer() { ++m_refusedBuffers; }

    // The parts, for the block steps of subclasses.
    CAudioProcessInputPorts& inputs() { return m_inputs; }
    CAudioProcessParamBinder& params() { return m_params; }

    // A container's binding: the record is the caller's and stays out of the
    // map; its events wait in the queue for the container's update.
    void bindNamedParam(const CString& name, CAudioProcessParam& record, bool allElements, bool allGroups)
    {
        m_params.bindNamed(*this, name, record, allElements, allGroups);
    }
    void bindParamEntry(const CAudioParamAllocDef* entry, CAudioProcessParam** param, uint32_t* changeMask)
    {
        m_params.bind(*this, entry, param, changeMask);
    }
    // Sets *flag at the block that starts at `time` (cutting blocks so that
    // one does).
    void addWakeUp(double time, uint8_t* flag) { m_params.addWakeUp(time, flag); }
    // Drops every wake-up (their flags may be about to go); only parameter
    // changes stay pending.
    void clearWakeUps() { m_params.clearWakeUps(); }
    // Room for `count` wake-ups, so that adding them later allocates nothing.
    void reserveWakeUps(int32_t count) { m_params.reserveWakeUps(count); }

    // The preparation's steps after the input scan: format update, due
    // events, input delays. A steady block has neither of the first two:
    // that test is inline, the steps out of line.
    void finishPreparation()
    {
        if (m_inputs.hasInputChanges() || m_params.eventsPending())
            takeChanges();
        m_inputs.applyDelays();
    }
    // The format update and the due events of finishPreparation.
    void takeChanges();
    // Applies what falls due at this block's start and cuts the block at
    // what is pending.
    void applyDueEvents();
    // Points every channel slot at what the channel reads this block.
    void fillChannelSlots() { m_inputs.fillChannelSlots(m_flags.weightedInput); }

    // The pass plan of a process that hands its inputs on unchanged. After
    // a passing block prepared the full way, while passPlanWanted, the
    // process opens a plan and names every channel it passes, in its own
    // order: the slot, the output channel, whether the node's use may go on,
    // and whether a slot without a buffer passes nothing. runPassPlan then
    // runs the next block through the plan as prepareRun, those passes,
    // the time step and publishOutputs would: 1 when the inputs are
    // drained, 2 when more is queued, 0 when the input holds nothing yet
    // (the call is done), -1 when the plan does not hold and the general
    // block must run. Due events (before the update) and reset forget it.
    bool passPlanWanted() const { return m_passPlan.wanted(m_inputs.flatSerial()); }
    void beginPassPlan() { m_passPlan.begin(m_inputs.planInput(), m_inputs.flatSerial()); }
    void planPass(CAudioChannelDesc* const* slot, int32_t key, bool handOn, bool skipEmpty)
    {
        if (m_passPlan.input())
            m_passPlan.add(m_inputs.flatHeadOf(slot), key, handOn, skipEmpty);
    }
    int32_t runPassPlan();
    // Runs the blocks the pass plan serves. True when the call is done (the
    // inputs drained, or holding nothing yet); false when the general block
    // must run.
    bool runPlannedBlocks()
    {
        int32_t step = 0;
        while ((step = runPassPlan()) > 0)
            if (step == 1)
                return true;
        return step == 0;
    }

    // Counts a time shift in the consumer of a new input when the two run at
    // different times.
    void countTimeShift(CAudioProcessBase* consumer) const;
    // A new input from this process into the consumer's port.
    CAudioProcessInput* openInput(CAudioProcessBase* consumer, int32_t consumerPort, int32_t sourcePort,
                                  double rate);
    // Deactivates the input in the consumer's port, found by address.
    static void deactivateInput(CAudioProcessBase* consumer, int32_t consumerPort, const CAudioProcessInput* input);

private:
    ZYN_MUST_CHECK CError* refuse(int32_t line, const char* message, int32_t limit = 0) const;

    const CAudioProcessDefBase* m_definition = nullptr;
    CString m_name;
    CAudioEnv* m_env = nullptr;
    COrvikContext* m_context = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    SFlags m_flags;
    uint8_t m_isLeaf = 1;
    uint8_t m_formatChanged = 0;
    int32_t m_groupIndex = 0;
    int32_t m_elementIndex = 0;
    double m_time = 0.0;
    int32_t m_refusedBuffers = 0;
    CAudioProcessInputPorts m_inputs;
    CAudioProcessOutputLinks m_outputs;
    CAudioProcessPassPlan m_passPlan;
    // Declared last: it detaches the collector from the copies first.
    CAudioProcessParamBinder m_params;
};

} // namespace zyn
