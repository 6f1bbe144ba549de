#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Other/CInterfaceMessagePool.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CMemoryBlock;
class CMemoryReader;
class CParamInterfaceEndpoint;

// The audio side's end of the channel between an instance's audio tree and
// its editors: runs each request of a client as a command of the base
// object, on the sender's thread, and hands the base's messages to the
// clients. Abstract; the in-process pair implements the transport.
class CParamInterfaceBaseConnector : public CObject
{
public:
    // Spare message blocks per registered client, and the most the pool keeps.
    static constexpr int32_t kPoolBlocksPerClient = 8;
    static constexpr int32_t kPoolMaxBlocks = 64;

    CParamInterfaceBaseConnector() = default;
    ~CParamInterfaceBaseConnector() override = default;

    // Registers the base object whose commands answer requests; null
    // unregisters. Until one is registered every request is refused.
    void setBaseObject(CParamInterfaceEndpoint* base);

    // Runs one request on the base object: its name, then its command.
    ZYN_MUST_CHECK virtual CError* processClientData(CMemoryReader& message);

    // Hands a message to one client, or to every client for -1; the caller's
    // block may be emptied (moved into a client's queue). With deferred, a
    // client on the sending thread runs it when that thread's current
    // request returns, or from its event queue, never inside this call: the
    // sender holds locks (a parameter's, the collector's) that a client's
    // command must not run under.
    virtual void sendToClient(int32_t clientId, CMemoryBlock& message, bool deferred = false) = 0;
    // The same, deferred, for a sender that must not allocate (the audio
    // thread), to one client: false when the client's queue has no room,
    // and the block stays the caller's. The caller then has the client told
    // (resendLater).
    virtual bool trySendToClient(int32_t clientId, CMemoryBlock& message) = 0;
    // Tells a client that a message for it found no room: once its queue
    // has run, it asks for what it missed (resendMissed). Never allocates.
    virtual void resendLater(int32_t clientId) = 0;
    // Whether the calling thread is the one that runs that client's
    // messages, and so may allocate for them.
    virtual bool runsOnClientThread(int32_t clientId) const = 0;
    // Has the base object send a client again, whole, what the client
    // missed; on the client's thread.
    void resendMissed(int32_t clientId);

    // Spare blocks for writing messages of the base, filled as clients
    // register (CInterfaceMessageWriter takes them).
    CInterfaceMessagePool& messagePool() { return m_pool; }

private:
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CParamInterfaceEndpoint* m_base = nullptr;
    CInterfaceMessagePool m_pool{kPoolMaxBlocks};
};

} // namespace zyn
