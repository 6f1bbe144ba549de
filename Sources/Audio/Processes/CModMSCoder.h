#pragma once

#include "Audio/CAudioProcessBase.h"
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
// A change of "pairs", "bypass" or "mode" takes effect at its event's frame:
// the graph cuts the block there, and the new coding runs from that frame on.
class CModMSCoder : public CAudioProcessBase
{
public:
    static constexpr int32_t kMaxPairs = 4;

    enum Key : int32_t { kPairs = 0, kMode = 1, kBypass = 2 };

    CModMSCoder();

    void bindParams() override;
    void update() override;
    void process() override;

    int32_t pairCount() const { return m_pairCount; }
    const CModMSCoderPair& pair(int32_t i) const { return m_pairs[i]; }
    int32_t passCount() const { return m_passCount; }
    bool isDecoder() const;

private:
    static constexpr int32_t kMaxChannels = CAudioProcessPort::kMaxChannels;

    void announceOutputs();
    void rebuildPairs();
    // The unpaired channels on by reference; with no pair (as by default)
    // that is every channel, and the block is written down as a pass plan.
    void passChannels(CAudioProcessPort* port, int32_t n);
    void codePairs(int32_t n);

    CAudioProcessParam* m_pairsParam = nullptr;
    uint32_t m_pairsChanged = 0;
    CAudioProcessParam* m_modeParam = nullptr;
    uint32_t m_modeChanged = 0;
    CAudioProcessParam* m_bypassParam = nullptr;
    uint32_t m_bypassChanged = 0;
    const OrvikPrimitiveDesc* m_operation;
    CModMSCoderPair m_pairs[kMaxPairs];
    int32_t m_pairCount = 0;
    // Unpaired channels: their positions in the port.
    int32_t m_passPositions[kMaxChannels] = {};
    int32_t m_passCount = 0;
};

} // namespace zyn
