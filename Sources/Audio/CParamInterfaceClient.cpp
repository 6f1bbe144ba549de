/*
 * Turns calls of editor objects into named messages for the base, and messages of the base into
 * calls on the listeners kept here. A request is built field by field in a CInterfaceMessageWriter
 * and leaves through send and the connector. In the other direction a handler reads its fields
 * from messageReader, finds the listener by id in one of two maps and calls it. Answers can arrive
 * while send is still running, so entries and ids are put in place before a request goes. init has
 * to run first, because the client id it obtains goes into the ids handed out later.
 */
#include "Audio/CParamInterfaceClient.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioStreamCount.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CTrace.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceClientConnector.h"
#include "Other/CParamInterfaceIds.h"

namespace zyn {

CError* CParamInterfaceClient::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectByAttr(m_connector, "client-connector", true))
        return CError::add(error, ZYN_HERE, getFullName());
    // Needed before the first nextId call, which builds listener and undo ids from it.
    m_clientId = m_connector->setClientObject(this);
    // The history is not send's result: it comes in as an "update-undo-history" message, handled
    // by updateUndoHistory.
    CInterfaceMessageWriter out("request-undo-history");
    out.putInt(uint32_t(m_clientId));
    send(out);
    return nullptr;
}

void CParamInterfaceClient::deinit()
{
    // The entries stay until the client is destroyed; the base forgets them.
    for (auto* node = m_paramListeners.begin(); node; node = m_paramListeners.next(node))
        sendId("unlisten-param", uint32_t(node->key));
    for (auto* node = m_registryListeners.begin(); node; node = m_registryListeners.next(node))
        sendId("unlisten-registry", uint32_t(node->key));
    // Comes after the requests above, which still travel through the connector. The pointer is
    // null as long as init has not found one.
    if (m_connector)
        m_connector->setClientObject(nullptr);
    CObject::deinit();
}

// The caller passes its own __LINE__, so that the error names the read that failed and not this
// helper.
CError* CParamInterfaceClient::readError(CError* error, int32_t line) const
{
    return CError::add(error, __FILE__, line, getFullName());
}

// Without a connector the answer is 0, the same as for a request the base did not handle, so a
// caller cannot tell the two apart.
int CParamInterfaceClient::send(CInterfaceMessageWriter& out)
{
    out.traceError(getFullName());
    return m_connector ? m_connector->sendToBase(out.block()) : 0;
}

int CParamInterfaceClient::sendId(const char* name, uint32_t id)
{
    CInterfaceMessageWriter out(name);
    out.putInt(id);
    return send(out);
}

// Each kind has its own counter, so a parameter listener and an undo step may carry the same
// number; the message name tells which kind is meant.
bool CParamInterfaceClient::nextId(int32_t& counter, uint32_t& id, const char* kind)
{
    if (CParamInterfaceIds::next(m_clientId, counter, id))
        return true;
    // Another id would name the next client, whose answers would then reach
    // the wrong editor.
    CTrace::write(getFullName(), "No %s id left for client %i.", kind, int(m_clientId));
    return false;
}

// --- parameters ---

uint32_t CParamInterfaceClient::listenParam(const CString& name, CParamInterfaceParamListener* listener)
{
    uint32_t id = 0;
    if (!nextId(m_paramCounter, id, "parameter listener"))
        return 0;
    // In place before the request goes: the answers arrive inside it.
    ParamEntry& entry = m_paramListeners.findOrInsert(int32_t(id))->value;
    entry.name = name;
    entry.listener = listener;
    CInterfaceMessageWriter out("listen-param");
    out.putString(name);
    out.putInt(id);
    // The answer is not looked at: the entry and its id stand even if the base refused the
    // request, until unlistenParam removes them.
    send(out);
    return id;
}

void CParamInterfaceClient::unlistenParam(uint32_t id)
{
    auto* node = m_paramListeners.find(int32_t(id));
    // An id that is unknown or already ended sends nothing, so a second call has no effect.
    if (!node)
        return;
    // Gone before the request: what the request's end runs for the id is
    // dropped.
    m_paramListeners.erase(node);
    sendId("unlisten-param", id);
}

void CParamInterfaceClient::changeParam(uint32_t id, const CAudioParamChange& change, uint32_t undoId)
{
    CInterfaceMessageWriter out("change-param");
    out.putInt(id);
    out.putInt(undoId);
    // An error while writing the change is left with the writer, and send traces it.
    out.note(CAudioParamStorage::writeChange(change, out));
    send(out);
}

void CParamInterfaceClient::resetParam(uint32_t id, int32_t group, int32_t element, uint32_t undoId,
                                       bool firstDefault)
{
    CInterfaceMessageWriter out("reset-param");
    out.putInt(id);
    // Group and element travel as unsigned fields: -1 goes out as 4294967295 and becomes -1 again
    // when the reader casts it back.
    out.putInt(uint32_t(group));
    out.putInt(uint32_t(element));
    out.putInt(undoId);
    out.putInt(firstDefault ? 1u : 0u);
    send(out);
}

// Handles a message made of listener id, description, a flag and, if the flag is not 0, a change.
// It goes over the description twice: once to check it and find its end, then again through the
// listener.
CError* CParamInterfaceClient::updateParamInfo()
{
    CMemoryReader& in = messageReader();
    uint32_t id = 0;
    if (CError* e = in.readInt(id))
        return readError(e, __LINE__);
    auto* node = m_paramListeners.find(int32_t(id));
    // A message for an id no longer in the map is no error; it is dropped unread.
    if (!node)
        return nullptr;
    // The whole message is read first, so that a short one reaches the
    // listener with nothing: neither a description nor half a change.
    uint64_t descriptionAt = 0;
    if (CError* e = in.getPosition(descriptionAt))
        return readError(e, __LINE__);
    // Loaded just to move the reader past the description and to catch a damaged one; the listener
    // reads its own copy below.
    CAudioParamInfo check;
    if (CError* e = check.load(in))
        return readError(e, __LINE__);
    uint32_t hasChange = 0;
    if (CError* e = in.readInt(hasChange))
        return readError(e, __LINE__);
    // Both live until the method returns, because the change read here is handed on only after the
    // second pass.
    CAudioParamChangeBuffer buffer;
    CAudioParamChange change;
    if (hasChange != 0) {
        if (CError* e = CAudioParamStorage::readChange(buffer, in, change))
            return readError(e, __LINE__);
    }
    uint64_t end = 0;
    if (CError* e = in.getPosition(end))
        return readError(e, __LINE__);
    CParamInterfaceParamListener* listener = node->value.listener;
    // Back to the start of the description, which the listener reads from this same reader.
    if (CError* e = in.setPosition(descriptionAt))
        return readError(e, __LINE__);
    if (CError* e = listener->paramInfo(in))
        return readError(e, __LINE__);
    // Leaves the reader behind the whole message, however much of the description the listener
    // consumed.
    if (CError* e = in.setPosition(end))
        return readError(e, __LINE__);
    // Values come after the description, since a listener applies a change only while it holds a
    // description of the same layout.
    if (hasChange != 0)
        listener->paramValues(change);
    return nullptr;
}

// Brings values alone, for a listener that got its description through updateParamInfo. The change
// is read completely before the listener sees it, so a short message changes nothing there.
CError* CParamInterfaceClient::updateParam()
{
    CInputStream& in = messageReader();
    uint32_t id = 0;
    if (CError* e = in.readInt(id))
        return readError(e, __LINE__);
    auto* node = m_paramListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    CAudioParamChangeBuffer buffer;
    CAudioParamChange change;
    if (CError* e = CAudioParamStorage::readChange(buffer, in, change))
        return readError(e, __LINE__);
    node->value.listener->paramValues(change);
    return nullptr;
}

// --- undo ---

uint32_t CParamInterfaceClient::createUndoData(const CString& title, bool merge, int32_t mergeKey)
{
    uint32_t id = 0;
    if (!nextId(m_undoCounter, id, "undo"))
        return CParamInterfaceIds::kNone;
    CInterfaceMessageWriter out("create-undo-data");
    out.putInt(id);
    out.putString(title);
    out.putInt(merge ? 1u : 0u);
    out.putInt(uint32_t(mergeKey));
    send(out);
    return id;
}

void CParamInterfaceClient::removeUndoData(uint32_t id)
{
    sendId("remove-undo-data", id);
}

void CParamInterfaceClient::submitUndoData(uint32_t id, const CString& title)
{
    CInterfaceMessageWriter out("submit-undo-data");
    out.putInt(id);
    out.putString(title);
    send(out);
}

// m_historyPos is not touched here; it follows when the base sends its next "update-undo-history".
void CParamInterfaceClient::setUndoHistoryPos(int32_t position)
{
    sendId("set-undo-history-pos", uint32_t(position));
}

CError* CParamInterfaceClient::updateUndoHistory()
{
    CInputStream& in = messageReader();
    uint32_t position = 0;
    int32_t count = 0;
    if (CError* e = in.readInt(position))
        return readError(e, __LINE__);
    if (CError* e = in.readInt(count))
        return readError(e, __LINE__);
    // A negative count is taken as an empty history.
    if (count < 0)
        count = 0;
    // Each title takes at least its count: a count the message cannot hold
    // is refused before anything is made for it.
    if (CError* e = CAudioStreamCount::check(in, count, 4))
        return readError(e, __LINE__);
    // Read whole, then taken over: a short message leaves the history shown
    // as it was.
    CPtrArray<CString> titles;
    titles.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        auto* title = new CString();
        // Added before it is read, so that the array already owns the string if the read fails and
        // the method returns.
        titles.add(title);
        if (CError* e = in.readString(*title))
            return readError(e, __LINE__);
    }
    m_titles.clear();
    for (int32_t i = 0; i < titles.count(); ++i)
        m_titles.add(titles[i]);
    // Both arrays now hold the same pointers; emptying this one leaves m_titles as their only
    // owner.
    titles.setCount(0);
    m_historyPos = int32_t(position);
    // Sent once titles and position are both in place, so a receiver that asks undoHistoryTitles
    // and undoHistoryPos gets a matching pair.
    if (CError* e = sendEvent("undo-history-changed"))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

// --- registries ---

void CParamInterfaceClient::listenRegistry(const CString& name, CParamInterfaceRegistryListener* listener,
                                           uint32_t& id)
{
    uint32_t newId = 0;
    // When the ids are used up the caller's id becomes 0, nothing is sent and
    // registryListenStarted is not called.
    if (!nextId(m_registryCounter, newId, "registry listener")) {
        id = 0;
        return;
    }
    RegistryEntry& entry = m_registryListeners.findOrInsert(int32_t(newId))->value;
    entry.name = name;
    entry.listener = listener;
    // Stored ahead of send so that a listener called from within it can already use its id, for
    // example in requestPreset.
    id = newId;
    CInterfaceMessageWriter out("listen-registry");
    out.putString(name);
    out.putInt(newId);
    send(out);
    // A null listener is allowed: the id is still registered, and updateRegistry and registryData
    // skip the call.
    if (listener)
        listener->registryListenStarted();
}

// Erases the entry before the request, so a message that arrives for the id during send finds no
// listener.
void CParamInterfaceClient::removeRegistryListener(uint32_t id)
{
    auto* node = m_registryListeners.find(int32_t(id));
    if (!node)
        return;
    m_registryListeners.erase(node);
    sendId("unlisten-registry", id);
}

// Ends the listening at the base only. The entry stays in the map, still counts in
// registryListenerCount and gets another request from deinit, unless removeRegistryListener erases
// it first.
void CParamInterfaceClient::unlistenRegistry(uint32_t id)
{
    sendId("unlisten-registry", id);
}

// The answer is a "registry-data" message; registryData passes its tag to the listener, which can
// match it to the request it made.
void CParamInterfaceClient::requestPreset(uint32_t id, uint32_t tag, bool fromFactory, uint32_t index, uint32_t group)
{
    CInterfaceMessageWriter out("request-preset");
    out.putInt(id);
    out.putInt(tag);
    out.putInt(fromFactory ? 1u : 0u);
    out.putInt(index);
    out.putInt(group);
    send(out);
}

void CParamInterfaceClient::requestBank(uint32_t id, uint32_t tag, bool fromFactory)
{
    CInterfaceMessageWriter out("request-bank");
    out.putInt(id);
    out.putInt(tag);
    out.putInt(fromFactory ? 1u : 0u);
    send(out);
}

CError* CParamInterfaceClient::updateRegistry()
{
    CInputStream& in = messageReader();
    uint32_t id = 0;
    if (CError* e = in.readInt(id))
        return readError(e, __LINE__);
    auto* node = m_registryListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    uint32_t kind = 0;
    CString registryId;
    uint32_t current = 0;
    int32_t count = 0;
    if (CError* e = in.readInt(kind))
        return readError(e, __LINE__);
    if (CError* e = in.readString(registryId))
        return readError(e, __LINE__);
    if (CError* e = in.readInt(current))
        return readError(e, __LINE__);
    if (CError* e = in.readInt(count))
        return readError(e, __LINE__);
    if (count < 0)
        count = 0;
    if (CError* e = CAudioStreamCount::check(in, count, 4))
        return readError(e, __LINE__);
    // The names last only for this call, so a listener has to copy those it wants to keep.
    CPtrArray<CString> names;
    names.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        auto* name = new CString();
        names.add(name);
        if (CError* e = in.readString(*name))
            return readError(e, __LINE__);
    }
    // The index was read unsigned: 4294967295 turns into the -1 that stands for the factory list.
    if (CParamInterfaceRegistryListener* listener = node->value.listener)
        listener->updateRegistry(kind != 0, registryId, names, int32_t(current));
    return nullptr;
}

CError* CParamInterfaceClient::registryData()
{
    CInputStream& in = messageReader();
    // In order: listener id, tag, and a flag that decides how the rest of the message is read.
    uint32_t fields[3] = {};
    for (uint32_t& f : fields) {
        if (CError* e = in.readInt(f))
            return readError(e, __LINE__);
    }
    auto* node = m_registryListeners.find(int32_t(fields[0]));
    if (!node)
        return nullptr;
    CParamInterfaceRegistryListener* listener = node->value.listener;
    // Not 0 means a single preset follows, 0 a whole bank. Either is read even when the listener
    // is null, so a damaged message still gives an error, and either is gone once the listener
    // returns.
    if (fields[2] != 0) {
        CAudioPreset preset;
        if (CError* e = preset.read(in))
            return readError(e, __LINE__);
        if (listener)
            listener->registryPresetData(fields[1], preset);
    } else {
        CAudioPresetBank bank;
        if (CError* e = bank.read(in))
            return readError(e, __LINE__);
        if (listener)
            listener->registryBankData(fields[1], bank);
    }
    return nullptr;
}

// --- programs and presets ---

void CParamInterfaceClient::setCurrentProgram(uint32_t id, int32_t index)
{
    CInterfaceMessageWriter out("set-current-program");
    out.putInt(id);
    out.putInt(uint32_t(index));
    send(out);
}

void CParamInterfaceClient::renamePreset(uint32_t id, int32_t index, const CString& name)
{
    CInterfaceMessageWriter out("rename-preset");
    out.putInt(id);
    out.putInt(uint32_t(index));
    out.putString(name);
    send(out);
}

void CParamInterfaceClient::activateFactoryPreset(uint32_t id, int32_t index)
{
    CInterfaceMessageWriter out("activate-factory-preset");
    out.putInt(id);
    out.putInt(uint32_t(index));
    send(out);
}

// The group goes ahead of the preset, whose own format fills the rest of the message.
int CParamInterfaceClient::activatePreset(uint32_t id, const CAudioPreset& preset, int32_t group)
{
    CInterfaceMessageWriter out("activate-preset");
    out.putInt(id);
    out.putInt(uint32_t(group));
    out.note(preset.write(out));
    return send(out);
}

void CParamInterfaceClient::setDefaultPreset(uint32_t id, const CAudioPreset& preset)
{
    CInterfaceMessageWriter out("set-default-preset");
    out.putInt(id);
    out.note(preset.write(out));
    send(out);
}

void CParamInterfaceClient::activateDefaultPreset(uint32_t id)
{
    sendId("activate-default-preset", id);
}

bool CParamInterfaceClient::exchangeShadowPreset(uint32_t id)
{
    // Also false when there is no connector, as send then answers 0.
    return sendId("exchange-shadow-preset", id) == 1;
}

void CParamInterfaceClient::updateShadowPreset(uint32_t id)
{
    sendId("update-shadow-preset", id);
}

} // namespace zyn
