/*
 * Keeps a client's copy of the instance's state and its visualisation listeners. Requests go out
 * with the client id; the answers come back as update messages, whose handlers read the fields,
 * store them and then raise an event of the same name. Visualisation messages are passed on to the
 * viz processor when there is one. Group names take another path: a parameter listener stores the
 * parameter's info and values, and getGroupName turns them into text.
 */
#include "Audio/CAudioInterfaceClient.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CTrace.h"
#include "Other/CAudioInterfaceVizProcessor.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceIds.h"

namespace zyn {

CError* CAudioInterfaceClient::init()
{
    if (CError* error = CParamInterfaceClient::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // These defaults serve until the answers arrive. They are set before the requests go out, so
    // that they cannot overwrite an answer.
    m_internalChannels = 2;
    m_groups = 2;
    m_inputs = 2;
    m_outputs = 2;
    m_sidechains = 0;
    m_sampleRate = 44100.0;
    sendRequest("request-internal-channel-count");
    sendRequest("request-group-count");
    sendRequest("request-io-channel-counts");
    sendRequest("request-sample-rate");
    const CString& groupNames = getAttrString("group-names-param");
    if (!groupNames.isEmpty()) {
        m_groupNamesListener.owner = this;
        // The id is not kept: deinit ends every listening of the client.
        listenParam(groupNames, &m_groupNamesListener);
    }
    return nullptr;
}

void CAudioInterfaceClient::deinit()
{
    // The interface base keeps a viz listener until it is told to drop it or goes away itself, so
    // each one still open is ended here.
    for (auto* node = m_vizListeners.begin(); node; node = m_vizListeners.next(node))
        sendId("unlisten-viz", uint32_t(node->key));
    CParamInterfaceClient::deinit();
}

// --- visualisation ---

void CAudioInterfaceClient::requestVizData()
{
    sendRequest("request-viz-data");
}

void CAudioInterfaceClient::requestExportSlotNames()
{
    sendRequest("request-export-slot-names");
}

uint32_t CAudioInterfaceClient::listenViz(int32_t exportSlot, const CString& name)
{
    uint32_t id = 0;
    // On failure nothing is stored or sent, and the caller gets 0 in place of an id.
    if (!CParamInterfaceIds::next(clientId(), m_vizCounter, id)) {
        CTrace::write(getFullName(), "No viz listener id left for client %i.", int(clientId()));
        return 0;
    }
    m_vizListeners.findOrInsert(int32_t(id))->value = name;
    CInterfaceMessageWriter out("listen-viz");
    out.putInt(uint32_t(exportSlot));
    out.putString(name);
    out.putInt(id);
    send(out);
    return id;
}

void CAudioInterfaceClient::unlistenViz(uint32_t id)
{
    // Only ids still in the map are sent, so ending the same listener twice sends one message.
    auto* node = m_vizListeners.find(int32_t(id));
    if (!node)
        return;
    m_vizListeners.erase(node);
    sendId("unlisten-viz", id);
}

CError* CAudioInterfaceClient::clearClient()
{
    if (m_vizProcessor)
        m_vizProcessor->clearClient();
    return nullptr;
}

CError* CAudioInterfaceClient::startViz()
{
    if (m_vizProcessor)
        m_vizProcessor->startViz();
    return nullptr;
}

CError* CAudioInterfaceClient::stopViz()
{
    if (m_vizProcessor)
        m_vizProcessor->stopViz();
    return nullptr;
}

CError* CAudioInterfaceClient::vizData()
{
    // Without a processor the payload is left unread and the message counts as handled.
    if (!m_vizProcessor)
        return nullptr;
    if (CError* e = m_vizProcessor->vizData(messageReader()))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioInterfaceClient::exportSlotNames()
{
    if (!m_vizProcessor)
        return nullptr;
    if (CError* e = m_vizProcessor->exportSlotNames(messageReader()))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

void CAudioInterfaceClient::sendRequest(const char* name)
{
    CInterfaceMessageWriter out(name);
    // The client id is the only field, and it is what readClientId expects on the other side.
    out.putInt(uint32_t(clientId()));
    send(out);
}

CError* CAudioInterfaceClient::updateInternalChannelCount()
{
    uint32_t count = 0;
    if (CError* e = messageReader().readInt(count))
        return readError(e, __LINE__);
    // Stored before the event is raised, so that its receivers already see the new count. The
    // other update handlers keep the same order.
    m_internalChannels = int32_t(count);
    if (CError* e = sendEvent("update-internal-channel-count"))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioInterfaceClient::updateGroupCount()
{
    uint32_t count = 0;
    if (CError* e = messageReader().readInt(count))
        return readError(e, __LINE__);
    m_groups = int32_t(count);
    if (CError* e = sendEvent("update-group-count"))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioInterfaceClient::updateIOChannelCounts()
{
    // All three are read before any is stored, so a message that ends early leaves the former
    // counts untouched.
    uint32_t counts[3] = {};
    for (uint32_t& c : counts) {
        if (CError* e = messageReader().readInt(c))
            return readError(e, __LINE__);
    }
    m_inputs = int32_t(counts[0]);
    m_outputs = int32_t(counts[1]);
    m_sidechains = int32_t(counts[2]);
    if (CError* e = sendEvent("update-io-channel-counts"))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioInterfaceClient::updateSampleRate()
{
    uint32_t counter = 0;
    double rate = 0.0;
    if (CError* e = messageReader().readInt(counter))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readDouble(rate))
        return readError(e, __LINE__);
    // An update queued from another thread may arrive after a newer answer.
    if (int32_t(counter) < m_lastSampleRateCounter)
        return nullptr;
    // Only a lower counter is dropped: after 5, an update numbered 4 is ignored, while 5 or 6 is
    // taken.
    m_lastSampleRateCounter = int32_t(counter);
    m_sampleRate = rate;
    if (CError* e = sendEvent("update-sample-rate"))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioInterfaceClient::importChannelLabels()
{
    // Carries no client id, since the interface base sends no answer to it.
    CInterfaceMessageWriter out("import-channel-labels");
    if (CError* e = out.takeError())
        return CError::add(e, ZYN_HERE, getFullName());
    send(out);
    return nullptr;
}

CString& CAudioInterfaceClient::getGroupName(CString& text, int32_t index) const
{
    // Without valid info the name is the number counted from one, so index 0 gives "1".
    if (!m_groupNamesInfo.isValid() || index < 0) {
        text = CString::fromInt(index + 1);
        return text;
    }
    const CAudioParamLayout& layout = m_groupNames.layout();
    // Number of stored values per element, at least 1 so that the division below is valid. An
    // untyped layout with elementSize 4 puts index 2 at value 8.
    const int32_t perElement = layout.isTyped() ? 1 : (layout.elementSize > 0 ? layout.elementSize : 1);
    double value = 0.0;
    // Looks in group 0 first, then at the template element of the same index, then at the first
    // template value. With 8 template values and 4 per element the template covers indices 0 and
    // 1, so index 2 takes value 0. With no values at all, 0.0 is converted.
    if (m_groupNames.groupCount() > 0 && m_groupNames.elementCount(0) > index)
        value = m_groupNames.values(0)[int64_t(index) * perElement];
    else if (m_groupNames.templateCount() / perElement > index)
        value = m_groupNames.templateValues()[int64_t(index) * perElement];
    else if (m_groupNames.templateCount() > 0)
        value = m_groupNames.templateValues()[0];
    const CAudioParamConverter* converter = m_groupNamesInfo.converter(0);
    if (!converter) {
        text = CString::fromInt(index + 1);
        return text;
    }
    return converter->valueToText(text, m_groupNamesInfo, 0, value, m_groupNames.data(),
                                  CAudioParamConverter::kTextStandard);
}

CError* CAudioInterfaceClient::CGroupNamesParamListener::paramInfo(CInputStream& in)
{
    if (CError* e = owner->m_groupNamesInfo.load(in))
        return CError::add(e, ZYN_HERE, owner->getFullName());
    return nullptr;
}

void CAudioInterfaceClient::CGroupNamesParamListener::paramValues(const CAudioParamChange& change)
{
    const CAudioParamInfo& info = owner->m_groupNamesInfo;
    // Values that come before the info, or with another layout, are dropped, because getGroupName
    // converts the stored values with the converter from that info.
    if (!info.isValid() || !(info.layout() == change.layout))
        return;
    owner->m_groupNames.applyChange(change);
}

} // namespace zyn
