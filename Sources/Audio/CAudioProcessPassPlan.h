#pragma once

#include <cstdint>

namespace zyn {

class CAudioBufferQueue;
class CAudioProcessInput;

// What a process that hands its input channels on unchanged does in a steady
// block, written down once so that such a block skips the general
// preparation and publishing: which head entry of its one input goes on as
// which output channel. The process makes it after a passing block prepared
// the full way; it then serves while the input stays in the epoch, layout and
// flat lists it was made in. The process forgets it whenever its update or
// its reset may change what it passes.
class CAudioProcessPassPlan
{
public:
    static constexpr int32_t kMaxEntries = 32;

    struct SEntry
    {
        // Index into the input's head entries.
        int32_t head;
        int32_t key;
        // The process hands the node's use on where it may.
        uint8_t handOn;
        // A head without a buffer passes nothing (rather than an empty block).
        uint8_t skipEmpty;
    };

    void forget()
    {
        m_input = nullptr;
        m_count = 0;
        m_tried = 0;
    }
    // A plan is worth making when none was tried since the last forget, or
    // the flat lists changed since one was refused.
    bool wanted(uint32_t flatSerial) const { return !m_input && (!m_tried || m_serial != flatSerial); }
    // Starts a plan over the input as its heads were last read; a null input
    // refuses it.
    void begin(CAudioProcessInput* input, uint32_t flatSerial);
    // A head index below 0 or a full table refuses the plan.
    void add(int32_t head, int32_t key, bool handOn, bool skipEmpty);

    CAudioProcessInput* input() const { return m_input; }
    const CAudioBufferQueue* queue() const { return m_queue; }
    uint32_t layout() const { return m_layout; }
    uint32_t serial() const { return m_serial; }
    int32_t count() const { return m_count; }
    const SEntry& entry(int32_t i) const { return m_entries[i]; }

private:
    CAudioProcessInput* m_input = nullptr;
    const CAudioBufferQueue* m_queue = nullptr;
    uint32_t m_layout = 0;
    uint32_t m_serial = 0;
    int32_t m_count = 0;
    uint8_t m_tried = 0;
    SEntry m_entries[kMaxEntries] = {};
};

} // namespace zyn
