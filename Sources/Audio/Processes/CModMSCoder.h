#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Audio/OrvikBufferHolder.h"
#include "Audio/Processes/CModMSCoderPair.h"

#include <cstdint>

namespace zyn {

struct OrvikPrimitiveDesc;

// "audio:modMSCoder": turns pairs of channels into mid and side (encoder,
// "mode" 0) or back into left and right (any other mode). "pairs" gives one
// value per channel index: 0 unpaired, 1 to 4 a member of that pair; the
// first two channels with one number form the pair, a lone member or a third
// one passes through, as do values outside 0 to 4. "bypass" at 0.5 or more
// pairs nothing. The output carries the input's channels with their indexes
// and groups; unpaired channels pass by reference.
//
// Once the host's signal flows, a new coding of the same channels (pairs,
// bypass or mode changed, by a program, a chunk or an edit) does not switch
// at once, which would step every channel it touches: the output crossfades
// from the old coding to the new one along a raised cosine over
// "xfade-length" seconds (kDefaultCrossfadeTime without it). The fade
// starts where the signal the change concerns arrives: the latency of the
// coder's input after the change, so that a decoder behind a filter fades as
// its encoder's fade reaches it, and the pair stays transparent. A change
// during a fade waits for its end; a new channel set switches at once, as
// does the first change after a reset.
class CModMSCoder : public CAudioProcessBase
{
public:
    static constexpr int32_t kMaxPairs = 4;
    static constexpr double kDefaultCrossfadeTime = 0.025;

    enum Key : int32_t { kPairs = 0, kMode = 1, kBypass = 2 };

    CModMSCoder();

    ZYN_MUST_CHECK CError* init() override;
    void reset() override;
    void bindParams() override;
    void update() override;
    void process() override;

    int32_t pairCount() const { return m_coding.pairCount; }
    const CModMSCoderPair& pair(int32_t i) const { return m_coding.pairs[i]; }
    int32_t passCount() const { return m_passCount; }
    bool isDecoder() const;
    // Frames of the running crossfade still to play; 0 when none runs.
    int32_t crossfadeFramesLeft() const { return m_fadeRemaining; }
    int32_t crossfadeLength() const { return m_fadeLength; }

private:
    static constexpr int32_t kMaxChannels = CAudioProcessPort::kMaxChannels;
    // Codings waiting for their time; beyond them the latest replaces the
    // last.
    static constexpr int32_t kMaxWaiting = 4;

    // How the port's channels are coded: the complete pairs and the
    // operation.
    struct SCoding
    {
        CModMSCoderPair pairs[kMaxPairs];
        int32_t pairCount = 0;
        const OrvikPrimitiveDesc* operation = nullptr;
    };

    void announceOutputs();
    // The pairs of the current parameters into `coding`.
    void buildPairs(SCoding& coding) const;
    // Whether two codings give every channel the same output.
    static bool codesAlike(const SCoding& a, const SCoding& b);
    // Whether the port carries the channels it carried when last coded.
    bool sameChannels() const;
    void rememberChannels();
    void takeCoding(const SCoding& coding);
    // Queues a coding to fade to once the signal at this block's start has
    // come through the input latency.
    void queueCoding(const SCoding& coding);
    // Starts the fade to the first waiting coding that is due, when no fade
    // runs; else sets the wake-up for the next one.
    void startDueCoding();
    void startCrossfade(const SCoding& to);
    // This block's buffer of every port position under the coding: a fresh
    // one for each pair member (listed in `made`), the input's otherwise.
    int32_t code(const SCoding& coding, int32_t n, OrvikBufferRef out[], OrvikBufferRef made[]) const;
    // Every channel of the port on by reference, as no coding is set.
    void passChannels(const CAudioProcessPort* port, int32_t count, int32_t n);

    CAudioProcessParam* m_pairsParam = nullptr;
    uint32_t m_pairsChanged = 0;
    CAudioProcessParam* m_modeParam = nullptr;
    uint32_t m_modeChanged = 0;
    CAudioProcessParam* m_bypassParam = nullptr;
    uint32_t m_bypassChanged = 0;
    SCoding m_coding;
    int32_t m_passCount = 0;
    // The channel indexes of the port, in order, when last coded.
    int32_t m_codedKeys[kMaxChannels] = {};
    int32_t m_codedKeyCount = -1;
    // Frames run since creation or the last reset. Until they pass the input
    // latency the input is the graph's start-up (before any host signal could
    // arrive): a new coding applies at once.
    int64_t m_framesRun = 0;

    // A waiting coding and the process time from which it is due.
    struct SWaiting
    {
        SCoding coding;
        double due = 0.0;
    };

    SCoding m_previous;
    SWaiting m_waiting[kMaxWaiting];
    int32_t m_waitingCount = 0;
    // Set by the wake-up of the first waiting coding; a wake-up is asked.
    uint8_t m_waitingDue = 0;
    bool m_waitingWoken = false;
    double m_fadeTime = kDefaultCrossfadeTime;
    int32_t m_fadeLength = 1;
    int32_t m_fadeRemaining = 0;
    uint8_t m_fadeDone = 0;
    // One crossfade state per port position.
    OrvikBufferHolder m_fadeStates[kMaxChannels];
};

} // namespace zyn
