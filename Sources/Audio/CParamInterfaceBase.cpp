/*
 * Serves the messages of editor clients: a handler reads its fields from messageReader(), finds a
 * listener or an open undo step by id and acts on the parameter or registry behind it. State
 * travels back as messages, on request or when a listener is notified. An edit runs from
 * createUndoData through changeParam calls to submitUndoData or removeUndoData, and the step in
 * between lives in m_openSteps. The maps are guarded by lock(), which is taken before a
 * parameter's own lock. Notifications arrive inside the setters' locks, so what they send is
 * deferred or queued.
 */
#include "Audio/CParamInterfaceBase.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeNotification.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioParamUndoEntry.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Other/CParamInterfaceBaseConnector.h"
#include "Other/CParamInterfaceIds.h"

namespace zyn {

CParamInterfaceBase::~CParamInterfaceBase()
{
    // The listeners detach in their own destructors, so they go while the rest of this object is
    // still whole. The open steps are raw pointers owned by their map and have to be deleted one
    // by one.
    m_registryListeners.clear();
    m_paramListeners.clear();
    for (auto* node = m_openSteps.begin(); node; node = m_openSteps.next(node))
        delete node->value;
    m_openSteps.clear();
}

CError* CParamInterfaceBase::init()
{
    if (CError* error = CAudioParamUndo::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectByAttr(m_connector, "base-connector", true))
        return CError::add(error, ZYN_HERE, getFullName());
    CAudioParamCollector* collector = nullptr;
    if (CError* error = findObjectByAttr(collector, "param-collector", true))
        return CError::add(error, ZYN_HERE, getFullName());
    setCollector(collector);
    return nullptr;
}

void CParamInterfaceBase::deinit()
{
    {
        // Under the lock, so that no handler adds or removes a listener during the walk. The
        // listeners are only detached here and stay in their maps until the destructor. They are
        // detached before the connector and the base class shut down, so that no notification
        // arrives after that.
        CCriticalSectionLock hold(lock());
        for (auto* node = m_paramListeners.begin(); node; node = m_paramListeners.next(node))
            node->value->attach(nullptr, nullptr);
        for (auto* node = m_registryListeners.begin(); node; node = m_registryListeners.next(node))
            node->value->attach(nullptr, nullptr);
    }
    if (m_connector)
        m_connector->setBaseObject(nullptr);
    CAudioParamUndo::deinit();
}

// Callers pass their own __LINE__, so that the entry names the failing read and not this helper.
CError* CParamInterfaceBase::readError(CError* error, int32_t line) const
{
    return CError::add(error, __FILE__, line, getFullName());
}

// Handlers that open an id call this before the id becomes a map key. Keys and the error text use
// the signed form: a refused 4294967295 is reported as -1.
CError* CParamInterfaceBase::checkId(uint32_t id, int32_t line) const
{
    if (CParamInterfaceIds::isWellFormed(id))
        return nullptr;
    return CError::add(nullptr, __FILE__, line, getFullName(),
                       "@zynstr_CParamInterfaceBase_checkId_InvalidId Invalid interface id %1.",
                       CString::fromInt(int32_t(id)));
}

void CParamInterfaceBase::send(int32_t clientId, CInterfaceMessageWriter& out, bool deferred)
{
    // An error noted while writing is only traced, and the block still goes out. A handler that
    // must not send a damaged reply takes the error itself first, as requestPreset does. Without a
    // connector the message is dropped.
    out.traceError(getFullName());
    if (m_connector)
        m_connector->sendToClient(clientId, out.block(), deferred);
}

void CParamInterfaceBase::beginParamEdit(CAudioParam*, int32_t, int32_t) {}

void CParamInterfaceBase::endParamEdit(CAudioParam*, int32_t, int32_t) {}

// --- undo data ---

void CParamInterfaceBase::onHistoryChange()
{
    // Called with the undo lock held, often inside a registry's lock: the
    // clients run it after the sender's locks are left.
    sendUndoHistory(-1, true);
}

void CParamInterfaceBase::closeOpenSteps()
{
    // A host that switches programs or sets a chunk while the user holds a
    // knob: what the edit recorded so far belongs to the state being left,
    // and undoing it anywhere else would write that state's values there.
    // The edit goes on in the open step, which records from the values it
    // finds at its next change; the host edits it began stay open until it
    // closes, so the host hears one begin and one end of each element.
    for (auto* node = m_openSteps.begin(); node; node = m_openSteps.next(node)) {
        // The surfaces keep a step open between their gestures, empty.
        if (node->value->recordCount() == 0)
            continue;
        // The step stays in the map under its id, so the client's edit can go on in it. The part
        // taken out belongs to this loop until submitUndoData gets it.
        CAudioParamUndoItem* part = node->value->takeRecords();
        if (part->changesNothing()) {
            delete part;
            continue;
        }
        CAudioParamUndo::submitUndoData(part, true);
    }
}

// Writes the history position, the number of titles and then the titles. onHistoryChange passes -1
// as the client and defers; requestUndoHistory passes the asking client and does not defer.
void CParamInterfaceBase::sendUndoHistory(int32_t clientId, bool deferred)
{
    if (!m_connector)
        return;
    CInterfaceMessageWriter out("update-undo-history", &m_connector->messagePool());
    CPtrArray<CString> titles;
    uint32_t position = 0;
    getHistory(titles, position);
    out.putInt(position);
    out.putInt(uint32_t(titles.count()));
    for (const CString* title : titles)
        out.putString(*title);
    send(clientId, out, deferred);
}

// Ends the host edits that changeParam began for this step. There is one key per touched group and
// element, so a step that touched elements 2 and 3 of group 0 leads to two endParamEdit calls. It
// must run once per step, or the host would see an edit end twice.
void CParamInterfaceBase::endParamEdits(CAudioParamUndoItem& step)
{
    CArray<CAudioParamTouchedMap*> maps;
    step.copyEntries(maps);
    for (CAudioParamTouchedMap* map : maps) {
        for (auto* node = map->begin(); node; node = map->next(node))
            endParamEdit(node->value, CAudioParamUndoEntry::keyGroup(node->key),
                         CAudioParamUndoEntry::keyElement(node->key));
    }
}

CError* CParamInterfaceBase::createUndoData()
{
    CInputStream& in = messageReader();
    uint32_t id = 0;
    CString title;
    uint32_t merge = 0;
    uint32_t mergeKey = 0;
    if (CError* e = in.readInt(id))
        return readError(e, __LINE__);
    if (CError* e = in.readString(title))
        return readError(e, __LINE__);
    if (CError* e = in.readInt(merge))
        return readError(e, __LINE__);
    if (CError* e = in.readInt(mergeKey))
        return readError(e, __LINE__);
    if (CError* e = checkId(id, __LINE__))
        return e;
    auto* step = new CAudioParamUndoItem(title, merge != 0, int32_t(mergeKey));
    CCriticalSectionLock hold(lock());
    // From here on the map owns the step. A client that reuses an id still open loses the older
    // step: the records it holds do not reach the history, and nothing here takes back the values
    // it set.
    auto* node = m_openSteps.findOrInsert(int32_t(id));
    if (CAudioParamUndoItem* older = node->value) {
        // The older step's host edits end before it goes, so that the host
        // sees every begun edit ended.
        endParamEdits(*older);
        delete older;
    }
    node->value = step;
    return nullptr;
}

// Closes an open step without adding it to the history; nothing here restores the values it
// changed. An id without an open step is no error.
CError* CParamInterfaceBase::removeUndoData()
{
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    CCriticalSectionLock hold(lock());
    auto* node = m_openSteps.find(int32_t(id));
    if (!node)
        return nullptr;
    CAudioParamUndoItem* step = node->value;
    endParamEdits(*step);
    m_openSteps.erase(node);
    delete step;
    return nullptr;
}

// Moves an open step into the history. The step leaves the map first, then its host edits end,
// then it gets its final title. After that it is either deleted, when it changes nothing, or
// handed to the base class, and this class no longer touches it.
CError* CParamInterfaceBase::submitUndoData()
{
    uint32_t id = 0;
    CString title;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readString(title))
        return readError(e, __LINE__);
    CCriticalSectionLock hold(lock());
    auto* node = m_openSteps.find(int32_t(id));
    if (!node)
        return nullptr;
    CAudioParamUndoItem* step = node->value;
    m_openSteps.erase(node);
    endParamEdits(*step);
    // Parts of the edit made before a program switch or a chunk are steps of
    // their states' histories already; they take the same title.
    const bool hadParts = step->giveTitle(title);
    // An edit that wrote back the values it found (a press and release on a
    // read-out, Invert on a flat curve, a drag back to its start) goes as a
    // step without records would: as a step it would drop the redoable ones
    // for nothing.
    if (step->changesNothing()) {
        delete step;
        // No new step enters the history, but parts already in it have just been given the title,
        // and without this the clients would go on showing the old one.
        if (hadParts)
            onHistoryChange();
        return nullptr;
    }
    CAudioParamUndo::submitUndoData(step, true);
    return nullptr;
}

CError* CParamInterfaceBase::requestUndoHistory()
{
    uint32_t clientId = 0;
    if (CError* e = messageReader().readInt(clientId))
        return readError(e, __LINE__);
    sendUndoHistory(int32_t(clientId), false);
    return nullptr;
}

CError* CParamInterfaceBase::setUndoHistoryPos()
{
    uint32_t position = 0;
    if (CError* e = messageReader().readInt(position))
        return readError(e, __LINE__);
    setHistoryPos(int32_t(position), true);
    return nullptr;
}

// --- parameters ---

CParamInterfaceBase::CParamListener::~CParamListener()
{
    attach(nullptr, nullptr);
}

// Sends a change by one of three routes. A change of all groups goes out together with the
// parameter's info. A change made on the client's own thread goes as an ordinary deferred message.
// One from another thread goes through trySendToClient without using the heap, or is marked as
// missed.
void CParamInterfaceBase::CParamListener::notify(const CBridgeNotification* data)
{
    const auto* n = static_cast<const CAudioParamChangeNotification*>(data);
    if (!n || !n->change)
        return;
    // Inside the setter, with the parameter's lock and the collector's held:
    // the clients run it later, never here.
    if (n->change->group == CAudioParamChange::kAllGroups) {
        CCriticalSectionLock hold(m_param->lock());
        m_owner->sendParamInfo(m_id, m_param->info(), n->change, true);
        return;
    }
    CParamInterfaceBaseConnector* connector = m_owner->baseConnector();
    if (!connector)
        return;
    const int32_t clientId = CParamInterfaceIds::clientOf(m_id);
    if (connector->runsOnClientThread(clientId)) {
        CInterfaceMessageWriter out("update-param", &connector->messagePool());
        out.putInt(m_id);
        out.note(CAudioParamStorage::writeChange(*n->change, out));
        m_owner->send(clientId, out, true);
        return;
    }
    // Anywhere else this may be the audio thread, where the host automates
    // the parameter: the message takes a pooled block and a spare queue
    // entry, or is dropped. Only the last value matters to the editor, and
    // it gets the whole parameter once its queue has run.
    CInterfaceMessageWriter out("update-param", &connector->messagePool(), CInterfaceMessageWriter::kNoHeap);
    out.putInt(m_id);
    out.note(CAudioParamStorage::writeChange(*n->change, out));
    out.traceError(m_owner->getFullName());
    // hasRoom is tested first, so that a message cut off for lack of space is not queued. It then
    // counts as missed, like one that the queue refused.
    if (out.hasRoom() && connector->trySendToClient(clientId, out.block()))
        return;
    // Marked before the client hears of it, so that the resend it asks for
    // finds the mark.
    m_missed.store(true);
    connector->resendLater(clientId);
}

// The message holds the id, the info and a flag, and after a flag of 1 the change itself.
// listenParam passes no change for a parameter without valid info, and the client then reads a 0.
void CParamInterfaceBase::sendParamInfo(uint32_t id, const CAudioParamInfo& info, const CAudioParamChange* change,
                                        bool deferred)
{
    if (!m_connector)
        return;
    CInterfaceMessageWriter out("update-param-info", &m_connector->messagePool());
    out.putInt(id);
    out.note(info.save(out));
    out.putInt(change ? 1u : 0u);
    if (change)
        out.note(CAudioParamStorage::writeChange(*change, out));
    send(CParamInterfaceIds::clientOf(id), out, deferred);
}

// Registers a client for a parameter and sends the present state: the info with the template
// values first, then one message per group. An id already in use is ignored, so a client must
// unlisten before it gives the id to another parameter.
CError* CParamInterfaceBase::listenParam()
{
    CString name;
    uint32_t id = 0;
    if (CError* e = messageReader().readString(name))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    if (CError* e = checkId(id, __LINE__))
        return e;
    CAudioParamCollector* params = collector();
    if (!params)
        return nullptr;
    CCriticalSectionLock hold(lock());
    bool inserted = false;
    auto* node = m_paramListeners.findOrInsert(int32_t(id), &inserted);
    if (!inserted)
        return nullptr;
    CAudioParam* param = params->getParam(name);
    node->value.reset(new CParamListener(this, param, id));
    // lock() comes first and the parameter's lock second, as in changeParam, resetParam and
    // resendMissed. Attaching and reading under one hold leaves no gap: another thread's change is
    // either in the values sent here or notified afterwards.
    CCriticalSectionLock holdParam(param->lock());
    node->value->attach(params, param);
    const CAudioParamInfo& info = param->info();
    if (!info.isValid()) {
        sendParamInfo(id, info, nullptr, false);
        return nullptr;
    }
    const CAudioParamStorage& values = param->values();
    const CAudioParamLayout& layout = values.layout();
    // An untyped layout has elementSize values per element, so 12 template values at size 4 make 3
    // elements; a typed one counts 1 per element and gives 12. A size of 0 counts as 1, which
    // avoids a division by zero.
    const int32_t perElement = layout.isTyped() ? 1 : (layout.elementSize > 0 ? layout.elementSize : 1);
    CAudioParamChange all;
    all.group = CAudioParamChange::kAllGroups;
    all.truncate = true;
    all.source = this;
    all.layout = values.layout();
    all.items = &values.data();
    all.values = values.templateCount() > 0 ? values.templateValues() : nullptr;
    all.elementCount = values.templateCount() / perElement;
    sendParamInfo(id, info, &all, false);
    sendParamGroups(id, *param, false);
    return nullptr;
}

// Sends one update-param message per group, also for a group without elements, whose values
// pointer is null. The change points into the parameter's storage, so the caller must hold the
// parameter's lock throughout.
void CParamInterfaceBase::sendParamGroups(uint32_t id, const CAudioParam& param, bool deferred)
{
    const CAudioParamStorage& values = param.values();
    CAudioParamChange change;
    change.truncate = true;
    change.source = this;
    change.layout = values.layout();
    change.items = &values.data();
    for (int32_t g = 0; g < values.groupCount(); ++g) {
        change.group = g;
        change.elementCount = values.elementCount(g);
        change.values = change.elementCount > 0 ? values.values(g) : nullptr;
        CInterfaceMessageWriter out("update-param", &m_connector->messagePool());
        out.putInt(id);
        out.note(CAudioParamStorage::writeChange(change, out));
        send(CParamInterfaceIds::clientOf(id), out, deferred);
    }
}

// Makes up for messages that notify had to drop. The mark does not say which group was lost, so
// all groups of the parameter are sent.
void CParamInterfaceBase::resendMissed(int32_t clientId)
{
    CCriticalSectionLock hold(lock());
    for (auto* node = m_paramListeners.begin(); node; node = m_paramListeners.next(node)) {
        CParamListener& listener = *node->value;
        const auto id = uint32_t(node->key);
        // The client test has to come first: takeMissed then runs only for this client's
        // listeners, and the marks of other clients wait for their own resend.
        if (CParamInterfaceIds::clientOf(id) != clientId || !listener.takeMissed())
            continue;
        // Read and queued under the parameter's lock, which its setters
        // hold while they queue: later changes queue after these values.
        CAudioParam* param = listener.param();
        CCriticalSectionLock holdParam(param->lock());
        if (param->info().isValid())
            sendParamGroups(id, *param, true);
    }
}

// After this changeParam and resetParam ignore the id, and listenParam accepts it again.
CError* CParamInterfaceBase::unlistenParam()
{
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    CCriticalSectionLock hold(lock());
    auto* node = m_paramListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    node->value->attach(nullptr, nullptr);
    m_paramListeners.erase(node);
    return nullptr;
}

// Decides whether a client's change may reach the parameter; changeParam drops one that does not
// fit without an error. It reads the parameter's info, so the caller holds the parameter's lock.
bool CParamInterfaceBase::fitsDescription(const CAudioParam& param, const CAudioParamChange& change)
{
    const CAudioParamInfo& info = param.info();
    if (!info.isValid() || !(info.layout() == change.layout))
        return false;
    // One group, or one element, as the description says: an index beyond
    // it would only grow the storage.
    if (change.layout.singleGroup && change.group != 0 && change.group != CAudioParamChange::kAllGroups)
        return false;
    // First element 0 with a count of 1 gives 1 and passes; first element 1 with a count of 1
    // gives 2 and is refused. The sum is taken in 64 bits, as 2147483647 plus 1 would overflow an
    // int32_t.
    if (change.layout.singleElement && int64_t(change.firstElement) + change.elementCount > 1)
        return false;
    return true;
}

// Applies a client's change and ties it to the client's open undo step. When the undo id names no
// open step, the change is still applied, but with no undo item and without telling the host of an
// edit.
CError* CParamInterfaceBase::changeParam()
{
    uint32_t id = 0;
    uint32_t undoId = 0;
    CAudioParamChangeBuffer buffer;
    CAudioParamChange change;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readInt(undoId))
        return readError(e, __LINE__);
    if (CError* e = CAudioParamStorage::readChange(buffer, messageReader(), change))
        return readError(e, __LINE__);
    CCriticalSectionLock hold(lock());
    auto* node = m_paramListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    CAudioParam* param = node->value->param();
    // Declared after hold and therefore destroyed before it: the parameter's lock is left and the
    // host is told while lock() is still held.
    CAudioParamLockScope scope(nullptr, param->lock());
    if (!fitsDescription(*param, change))
        return nullptr;
    auto* open = m_openSteps.find(int32_t(undoId));
    CAudioParamUndoItem* step = open ? open->value : nullptr;
    if (step) {
        // The host sees the edit of each element begin once per step,
        // before it learns the new value.
        for (int32_t k = 0; k < change.elementCount; ++k) {
            // With firstElement 4 and elementCount 3 this visits elements 4, 5 and 6. touchElement
            // answers true at an element's first touch within the step, so a drag of many messages
            // begins the edit once and endParamEdits ends it once.
            const int32_t element = change.firstElement + k;
            if (step->touchElement(param->name(), change.group, element, param))
                beginParamEdit(param, change.group, element);
        }
    }
    if (param->info().isStorable())
        param->markPresetNamesUser(change.group, step);
    CAudioParamChangeContext context;
    context.undoItem = step;
    param->setValues(change, &scope, context);
    // Leaving the scope leaves the parameter's lock, then reports to the host.
    return nullptr;
}

// fields[0] is the listener's id and fields[3] the undo step's; the other three go to
// resetToDefault. All five are read before a lock is taken, so a message cut short resets nothing.
// Without an open step the reset runs with no undo item.
CError* CParamInterfaceBase::resetParam()
{
    uint32_t fields[5] = {};
    for (uint32_t& f : fields) {
        if (CError* e = messageReader().readInt(f))
            return readError(e, __LINE__);
    }
    const uint32_t id = fields[0];
    CCriticalSectionLock hold(lock());
    auto* node = m_paramListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    CAudioParam* param = node->value->param();
    CAudioParamLockScope scope(nullptr, param->lock());
    if (!param->info().isValid())
        return nullptr;
    auto* open = m_openSteps.find(int32_t(fields[3]));
    CAudioParamChangeContext context;
    context.undoItem = open ? open->value : nullptr;
    // A reset opens no host edit, even within a step: the host follows the
    // defaults as automation, as it follows undo, A/B and presets.
    param->resetToDefault(int32_t(fields[1]), int32_t(fields[2]), &scope, context, fields[4] != 0);
    return nullptr;
}

// --- registries ---

CParamInterfaceBase::CRegistryListener::~CRegistryListener()
{
    attach(nullptr, nullptr);
}

// The notification's content is not looked at: the whole list of non-factory names is sent again.
// Factory names go out only from listenRegistry.
void CParamInterfaceBase::CRegistryListener::notify(const CBridgeNotification*)
{
    // Inside the registry's change notification, often with its lock held.
    if (m_registry)
        m_owner->sendUpdateRegistry(m_id, false, true);
}

// Finds the registry through the listener with this id, so the listener must be in the map before
// the call. The factory list is sent only for a master registry; for others such a call sends
// nothing.
void CParamInterfaceBase::sendUpdateRegistry(uint32_t id, bool isFactory, bool deferred)
{
    CRegistryListener* listener = nullptr;
    {
        CCriticalSectionLock hold(lock());
        if (auto* node = m_registryListeners.find(int32_t(id)))
            listener = node->value.get();
    }
    CAudioParamRegistry* registry = listener ? listener->registry() : nullptr;
    if (!registry || !m_connector || (isFactory && !registry->isMaster()))
        return;
    CPtrArray<CString> names;
    int32_t current = -1;
    registry->getPresetNames(isFactory, names, current);
    CInterfaceMessageWriter out("update-registry", &m_connector->messagePool());
    out.putInt(id);
    out.putInt(isFactory ? 1u : 0u);
    out.putString(registry->id());
    // If getPresetNames leaves current at -1, the message carries 4294967295, which is -1 again
    // when read as signed.
    out.putInt(uint32_t(current));
    out.putInt(uint32_t(names.count()));
    for (const CString* name : names)
        out.putString(*name);
    send(CParamInterfaceIds::clientOf(id), out, deferred);
}

// Registers a client for a registry and sends both name lists. An unknown name still takes up the
// id: nothing is sent, and later requests with that id fail in getRegistry. An id already in use
// is ignored until unlistenRegistry frees it.
CError* CParamInterfaceBase::listenRegistry()
{
    CString name;
    uint32_t id = 0;
    if (CError* e = messageReader().readString(name))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    if (CError* e = checkId(id, __LINE__))
        return e;
    CCriticalSectionLock hold(lock());
    bool inserted = false;
    auto* node = m_registryListeners.findOrInsert(int32_t(id), &inserted);
    if (!inserted)
        return nullptr;
    CAudioParamRegistry* registry = collector() ? collector()->findRegistry(name) : nullptr;
    node->value.reset(new CRegistryListener(this, registry, id));
    if (!registry)
        return nullptr;
    // Attached before the lists are sent, so that a change made in the meantime leads to another
    // update.
    node->value->attach(registry, nullptr);
    sendUpdateRegistry(id, false, false);
    sendUpdateRegistry(id, true, false);
    return nullptr;
}

CError* CParamInterfaceBase::unlistenRegistry()
{
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    CCriticalSectionLock hold(lock());
    auto* node = m_registryListeners.find(int32_t(id));
    if (!node)
        return nullptr;
    node->value->attach(nullptr, nullptr);
    m_registryListeners.erase(node);
    return nullptr;
}

// Looks up the registry behind a listener's id. An id that is not registered and one whose
// listener has no registry end in the same error. The caller does not own the registry, and the
// lock is left again on return.
CError* CParamInterfaceBase::getRegistry(uint32_t id, CAudioParamRegistry*& registry)
{
    CCriticalSectionLock hold(lock());
    auto* node = m_registryListeners.find(int32_t(id));
    registry = node ? node->value->registry() : nullptr;
    if (registry)
        return nullptr;
    return CError::add(nullptr, ZYN_HERE, getFullName(),
                       "@zynstr_CParamInterfaceBase_getRegistry_NoParamRegistry No param registry object '%1' found.",
                       CString::fromInt(int32_t(id)));
}

// The registry id comes first in the message, so a handler calls this before it reads its other
// fields.
CError* CParamInterfaceBase::readRegistry(CAudioParamRegistry*& registry)
{
    uint32_t id = 0;
    if (CError* e = messageReader().readInt(id))
        return readError(e, __LINE__);
    if (CError* e = getRegistry(id, registry))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CParamInterfaceBase::requestPreset()
{
    uint32_t fields[5] = {};
    for (uint32_t& f : fields) {
        if (CError* e = messageReader().readInt(f))
            return readError(e, __LINE__);
    }
    CAudioParamRegistry* registry = nullptr;
    if (CError* e = getRegistry(fields[0], registry))
        return CError::add(e, ZYN_HERE, getFullName());
    // The reply repeats fields[0] and fields[1] as they came, then has a 1 where requestBank
    // writes a 0, then the preset's data.
    CInterfaceMessageWriter out("registry-data", &m_connector->messagePool());
    out.putInt(fields[0]);
    out.putInt(fields[1]);
    out.putInt(1u);
    out.note(registry->acquirePreset(fields[2] != 0, int32_t(fields[3]), int32_t(fields[4]), out));
    // The error is taken here and not just traced as in send: the request fails as a whole and the
    // client gets no half-written reply.
    if (CError* e = out.takeError())
        return CError::add(e, ZYN_HERE, getFullName());
    m_connector->sendToClient(CParamInterfaceIds::clientOf(fields[0]), out.block());
    return nullptr;
}

CError* CParamInterfaceBase::requestBank()
{
    uint32_t fields[3] = {};
    for (uint32_t& f : fields) {
        if (CError* e = messageReader().readInt(f))
            return readError(e, __LINE__);
    }
    CAudioParamRegistry* registry = nullptr;
    if (CError* e = getRegistry(fields[0], registry))
        return CError::add(e, ZYN_HERE, getFullName());
    CInterfaceMessageWriter out("registry-data", &m_connector->messagePool());
    out.putInt(fields[0]);
    out.putInt(fields[1]);
    out.putInt(0u);
    out.note(registry->acquireBank(fields[2] != 0, out));
    // As in requestPreset, a bank that could not be written in full is not sent.
    if (CError* e = out.takeError())
        return CError::add(e, ZYN_HERE, getFullName());
    m_connector->sendToClient(CParamInterfaceIds::clientOf(fields[0]), out.block());
    return nullptr;
}

// --- programs and presets ---

CError* CParamInterfaceBase::setCurrentProgram()
{
    CAudioParamRegistry* registry = nullptr;
    uint32_t index = 0;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    if (CError* e = messageReader().readInt(index))
        return readError(e, __LINE__);
    registry->setCurrentProgram(int32_t(index), this);
    return nullptr;
}

CError* CParamInterfaceBase::renamePreset()
{
    CAudioParamRegistry* registry = nullptr;
    uint32_t index = 0;
    CString name;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    if (CError* e = messageReader().readInt(index))
        return readError(e, __LINE__);
    if (CError* e = messageReader().readString(name))
        return readError(e, __LINE__);
    // Reached only once both index and name have been read, so a message cut short renames
    // nothing.
    registry->renamePreset(int32_t(index), name, this);
    return nullptr;
}

CError* CParamInterfaceBase::activateFactoryPreset()
{
    CAudioParamRegistry* registry = nullptr;
    uint32_t index = 0;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    if (CError* e = messageReader().readInt(index))
        return readError(e, __LINE__);
    // The registry has set the name and recorded the step; a damaged factory
    // preset is reported to the trace, as the sender learns of no failure.
    if (CError* e = registry->activateFactoryPreset(int32_t(index)))
        CError::logAndDelete(CError::add(e, ZYN_HERE, getFullName()));
    return nullptr;
}

CError* CParamInterfaceBase::activatePreset()
{
    CAudioParamRegistry* registry = nullptr;
    uint32_t group = 0;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    if (CError* e = messageReader().readInt(group))
        return readError(e, __LINE__);
    // The registry reads the preset from the rest of the message, so the group has to be taken
    // from the reader first. Unlike in activateFactoryPreset, a failure goes back to the caller.
    if (CError* e = registry->activatePreset(messageReader(), false, int32_t(group)))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CParamInterfaceBase::setDefaultPreset()
{
    CAudioParamRegistry* registry = nullptr;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    // The registry reads on from where the id ended. The call gives no result to check here, so
    // this handler fails only when the id cannot be resolved.
    registry->setDefaultPreset(messageReader());
    return nullptr;
}

// This handler and the two for the shadow preset read nothing but the registry id; the registry
// does the rest without further data from the client.
CError* CParamInterfaceBase::activateDefaultPreset()
{
    CAudioParamRegistry* registry = nullptr;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    registry->activateDefaultPreset();
    return nullptr;
}

CError* CParamInterfaceBase::exchangeShadowPreset()
{
    CAudioParamRegistry* registry = nullptr;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    registry->exchangeShadowPreset();
    return nullptr;
}

CError* CParamInterfaceBase::updateShadowPreset()
{
    CAudioParamRegistry* registry = nullptr;
    if (CError* e = readRegistry(registry))
        return CError::add(e, ZYN_HERE, getFullName());
    registry->updateShadowPreset();
    return nullptr;
}

} // namespace zyn
