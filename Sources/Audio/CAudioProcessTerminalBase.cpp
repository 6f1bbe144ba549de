/*
 * Prepares a block's inputs by the shortest way the links allow, and answers a module's lookups by
 * parameter key and by channel. prepareRun tests for the fast path twice, because finishing the
 * preparation can end it. The lookups hand out the bindings setModuleParam stored and the
 * addresses of port slots.
 */
#include "Audio/CAudioProcessTerminalBase.h"

#include "Core/CTrace.h"

namespace zyn {

int32_t CAudioProcessTerminalBase::prepareRun()
{
    CAudioProcessInputPorts& in = inputs();
    if (!in.fastPath())
        return CAudioProcessBase::prepareRun();
    // A scan that fails returns 0 before finishPreparation, so this path fills no slots.
    if (!in.scanFlat())
        return 0;
    finishPreparation();
    // A format update may have ended the fast path (a channel gained a
    // second source): the channels are then filled the general way.
    if (!in.fastPath()) {
        fillChannelSlots();
        return 1;
    }
    in.fillFlatSlots();
    return 1;
}

void CAudioProcessTerminalBase::regModuleParam(uint32_t key, CAudioProcessParam** param)
{
    // An empty entry counts as missing, so a key that is in range but was never set also ends in
    // the trace.
    if (key < uint32_t(kMaxModuleKeys) && m_moduleParams[key]) {
        *param = m_moduleParams[key];
        return;
    }
    CString name = this->name();
    name.narrow();
    CTrace::write(CString::emptyString(), "regModuleParam error %i %s", int(key), name.chars());
}

bool CAudioProcessTerminalBase::setModuleParam(uint32_t key, CAudioProcessParam* param)
{
    if (key >= uint32_t(kMaxModuleKeys))
        return false;
    m_moduleParams[key] = param;
    return true;
}

void CAudioProcessTerminalBase::getInputBuffers(CAudioChannelDesc** results[],
                                                CAudioChannelDesc* const* const wanted[], int32_t n,
                                                int32_t portIndex)
{
    if (n < 1)
        return;
    CAudioProcessPort* port = findPort(portIndex);
    for (int32_t i = 0; i < n; ++i) {
        results[i] = nullptr;
        const CAudioChannelDesc* want = port && wanted[i] ? *wanted[i] : nullptr;
        if (!want)
            continue;
        const int32_t number = want->key % kChannelsPerPort;
        CAudioChannelDesc** sameId = nullptr;
        for (int32_t k = 0; k < port->channelCount; ++k) {
            const CAudioProcessPort::SChannel& channel = port->channels[k];
            if (channel.id != want->id)
                continue;
            if (channel.key == number) {
                // The result is the address of the slot, not the descriptor in it, so the caller
                // sees whatever the slot holds when it reads.
                results[i] = &port->slots[k];
                break;
            }
            sameId = &port->slots[k];
        }
        if (!results[i] && n == 1)
            results[i] = sameId;
    }
}

} // namespace zyn
