#pragma once

#include "Core/CMemoryReader.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CObject;

// An object at one end of the parameter interface: the connectors run each
// message as one of its commands, one message at a time under its message
// lock, with its message reader pointed at the message's bytes. Commands
// read their payloads from that reader.
class CParamInterfaceEndpoint
{
public:
    CParamInterfaceEndpoint() = default;
    virtual ~CParamInterfaceEndpoint() = default;
    CParamInterfaceEndpoint(const CParamInterfaceEndpoint&) = delete;
    CParamInterfaceEndpoint& operator=(const CParamInterfaceEndpoint&) = delete;

    // The object whose command map names the messages.
    virtual CObject* endpointObject() = 0;
    // The base's end: sends a client again, whole, what messages that found
    // no room in its queue carried. Nothing at the client's end.
    virtual void resendMissed(int32_t /*clientId*/) {}

    CCriticalSection& messageLock() { return m_messageLock; }
    CMemoryReader& messageReader() { return m_messageReader; }

private:
    CCriticalSection m_messageLock{CCriticalSection::kDefaultSpinCount};
    CMemoryReader m_messageReader{nullptr, 0};
};

} // namespace zyn
