#include "Audio/CAudioProcessTerminalBase.h"

#include "Core/CTrace.h"

namespace zyn {

void CAudioProcessTerminalBase::regModuleParam(uint32_t key, CAudioProcessParam** param)
{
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
