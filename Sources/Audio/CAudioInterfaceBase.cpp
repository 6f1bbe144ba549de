/*
 * Answers interface clients' requests about visualisation and the wrapper's state. Request
 * handlers read their fields from the message reader in the order the client wrote them, build a
 * reply with a message writer and send it to the given client; the senders also take -1 for every
 * client. Counts and the sample rate come from the data provider, which may be null, and
 * visualisation data comes from the collector. m_vizListeners maps listener ids to what each one
 * holds in the collector; the listen and unlisten handlers change it under lock(), and deinit
 * gives back whatever is left.
 */
#include "Audio/CAudioInterfaceBase.h"

#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceBaseConnector.h"
#include "Other/CParamInterfaceIds.h"

namespace zyn {

CAudioInterfaceBase::~CAudioInterfaceBase()
{
    // The listener points back at this object and detaches in its own destructor, so it goes
    // before the remaining members. Giving back collector references is the work of deinit.
    m_exportSlotNameListener.reset();
    m_vizListeners.clear();
}

CError* CAudioInterfaceBase::init()
{
    if (CError* error = CParamInterfaceBase::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectByAttr(m_vizCollector, "viz-collector", true))
        return CError::add(error, ZYN_HERE, getFullName());
    auto listener = std::make_unique<CExportSlotNameListener>();
    // The owner is set before attaching, because notify does nothing without one and may be called
    // once the bridge is attached.
    listener->owner = this;
    listener->attach(m_vizCollector, nullptr);
    m_exportSlotNameListener = std::move(listener);
    return nullptr;
}

void CAudioInterfaceBase::deinit()
{
    // Detached first, so that no names are sent while the listeners go.
    if (m_exportSlotNameListener)
        m_exportSlotNameListener->attach(nullptr, nullptr);
    // Each entry is released before the map is emptied, since only the map still knows the source,
    // or the slot and name, to give back.
    for (auto* node = m_vizListeners.begin(); node; node = m_vizListeners.next(node))
        releaseVizListener(node->value);
    m_vizListeners.clear();
    CParamInterfaceBase::deinit();
}

// --- visualisation ---

CAudioInterfaceBase::CExportSlotNameListener::~CExportSlotNameListener()
{
    // Detached while notify is still this class's override; once a base destructor runs, the
    // virtual call no longer reaches it.
    attach(nullptr, nullptr);
}

void CAudioInterfaceBase::CExportSlotNameListener::notify(const CBridgeNotification*)
{
    // Raised with the slot table's or a parameter's lock held, or during a
    // "viz-data" answer: the clients run it afterwards.
    if (owner)
        owner->sendExportSlotNames(-1, true);
}

void CAudioInterfaceBase::releaseVizListener(const VizListener& listener)
{
    if (!m_vizCollector)
        return;
    // Mirrors listenViz: slot -1 holds a source reference, while a real slot holds an entry found
    // by slot and name. The two branches must stay paired with the ones there.
    if (listener.slot == -1)
        m_vizCollector->releaseSourceRef(listener.source);
    else
        m_vizCollector->removeSlotListener(listener.slot, listener.name);
}

// The read order of slot, name and id must match what CAudioInterfaceClient::listenViz writes. All
// three are read before any check, and nothing is registered unless the checks pass.
CError* CAudioInterfaceBase::listenViz()
{
    uint32_t slotField = 0;
    CString name;
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(slotField))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readString(name))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    // Slots travel as unsigned integers, so the client's -1 arrives as 0xFFFFFFFF and turns back
    // into -1 here.
    const int32_t slot = int32_t(slotField);
    // A slot number that is no slot never reaches the process-wide table.
    if (slot != -1 && !CAudioVizSlotManager::isSlotIndex(slot))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioInterfaceBase_listenViz_InvalidSlot Invalid export slot %1.",
                           CString::fromInt(slot));
    if (!CParamInterfaceIds::isWellFormed(id))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CParamInterfaceBase_checkId_InvalidId Invalid interface id %1.",
                           CString::fromInt(int32_t(id)));
    if (!m_vizCollector)
        return nullptr;
    // Held over both the map and the collector calls, so that an unlisten cannot find an entry
    // whose reference has not been taken yet.
    CCriticalSectionLock hold(lock());
    bool inserted = false;
    auto* node = m_vizListeners.findOrInsert(int32_t(id), &inserted);
    // A repeated id keeps its first registration. Taking a second reference would leave one that
    // no map entry gives back.
    if (!inserted)
        return nullptr;
    node->value.slot = slot;
    if (slot == -1) {
        node->value.source = m_vizCollector->acquireSource(name);
        m_vizCollector->addSourceRef(node->value.source);
    } else {
        node->value.name = name;
        m_vizCollector->addSlotListener(slot, name);
    }
    return nullptr;
}

CError* CAudioInterfaceBase::unlistenViz()
{
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    CCriticalSectionLock hold(lock());
    auto* node = m_vizListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    // Released before the erase, which ends the life of the value being read. An unknown id is
    // ignored and counts as success.
    releaseVizListener(node->value);
    m_vizListeners.erase(node);
    return nullptr;
}

CError* CAudioInterfaceBase::requestVizData()
{
    int32_t clientId = 0;
    if (CError* e = readClientId(clientId, __LINE__))
        return e;
    if (!m_vizCollector || !baseConnector())
        return nullptr;
    CInterfaceMessageWriter out("viz-data", &baseConnector()->messagePool());
    // Errors from starting the message are taken before the collector writes, and those from the
    // fields after it, so an incomplete message is never sent.
    if (CError* e = out.takeError())
        return CError::add(e, ZYN_HERE, getFullName());
    if (CError* e = m_vizCollector->writeVizData(out))
        return CError::add(e, ZYN_HERE, getFullName());
    if (CError* e = out.takeError())
        return CError::add(e, ZYN_HERE, getFullName());
    baseConnector()->sendToClient(clientId, out.block());
    return nullptr;
}

CError* CAudioInterfaceBase::requestExportSlotNames()
{
    int32_t clientId = 0;
    if (CError* e = readClientId(clientId, __LINE__))
        return e;
    sendExportSlotNames(clientId, false);
    return nullptr;
}

void CAudioInterfaceBase::sendExportSlotNames(int32_t clientId, bool deferred)
{
    if (!m_vizCollector || !baseConnector())
        return;
    CInterfaceMessageWriter out("export-slot-names", &baseConnector()->messagePool());
    // The collector's error is noted in the writer, so the one failed() test covers it together
    // with the writer's own errors.
    out.note(m_vizCollector->writeExportSlotNames(out));
    if (out.failed()) {
        // Half a payload would only fail the client's whole batch.
        out.traceError(getFullName());
        return;
    }
    baseConnector()->sendToClient(clientId, out.block(), deferred);
}

void CAudioInterfaceBase::sendNameOnly(const char* name, int32_t clientId)
{
    if (!baseConnector())
        return;
    CInterfaceMessageWriter out(name, &baseConnector()->messagePool());
    send(clientId, out, false);
}

void CAudioInterfaceBase::sendStartViz(int32_t clientId)
{
    sendNameOnly("start-viz", clientId);
}

void CAudioInterfaceBase::sendStopViz(int32_t clientId)
{
    sendNameOnly("stop-viz", clientId);
}

void CAudioInterfaceBase::sendClearClient()
{
    sendNameOnly("clear-client", -1);
}

void CAudioInterfaceBase::setDataProvider(CAudioInterfaceDataProvider* provider)
{
    // Stored before the connector learns of this object, so that a request arriving right after
    // registration finds the provider. A null provider also takes the registration back.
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

// The caller passes its own __LINE__, so that a read error points at the request handler and not
// at this helper.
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
    // Without a provider the client is still answered, with 0. The I/O channel counts and the
    // sample rate send nothing in that case.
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
    // Reads no fields and sends no reply; without a provider the request has no effect.
    if (m_provider)
        m_provider->importChannelLabels();
    return nullptr;
}

void CAudioInterfaceBase::sendIOChannelCounts(int32_t clientId)
{
    if (!m_provider || !baseConnector())
        return;
    CInterfaceMessageWriter out("update-io-channel-counts", &baseConnector()->messagePool());
    // The client stores the three numbers by position, so the order of inputs, outputs and
    // sidechains must stay the same on both sides.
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
    // One counter serves all clients, so a client may see gaps: if 4 goes to one client and 5 to
    // all, another jumps from 3 to 5. Only the order matters to the receiver.
    ++m_sampleRateCounter;
    CInterfaceMessageWriter out("update-sample-rate", &baseConnector()->messagePool());
    out.putInt(uint32_t(m_sampleRateCounter));
    out.putDouble(m_provider->getSampleRate());
    send(clientId, out, false);
}

} // namespace zyn
