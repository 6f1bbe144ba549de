#pragma once

#include "Audio/Processes/CModUtilDelay.h"

#include <cstdint>

namespace zyn {

class COrvikContext;
struct CAudioBufferNode;

// The delay of one channel of one incoming link, kept on the link while the
// channel arrives with less latency than the process's other inputs. The
// input-format update marks the entries it still needs and destroys the
// others; every run preparation delays the node left in the head-node slot.
class CAudioInputDelay
{
public:
    static constexpr int32_t kBlockLength = 1024;

    CAudioInputDelay(COrvikContext* context, CAudioBufferNode** headSlot)
        : m_headSlot(headSlot), m_line(context, kBlockLength)
    {
    }

    bool isInUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    // Where the run preparation leaves the node holding the channel's next
    // input frames.
    CAudioBufferNode** headSlot() const { return m_headSlot; }
    void setHeadSlot(CAudioBufferNode** headSlot) { m_headSlot = headSlot; }
    CModUtilDelay& line() { return m_line; }

private:
    bool m_inUse = true;
    CAudioBufferNode** m_headSlot;
    CModUtilDelay m_line;
};

} // namespace zyn
