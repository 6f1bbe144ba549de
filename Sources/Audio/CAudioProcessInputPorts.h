#pragma once

#include "Audio/CAudioProcessInput.h"
#include "Audio/CAudioProcessInputAlignment.h"
#include "Audio/CAudioProcessPort.h"
#include "Audio/OrvikBufferRef.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <bit>
#include <cstdint>

namespace zyn {

class CAudioBufferQueue;
class CAudioProcessBase;
class COrvikContext;
struct CAudioBufferNode;
struct CAudioChannelDesc;

// The input side of a process: its numbered ports with the inputs of the
// links that end there, and what a block may take from them. Each block
// preparation reads every input's heads for the runnable length; when some
// input enters a new format epoch, the format update rebuilds the ports'
// channel layouts, takes the sample rate and the input latency, opens new
// epochs on a container's forwards and aligns the inputs. The channel slots
// are then pointed at what each channel reads, a sum of its sources when
// several links feed it. After the block the forwards pass it on and the
// inputs give up the runnable length.
//
// While every channel has exactly one source, preparation and hand-over walk
// flat lists (the fast path) instead of the ports. The lists are rebuilt
// with every format update and keep their capacity, so a block in a steady
// format neither allocates nor frees.
class CAudioProcessInputPorts
{
public:
    static constexpr int32_t kNotRunnable = 99999999;

    CAudioProcessInputPorts() = default;
    CAudioProcessInputPorts(const CAudioProcessInputPorts&) = delete;
    CAudioProcessInputPorts& operator=(const CAudioProcessInputPorts&) = delete;

    void setContext(COrvikContext* context)
    {
        m_context = context;
        m_alignment.setContext(context);
    }

    // Ports, in the order they were made.
    int32_t count() const { return m_ports.count(); }
    CAudioProcessPort* port(int32_t i) const { return m_ports[i]; }
    CAudioProcessPort* find(int32_t index) const;
    // The port of that index, created when missing.
    CAudioProcessPort* get(int32_t index);

    // Wiring, done by the process at the other end of a link. A new active
    // input in port `portIndex` for a link from the source's port
    // `sourcePort`; the source runs timeDifference seconds ahead.
    CAudioProcessInput* openInput(int32_t portIndex, int32_t sourcePort, double timeDifference, double rate);
    // The input leaves once drained.
    void deactivateInput(int32_t portIndex, const CAudioProcessInput* input);
    // A new input's source runs at another time: the next format update
    // puts lead-ins ahead of such inputs.
    void countTimeShift() { ++m_timeShiftChanges; }
    // Passes the port's blocks on into the input; without pending changes
    // the port's layout is current and the input gets it at once, otherwise
    // the next format update gives it.
    void addForward(CAudioProcessPort& port, CAudioProcessBase* consumer, int32_t consumerPort,
                    CAudioProcessInput* input);
    // Must follow every change of a port's forwards: the flat list never
    // names a forward that is gone.
    void rebuildForwardList();

    // Block preparation. Reads every input's heads (every port's, or those
    // of the flat list); false when an active input has no data or none has
    // any. The runnable length is then the least that every input holds.
    bool scanPorts()
    {
        m_runnableLength = kNotRunnable;
        for (CAudioProcessPort* port : m_ports)
            for (CAudioProcessInput* input : port->inputs)
                if (!scanInput(input))
                    return false;
        return m_runnableLength != kNotRunnable;
    }
    bool scanFlat()
    {
        m_runnableLength = kNotRunnable;
        for (CAudioProcessInput* input : m_flatInputs)
            if (!scanInput(input))
                return false;
        return m_runnableLength != kNotRunnable;
    }
    bool hasInputChanges() const { return m_inputChanges > 0; }
    // Takes in the inputs' new epochs; true when the sample rate, the input
    // latency or the channel layout changed.
    bool updateFormats(bool useTimeShift);
    void applyDelays() { m_alignment.applyDelays(m_runnableLength); }
    // Cuts the block so that it ends `seconds` ahead (at least one frame).
    void cutRun(double seconds);
    // Points every channel slot at what the channel reads this block.
    void fillChannelSlots(bool weighted);
    void fillFlatSlots()
    {
        for (const SourcePair& pair : m_flatPairs)
            *pair.slot = *pair.source;
    }
    // After the block: the forwards pass it on, the inputs give up the
    // runnable length. True when every input is drained.
    bool publish();
    // The container's hop into its sole inner reader: while it holds, the
    // reader reads the container's input in place of the forward and the
    // container neither passes the block on nor consumes it. After the
    // children ran, settleHop moves the shared input to its next epoch and
    // tells whether the container's loop goes on (true: a new epoch waits,
    // which the next preparation takes in). The reader has taken all the
    // old epoch held by then; should it not have run, the loop still ends
    // rather than wait on it. Without the hop, takeUpHop starts it when it
    // may.
    bool settleHop() { return m_hopOuter->advanceEpoch(); }
    void takeUpHop()
    {
        if (m_hopCandidate)
            startHop();
    }
    // Gives the forward back its own input (before any change of the ports'
    // layout or forwards).
    void dropHop();
    bool hopActive() const { return m_hopOuter != nullptr; }
    // Block preparation while the hop holds: the inner reader reads the
    // input's heads itself, so the container only checks that its input is
    // still in the epoch and layout last read, unchanged in its ports, and
    // holds data. 1 when it does, 0 while its link stays but it holds
    // nothing, -1 when the full preparation must look (a new epoch or
    // layout, a removed link, a new input of a port).
    int32_t scanHop()
    {
        const CAudioProcessInput* input = m_hopOuter;
        CAudioBufferQueue* queue = input->reader();
        if ((input->mask | m_inputChanges) != 0 || !m_fastPath || queue != input->headsQueue ||
            queue->layout() != input->headsLayout || queue->channelCount() != input->headCount)
            return -1;
        if (!(queue->liveChannels() & 1))
            return input->active ? 0 : -1;
        const int32_t frames = queue->channel(0)->head()->frames;
        if (frames <= 0)
            return input->active ? 0 : -1;
        m_runnableLength = frames;
        return 1;
    }
    // The frames the inner reader takes while the hop holds: all its
    // reader epoch holds.
    int32_t hopFrames() const
    {
        CAudioBufferQueue* queue = m_hopOuter->reader();
        if (!(queue->liveChannels() & 1))
            return m_runnableLength;
        CAudioChannelQueue* channel = queue->channel(0);
        return channel->queuedCount() == 1 ? channel->head()->frames : int32_t(channel->queuedFrames());
    }
    // Changes whenever the flat or forward lists are rebuilt (a hop taken
    // or dropped rebuilds its reader's): a pass plan made over them knows
    // itself stale.
    uint32_t flatSerial() const { return m_flatSerial; }
    // The one input a pass plan can be made over: the fast path's only flat
    // input, with no forward, hop, delay or pending change; else null.
    CAudioProcessInput* planInput() const;
    // The index of the head entry of the plan input that fills the channel
    // slot; -1 when none does.
    int32_t flatHeadOf(CAudioChannelDesc* const* slot) const;
    // Block preparation through a pass plan over `input`: what readHeads
    // and the flat scan do for that one input, once the plan is found to
    // hold. The runnable length (above 0) when a block may run, 0 while the
    // input stays active but holds nothing, -1 when the plan does not hold
    // or the general preparation must look.
    int32_t scanPlanned(CAudioProcessInput* input, const CAudioBufferQueue* queue, uint32_t layout, uint32_t serial)
    {
        if (serial != m_flatSerial || !m_fastPath || m_inputChanges != 0 || m_alignment.delayCount() != 0)
            return -1;
        CAudioBufferQueue* reader = input->reader();
        if (reader != queue || input->headsQueue != queue || reader->layout() != layout ||
            input->headsLayout != layout || reader->channelCount() != input->headCount || (input->bias | input->mask) != 0)
            return -1;
        // readHeads' steady branch, written out: the checks above already
        // hold, and the planned block is timed against every instruction.
        const uint32_t live = reader->liveChannels();
        for (uint32_t rest = live; rest; rest &= rest - 1) {
            const int32_t i = std::countr_zero(rest);
            input->heads[i] = reader->channel(i)->head();
        }
        const int32_t frames = live & 1 ? input->heads[0]->frames : 0;
        input->available = frames;
        if (frames <= 0)
            return input->active ? 0 : -1;
        m_runnableLength = frames;
        return frames;
    }
    // Drops every queued buffer of every input.
    void reset();
    // Gives every input room for format changes of up to `channels`
    // channels (CAudioProcessInput::reserveQueues), and the ports' channel
    // tables room for that many channels from every input.
    void reserveQueues(int32_t channels, int32_t epochs);

    int32_t runnableLength() const { return m_runnableLength; }
    double sampleRate() const { return m_sampleRate; }
    double samplePeriod() const { return m_samplePeriod; }
    int32_t inputLatency() const { return m_inputLatency; }
    // The input latency in seconds, when the definition shifts parameter
    // events by it; else 0.
    double eventTimeShift() const { return m_eventTimeShift; }
    bool fastPath() const { return m_fastPath != 0; }
    int32_t timeShiftChanges() const { return m_timeShiftChanges; }
    int32_t delayCount() const { return m_alignment.delayCount(); }
    void prepareDelays(int32_t channels) { m_alignment.prepareDelays(m_ports, channels); }
    // Blocks of forwards and lead-ins that could not be queued.
    int32_t refusedBuffers() const { return m_refusedBuffers + m_alignment.refusedBuffers(); }

private:
    struct SourcePair
    {
        CAudioBufferNode** source;
        CAudioChannelDesc** slot;
    };

    struct ForwardEntry
    {
        CAudioBufferQueue* queue;
        CAudioProcessPort* port;
        // The port's one input when channel k reads its channel k: the
        // channels to pass on are then those its epoch holds data for.
        const CAudioProcessInput* sole;
    };

    bool scanInput(CAudioProcessInput* input)
    {
        const int32_t a = input->readHeads();
        if (a <= 0)
            return scanChangedInput(input, a);
        if (a < m_runnableLength)
            m_runnableLength = a;
        return true;
    }
    // scanInput for an input in a new epoch (a < 0) or without data.
    bool scanChangedInput(CAudioProcessInput* input, int32_t a);
    void startHop();
    // Gives a forward's new epoch one channel per channel of the port.
    static void announceChannels(CAudioBufferQueue* queue, const CAudioProcessPort& port);
    // Rebuilds a port's channel records from its inputs' heads.
    void gatherPortChannels(CAudioProcessPort& port, bool& layoutChanged, bool& rateTaken, bool& candidate);
    void rebuildFlatLists();
    // Sums a channel's sources into a fresh buffer of the runnable length.
    OrvikBufferRef sumSources(CAudioBufferNode** const* sources, int32_t count, bool weighted);
    // Passes on the port's channels in `channels` (bit k for channel k).
    void pushPortBlock(CAudioBufferQueue* queue, const CAudioProcessPort& port, uint32_t channels = ~uint32_t(0));

    COrvikContext* m_context = nullptr;
    CPtrArray<CAudioProcessPort> m_ports;
    // The hop: candidate decided with the forward list, live pair.
    uint8_t m_hopCandidate = 0;
    CAudioProcessInput* m_hopOuter = nullptr;
    CAudioProcessInput* m_hopInner = nullptr;
    CAudioProcessInputPorts* m_hopReader = nullptr;
    int32_t m_runnableLength = kNotRunnable;
    double m_sampleRate = 44100.0;
    double m_samplePeriod = 1.0 / 44100.0;
    int32_t m_inputLatency = 0;
    double m_eventTimeShift = 0.0;
    int32_t m_timeShiftChanges = 0;
    int32_t m_inputChanges = 0;
    uint8_t m_fastPath = 0;
    uint32_t m_flatSerial = 0;
    int32_t m_refusedBuffers = 0;
    // Flat lists of the fast path, rebuilt with every format update.
    CArray<CAudioProcessInput*> m_flatInputs;
    CArray<SourcePair> m_flatPairs;
    CArray<ForwardEntry> m_flatForwards;
    CAudioProcessInputAlignment m_alignment;
};

} // namespace zyn
