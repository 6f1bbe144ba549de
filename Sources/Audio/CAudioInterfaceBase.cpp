#include "Audio/CAudioInterfaceBase.h"

#include "Audio/CAudioInterfaceDataProvider.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceBaseConnector.h"

namespace zyn {

CError* CAudioInterfaceBase::init()
{
    if (CError* error = CParamInterfaceBase::init())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CAudioInterfaceBase::deinit()
{
    CParamInterfaceBase::deinit();
}

void CAudioInterfaceBase::setDataProvider(CAudioInterfaceDataProvider* provider)
{
    m_provider = provider;
    if (baseConnector())
        baseConnector()->setBaseObject(provider ? this : nullptr);
}

void CAudioInterfaceBase::beginParamEdit(CAudioParam* param, int32_t group, int32_t element)
{
    if (m_provider)
        m_provider->beginParamEdit(param, group, element);
}

void CAudioInterfaceBase::endParamEdit(CAudioParam* param, int32_t group, int32_t element)
{
    if (m_provider)
        m_provider->endParamEdit(param, group, element);
}

CError* CAudioInterfaceBase::readClientId(int32_t& clientId, int32_t line)
{
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(id))
        return readError(e, line);
    clientId = int32_t(id);
    return nullptr;
}

CError* CAudioInterfaceBase::requestInternalChannelCount()
{
    int32_t clientId = 0;
    if (CError* e = readClientId(clientId, __LINE__))
        return e;
    CInterfaceMessageWriter out("update-internal-channel-count", &baseConnector()->messagePool());
    out.putInt(m_provider ? m_provider->getInternalChannelCount() : 0u);
    send(clientId, out, false);
    return nullptr;
}

CError* CAudioInterfaceBase::requestGroupCount()
{
    int32_t clientId = 0;
    if (CError* e = readClientId(clientId, __LINE__))
        return e;
    CInterfaceMessageWriter out("update-group-count", &baseConnector()->messagePool());
    out.putInt(m_provider ? m_provider->getGroupCount() : 0u);
    send(clientId, out, false);
    return nullptr;
}

CError* CAudioInterfaceBase::requestIOChannelCounts()
{
    int32_t clientId = 0;
    if (CError* e = readClientId(clientId, __LINE__))
        return e;
    sendIOChannelCounts(clientId);
    return nullptr;
}

CError* CAudioInterfaceBase::requestSampleRate()
{
    int32_t clientId = 0;
    if (CError* e = readClientId(clientId, __LINE__))
        return e;
    sendSampleRate(clientId);
    return nullptr;
}

CError* CAudioInterfaceBase::importChannelLabels()
{
    if (m_provider)
        m_provider->importChannelLabels();
    return nullptr;
}

void CAudioInterfaceBase::sendIOChannelCounts(int32_t clientId)
{
    if (!m_provider || !baseConnector())
        return;
    CInterfaceMessageWriter out("update-io-channel-counts", &baseConnector()->messagePool());
    out.putInt(m_provider->getInputChannelCount());
    out.putInt(m_provider->getOutputChannelCount());
    out.putInt(m_provider->getSidechainChannelCount());
    send(clientId, out, false);
}

void CAudioInterfaceBase::sendSampleRate(int32_t clientId)
{
    if (!m_provider || !baseConnector())
        return;
    // Counted and handed over in one hold of the message lock, so that the
    // counters follow the order in which the messages reach the clients.
    CCriticalSectionLock hold(messageLock());
    ++m_sampleRateCounter;
    CInterfaceMessageWriter out("update-sample-rate", &baseConnector()->messagePool());
    out.putInt(uint32_t(m_sampleRateCounter));
    out.putDouble(m_provider->getSampleRate());
    send(clientId, out, false);
}

} // namespace zyn
