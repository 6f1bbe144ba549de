/*
 * Implements the named object tree: linking and naming children, choosing their class by tag, the
 * life steps and teardown. addChild resolves the tag to a run-time template or a registered
 * creator, links the new object and gives it a name unique among its siblings. init, applyAttrs
 * and initChilds each record their progress in m_lifeState. The tree shares its root's notify
 * server, so destroyTree takes children down before their parent and the root last. A child can
 * also ask for its own release by a posted request, which its parent answers in
 * releaseChildBridged.
 */
#include "Core/CObject.h"

#include "Core/CClassInfo.h"
#include "Core/CCreatorEntry.h"
#include "Core/CNotifyServer.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CPtrArray.h"
#include "Core/CTemplateDef.h"
#include "Core/CTrace.h"

namespace zyn {

namespace {

// Last place searched for templates; initChilds also decides by it whether an object becomes
// read-only.
CObject* g_sharedObject = nullptr;

CStringMap<CCreatorEntry>& creatorRegistry()
{
    static CStringMap<CCreatorEntry> registry;
    return registry;
}

// Every class info made by registration, freed last to first at unload.
CPtrArray<CClassInfo>& classInfoList()
{
    static CPtrArray<CClassInfo> list;
    return list;
}

// Splits "base#index" at its first '#'; text after it that is no integer
// gives index 0.
void splitChildName(const CString& name, CString& base, int32_t& index)
{
    const int32_t hash = name.find('#');
    if (hash < 0) {
        base = name;
        index = 0;
    } else {
        base = name.mid(0, hash);
        index = name.mid(hash + 1).toInt(0);
    }
}

// 8-bit text for a printf-style trace argument.
CString narrowed(const CString& text)
{
    CString copy = text;
    copy.narrow();
    return copy;
}

} // namespace

CObject::CObject() = default;

CObject::~CObject()
{
    // Every object of a tree points at its root's server; the root owns it.
    if (!m_parent && m_notifyServer)
        delete m_notifyServer;
}

void CObject::setClassInfo(CClassInfo& info)
{
    // The object keeps pointers to info and to the handler map inside it, so info must outlive the
    // object.
    m_classInfo = &info;
    m_eventMap = &info.eventHandlers;
    m_pending = nullptr;
}

CObject* CObject::sharedObject()
{
    return g_sharedObject;
}

void CObject::setSharedObject(CObject* object)
{
    g_sharedObject = object;
}

// ---------------------------------------------------------------------------
// Structure

void CObject::initBase()
{
    m_parent = nullptr;
    m_root = this;
    m_sourceTemplate = nullptr;
    m_creationAttrs = nullptr;
    setClassInfo(CClassInfo::defaultInfo());
}

void CObject::setNotifyServer(CNotifyServer* server)
{
    m_notifyServer = server;
    // Each call draws a new id from the server, so objects sharing a server can be told apart even
    // when they reuse a name. Without a server the id is -1.
    m_listenerId = server ? server->takeListenerId() : -1;
}

int32_t CObject::getNotifyServerId() const
{
    return m_notifyServer ? m_notifyServer->id() : 0;
}

CObject* CObject::findTemplateHolder(const CString& name) const
{
    // The nearest holder wins: a template on this object hides one of the same name further up,
    // and the shared object is asked last.
    for (const CObject* o = this; o; o = o->m_parent) {
        if (auto* node = o->m_templates.find(name))
            return node->value;
    }
    if (g_sharedObject) {
        if (auto* node = g_sharedObject->m_templates.find(name))
            return node->value;
    }
    return nullptr;
}

bool CObject::hasTemplate(const CString& name) const
{
    return findTemplateHolder(name) != nullptr;
}

CError* CObject::addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplates)
{
    if (m_readOnly)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_addChild_ReadOnly Error adding child to read-only object.");
    CObject* sourceTemplate = useTemplates ? findTemplateHolder(tag) : nullptr;
    child = linkNewChild(tag, name, sourceTemplate);
    // The child is already linked and named when this hook runs, and an error from it does not
    // unlink the child here.
    if (CError* error = onChildAdded(child))
        return CError::add(error, ZYN_HERE, m_fullName);
    return nullptr;
}

CObject* CObject::linkNewChild(const CString& tag, const CString& name, CObject* sourceTemplate)
{
    // From a template, the class is the one of the template's root tag.
    const CString& classTag = sourceTemplate ? sourceTemplate->m_templateDef->rootTag() : tag;
    Factory factory = nullptr;
    CClassInfo* info = nullptr;
    CObject* child;
    CString childTag = tag;
    // With a creator the child takes the class tag, otherwise it keeps the requested one. For tag
    // "knob" with a template whose root tag is "slider", the child is tagged "slider" if that has
    // a creator, else it is a plain CObject tagged "knob".
    if (findCreator(classTag, factory, info)) {
        child = factory(*info);
        childTag = classTag;
    } else {
        child = new CObject();
        child->setClassInfo(CClassInfo::defaultInfo());
        if (!(classTag == "template") && !(classTag == "content"))
            CTrace::write(m_fullName, "Creating CObject \"%s\" (tag \"%s\")", narrowed(name).chars(),
                          narrowed(classTag).chars());
    }
    child->m_parent = this;
    // The child shares this object's server but gets a listener id of its own.
    child->setNotifyServer(m_notifyServer);
    child->m_root = m_root;
    child->m_tag = childTag;
    child->m_sourceTemplate = sourceTemplate;
    child->m_creationAttrs = nullptr;
    nameChild(child, name);
    m_children.add(child);
    return child;
}

// Picks the requested index if it is free, else counts up from the last number given out. Three
// requests for "band" give "band", "band#1" and "band#2". If the first request is "band#5", the
// counter starts at 5: "band" is then still free, and a further "band" becomes "band#6".
void CObject::nameChild(CObject* child, const CString& requestedName)
{
    CString base;
    int32_t index = 0;
    splitChildName(requestedName, base, index);
    bool firstOfBase = false;
    // removeChild leaves this counter alone, so after "band#2" is removed the next clash gives
    // "band#3". The sibling map may be gone by then and is created again below.
    auto* counter = m_nameCounters.findOrInsert(base, &firstOfBase);
    CIntMap<CObject*>& siblings = m_childIndex.findOrInsert(base)->value;
    if (firstOfBase) {
        counter->value = index;
    } else {
        while (siblings.find(index)) {
            // Added as unsigned, so that stepping past 2147483647 wraps instead of overflowing a
            // signed integer.
            counter->value = static_cast<int32_t>(static_cast<uint32_t>(counter->value) + 1u);
            index = counter->value;
        }
    }
    siblings.findOrInsert(index)->value = child;

    CString childName = base;
    // Index 0 is not written out, so a request for "band#0" yields plain "band".
    if (index != 0) {
        childName.append(CString("#"));
        childName.append(CString::fromInt(index));
    }
    // Below an object without a name the path starts with the child itself, with no leading dot;
    // otherwise "main" and "band#1" give "main.band#1".
    if (m_fullName.isEmpty()) {
        child->m_fullName = childName;
    } else {
        child->m_fullName = m_fullName;
        child->m_fullName.append(CString("."));
        child->m_fullName.append(childName);
    }
    // removeChild reads "name" back to find the child's index entry, so this attribute has to stay
    // in step with m_childIndex.
    child->m_attrs.findOrInsertCStr("name")->value.setFromText(childName);
    child->m_attrs.findOrInsertCStr("full-name")->value.setFromText(child->m_fullName);
}

CError* CObject::onChildAdded(CObject*)
{
    return nullptr;
}

void CObject::onChildRemoved(CObject*) {}

void CObject::removeChild(CObject* child)
{
    // The hook runs first, while the child is still listed and indexed.
    onChildRemoved(child);
    for (int32_t i = 0; i < m_children.count(); ++i) {
        if (m_children[i] == child) {
            m_children.removeAt(i);
            break;
        }
    }
    const CString name = child->getAttrString("name");
    CString base;
    int32_t index = 0;
    splitChildName(name, base, index);
    if (auto* entry = m_childIndex.find(base)) {
        entry->value.erase(index);
        if (entry->value.isEmpty())
            m_childIndex.erase(entry);
    }
    // Once erased here, the template is no longer found through this object by findTemplateHolder.
    if (child->m_templateDef)
        m_templates.erase(name);
}

void CObject::detach()
{
    // m_parent stays set after removal. ~CObject relies on that: a detached child still counts as
    // no root and leaves the shared server alone.
    if (m_parent)
        m_parent->removeChild(this);
}

void CObject::deinit()
{
    // The server keeps plain pointers to its listeners, so each subscription must be withdrawn
    // before this object is freed.
    for (auto* sender = m_subscriptions.begin(); sender; sender = m_subscriptions.next(sender)) {
        if (m_notifyServer) {
            for (auto* event = sender->value.begin(); event; event = sender->value.next(event))
                m_notifyServer->removeListener(this, sender->key, event->key);
        }
        sender->value.clear();
    }
    // Links are recorded on both sides: m_linkedSources names the objects this one is linked to,
    // m_attrLinks those linked to it. Each loop erases from the opposite kind of map, so even a
    // link to itself does not change the map being walked.
    for (auto* source = m_linkedSources.begin(); source; source = m_linkedSources.next(source))
        source->key->m_attrLinks.erase(this);
    for (auto* listener = m_attrLinks.begin(); listener; listener = m_attrLinks.next(listener))
        listener->key->m_linkedSources.erase(this);
    // Neither side may name this object once it is gone.
    m_linkedSources.clear();
    m_attrLinks.clear();
}

void CObject::destroyTree(CObject* object)
{
    // Comes first, so that no event or attribute link reaches the object while its children are
    // being destroyed.
    object->deinit();
    // Walked as a copy, because each destroyed child detaches itself and so shortens m_children.
    CArray<CObject*> children = object->m_children;
    for (int32_t i = children.count() - 1; i >= 0; --i)
        destroyTree(children[i]);
    object->detach();
    delete object;
}

// ---------------------------------------------------------------------------
// Life steps

// An object made from a run-time template stores the attributes of the
// template's root element in init, before the creation attributes, and
// builds the template's children in applyAttrs, after its own handlers ran.
CError* CObject::init()
{
    if (m_sourceTemplate) {
        if (CError* error = readSourceTemplate(true))
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    // Stored after the template's attributes, so for a name set by both, the creation value is
    // applied last.
    if (m_creationAttrs && !m_readOnly) {
        for (auto* node = m_creationAttrs->begin(); node; node = m_creationAttrs->next(node)) {
            if (CError* error = setAttrValue(node->key, node->value, false)) {
                error = CError::add(error, ZYN_HERE, m_fullName);
                return CError::add(error, ZYN_HERE, m_fullName);
            }
        }
    }
    m_lifeState = kInitDone;
    return nullptr;
}

CError* CObject::applyAttrs()
{
    if (!m_readOnly) {
        if (CError* error = runPendingHandlers()) {
            error = CError::add(error, ZYN_HERE, m_fullName);
            return CError::add(error, ZYN_HERE, m_fullName);
        }
    }
    // Set before the template's children are built, so they join an object already marked as
    // applied.
    m_lifeState = kAttrsApplied;
    if (m_sourceTemplate) {
        if (CError* error = readSourceTemplate(false))
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    return nullptr;
}

CError* CObject::initChilds()
{
    // Objects that reach this step before a shared object is set become read-only: addChild then
    // refuses them, and init and applyAttrs skip their attribute work.
    m_readOnly = g_sharedObject ? 0 : 1;
    m_lifeState = kChildsInitialized;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Threads and release requests

CObject* CObject::findThreadOwner(uint32_t& threadId, CObjectEventBridge*& bridge) const
{
    // The first object on the way up with a binding of its own decides, this one included. Its
    // bridge may be null, and both outputs stay untouched when no owner is found.
    for (const CObject* o = this; o; o = o->m_parent) {
        if (!o->m_inheritsThreadOwner) {
            threadId = o->m_ownerThreadId;
            bridge = o->m_eventBridge;
            return const_cast<CObject*>(o);
        }
    }
    return nullptr;
}

void CObject::setThreadBinding(uint32_t threadId, CObjectEventBridge* bridge)
{
    m_ownerThreadId = threadId;
    m_eventBridge = bridge;
    // From here on the search in findThreadOwner stops at this object, also for descendants that
    // have no binding of their own.
    m_inheritsThreadOwner = 0;
}

void CObject::postReleaseToParent()
{
    if (!m_parent)
        return;
    uint32_t threadId = 0;
    CObjectEventBridge* bridge = nullptr;
    // Without an owner or a bridge the request is dropped and this object stays in the tree.
    if (!m_parent->findThreadOwner(threadId, bridge) || !bridge)
        return;
    CAttrMap attrs;
    attrs.setText("sender", m_fullName);
    attrs.setText("listener", m_parent->m_fullName);
    // Must match the name under which registerHandlers enters releaseChildBridged.
    attrs.setText("listener-proc", "release-child-bridged");
    attrs.setInt("listener-id", m_parent->m_listenerId);
    // Names the very object that asks, so that a later object of the same
    // name is never released in its place.
    attrs.setInt("sender-id", m_listenerId);
    // There is no caller to hand an error to, so it is logged and freed here.
    CError::logAndDelete(bridge->post(attrs));
}

CError* CObject::releaseChildBridged(CAttrMap& attrs)
{
    auto* senderNode = attrs.find(CString("sender"));
    const CString sender = senderNode ? senderNode->value.toText() : CString();
    if (sender.isEmpty())
        return nullptr;
    CObject* object = findObject(sender);
    // Only a child of this object is released, and only the one that asked.
    if (!object || object->m_parent != this)
        return nullptr;
    // If a child with id 7 asked and a new one of the same name now has id 12, the request is
    // ignored. A request without "sender-id" skips this check.
    if (auto* idNode = attrs.find(CString("sender-id"))) {
        if (idNode->value.toInt() != object->m_listenerId)
            return nullptr;
    }
    destroyTree(object);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Classes and commands

CError* CObject::registerCreator(const CString& tag, Factory factory, HandlerTable handlers)
{
    auto* info = new CClassInfo();
    // Listed before the duplicate check, so the info is kept track of even when the tag is
    // refused; the first registration then stays in force.
    classInfoList().add(info);
    handlers(*info);
    bool inserted = false;
    auto* entry = creatorRegistry().findOrInsert(tag, &inserted);
    if (!inserted)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CObject_registerCreator Creator for '%1' has already been registered.", tag);
    entry->value.factory = factory;
    entry->value.classInfo = info;
    return nullptr;
}

bool CObject::findCreator(const CString& tag, Factory& factory, CClassInfo*& info)
{
    // For an unknown tag both outputs are left as they were.
    auto* entry = creatorRegistry().find(tag);
    if (!entry)
        return false;
    factory = entry->value.factory;
    info = entry->value.classInfo;
    return true;
}

void CObject::registerHandlers(CClassInfo& info)
{
    info.setEventHandler("release-child-bridged", ZYN_EVENT_DATA_THUNK(CObject, releaseChildBridged));
}

CError* CObject::runHandler(const CEventHandler& handler, CAttrMap* attrs)
{
    CError* error = nullptr;
    if (handler.takesData) {
        if (attrs) {
            error = handler.dataHandler(this, *attrs);
        } else {
            // A data handler takes its map by reference, so without one it gets an empty map;
            // whatever it writes there is dropped.
            CAttrMap empty;
            error = handler.dataHandler(this, empty);
        }
    } else {
        error = handler.handler(this);
    }
    return error ? CError::add(error, ZYN_HERE, m_fullName) : nullptr;
}

CError* CObject::runEvent(const CString& name)
{
    // Looks only in the handlers of this object's own class. An unknown name is an error here,
    // unlike in CNotifyServer::sendEvent, where an event without listeners succeeds.
    auto* entry = m_eventMap ? m_eventMap->find(name) : nullptr;
    if (!entry)
        return CError::add(nullptr, ZYN_HERE, m_fullName, "@zynstr_CObject_runEvent_UnknownEvent Unknown event '%1'.",
                           name);
    return runHandler(entry->value, nullptr);
}

CError* CObject::runEvent(const CString& name, CAttrMap& attrs)
{
    auto* entry = m_eventMap ? m_eventMap->find(name) : nullptr;
    if (!entry)
        return CError::add(nullptr, ZYN_HERE, m_fullName, "@zynstr_CObject_runEvent_UnknownEvent Unknown event '%1'.",
                           name);
    // The caller's map is passed on itself, so changes made by the handler are visible to the
    // caller afterwards.
    return runHandler(entry->value, &attrs);
}

} // namespace zyn
