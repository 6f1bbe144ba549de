#include "Core/CNotifyServer.h"

#include <atomic>

namespace zyn {

namespace {
std::atomic<int32_t> g_lastServerId{0};
}

CNotifyServer::CNotifyServer() : m_id(++g_lastServerId) {}

int32_t CNotifyServer::takeListenerId()
{
    CCriticalSectionLock hold(m_sequenceLock);
    return m_nextSequence++;
}

void CNotifyServer::removeListener(CObject*, const CString&, const CString&) {}

} // namespace zyn
