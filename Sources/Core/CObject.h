#pragma once

#include "Core/CArray.h"
#include "Core/CAttrLink.h"
#include "Core/CAttrMap.h"
#include "Core/CCheckedObject.h"
#include "Core/CError.h"
#include "Core/CEventHandler.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/CTreeMap.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CClassInfo;
class CDefCursor;
class CDefStringTable;
class CNotifyServer;
class CObjectEventBridge;
class CTemplateDef;

// An element of an object tree: a uniquely named child of its parent with
// typed attributes, owned children and a fixed sequence of life steps.
// Objects are destroyed only through destroyTree.
class CObject : public CCheckedObject
{
public:
    using Factory = CObject* (*)(CClassInfo& info);
    using HandlerTable = void (*)(CClassInfo& info);

    // Life states: created, init done, attributes applied, children
    // initialised (the end for run-time creation), loaded from a definition.
    enum LifeState : int32_t { kCreated = 0, kInitDone = 1, kAttrsApplied = 2, kChildsInitialized = 3, kLoaded = 4 };

    CObject();
    ~CObject() override;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // --- life steps (virtual operations in slot order) ---
    ZYN_MUST_CHECK virtual CError* init();
    ZYN_MUST_CHECK virtual CError* applyAttrs();
    ZYN_MUST_CHECK virtual CError* initChilds();
    ZYN_MUST_CHECK virtual CError* onChildAdded(CObject* child);
    virtual void removeChild(CObject* child);
    virtual void onChildRemoved(CObject* child);
    virtual void deinit();
    virtual void detach();
    ZYN_MUST_CHECK virtual CError* attrChanged(CObject* source, const CString& name, CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* releaseChildBridged(CAttrMap& attrs);

    // --- structure ---
    void initBase();
    void setNotifyServer(CNotifyServer* server);
    int32_t getNotifyServerId() const;
    CNotifyServer* getNotifyServer() const { return m_notifyServer; }
    CObject* getRoot() const { return m_root; }
    CObject* getParent() const { return m_parent; }
    const CString& getFullName() const { return m_fullName; }
    const CString& getTag() const { return m_tag; }
    int32_t getListenerId() const { return m_listenerId; }
    int32_t getLifeState() const { return m_lifeState; }
    void setLifeState(int32_t state) { m_lifeState = state; }
    bool isReadOnly() const { return m_readOnly != 0; }
    int32_t getChildCount() const { return m_children.count(); }
    CObject* getChild(int32_t index) const { return m_children[index]; }
    CClassInfo* getClassInfo() const { return m_classInfo; }
    // Set by a factory: the class's handlers, and no pending handlers.
    void setClassInfo(CClassInfo& info);

    ZYN_MUST_CHECK CError* addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplates);
    template <class T>
    ZYN_MUST_CHECK CError* createChild(T*& object, const CString& tag, const CString& name, bool requireTemplate,
                                       const CAttrMap* creationAttrs, const CAttrMap* earlyAttrs);
    bool hasTemplate(const CString& name) const;

    const CTemplateDef* getTemplateDef() const { return m_templateDef.get(); }

    // --- compiled definitions ---
    // Builds the named document (an embedded resource, else a file) into
    // this object: its root's attributes onto it, its children below it.
    // Without initRoot this object's own life steps are not run.
    ZYN_MUST_CHECK CError* loadDefinition(const CString& name, bool initRoot);
    // The same from a document in memory. In place, template bodies keep
    // pointing into data, which must then outlive every object built.
    ZYN_MUST_CHECK CError* loadDocument(const CString& name, const uint8_t* data, int32_t size, bool inPlace,
                                        bool initRoot);
    // How loadNode reads a node.
    struct SLoadNodeFlags
    {
        // Template bodies keep pointing into the document's data.
        bool inPlace = false;
        // Runs the node's life steps around its attributes and children.
        bool initNode = false;
        // The cursor stands on the root's tag, which is stepped over.
        bool skipRootTag = false;
        bool skipAttrs = false;
        bool skipChildren = false;
    };
    // Reads one node into this object and advances the cursor past the
    // parts it read.
    ZYN_MUST_CHECK CError* loadNode(CDefCursor& cursor, CDefStringTable& table, const SLoadNodeFlags& flags);
    // Stores an attribute given as text: references expanded, then typed by
    // the text rules; the handler runs now or is queued.
    ZYN_MUST_CHECK CError* storeAttr(const CString& name, const CString& text, bool immediate);

    static void destroyTree(CObject* object);
    void postReleaseToParent();

    // The nearest object at or above this one with a thread binding of its
    // own, or null; fills its thread id and event bridge.
    CObject* findThreadOwner(uint32_t& threadId, CObjectEventBridge*& bridge) const;
    // Gives this object a thread binding of its own.
    void setThreadBinding(uint32_t threadId, CObjectEventBridge* bridge);

    // --- events ---
    // Subscribes this object's handler of that name (from its class's event
    // map) to the sender's event; an unknown handler name is only traced.
    void listenObject(const CString& senderName, const CString& eventName, const CString& handlerName);
    void unlistenObject(const CString& senderName, const CString& eventName);
    ZYN_MUST_CHECK CError* sendEvent(const CString& eventName, CAttrMap& attrs);
    ZYN_MUST_CHECK CError* sendEvent(const CString& eventName);
    // Runs the handler later on the thread owner's thread, through its
    // event bridge, even when called on that thread.
    void postEventToSelf(const CString& senderText, const CString& handlerName, CAttrMap& attrs);

    // The root of the shared object tree, or null.
    static CObject* sharedObject();
    static void setSharedObject(CObject* object);

    // Appends the paragraph texts that the child definitions describe:
    // "content" children join their "value" into one text, "ui:textview-br"
    // adds "[BR]", "ui:textview-p" adds its "content", ends the text and
    // gives its own children's texts; other children are skipped.
    void collectTextContent(CPtrArray<CString>& texts) const;

    // --- paths ---
    CObject* findObject(const CString& path) const;
    CObject* findChild(const CString& name) const;
    CString resolveObjectName(const CString& path) const;
    bool isBelowName(const CString& name) const;
    bool isSameOrBelowName(const CString& name) const;
    template <class T>
    ZYN_MUST_CHECK CError* findObjectChecked(T*& object, const CString& path) const;
    template <class T>
    ZYN_MUST_CHECK CError* findObjectByAttr(T*& object, const CString& attrName, bool required);

    // --- attributes ---
    const CAttrMap& getAttrs() const { return m_attrs; }
    // Every lookup by name (the typed getters and value references too)
    // goes through here.
    CAttrValue* findAttr(const CString& name) const;
    bool getAttrBool(const CString& name) const;
    int32_t getAttrInt(const CString& name) const;
    double getAttrDouble(const CString& name) const;
    const CString& getAttrString(const CString& name) const;
    void* getAttrPtr(const CString& name) const;

    ZYN_MUST_CHECK CError* setAttrValue(const CString& name, const CAttrValue& value, bool immediate);
    // Text as written: value references in it are never expanded. For text
    // that users can write (stored settings, presets).
    ZYN_MUST_CHECK CError* setAttrVerbatim(const CString& name, const CString& text, bool immediate);
    ZYN_MUST_CHECK CError* setAttrInt(const CString& name, int32_t value, bool immediate);
    ZYN_MUST_CHECK CError* setAttrReal(const CString& name, double value, bool immediate);
    ZYN_MUST_CHECK CError* setAttrPtr(const CString& name, void* value);
    ZYN_MUST_CHECK CError* applyAttrMap(const CAttrMap& attrs, bool runPending);
    ZYN_MUST_CHECK CError* callAttrHandler(const CString& name, CAttrValue& value, bool immediate);
    ZYN_MUST_CHECK CError* notifyAttrListeners(const CString& name, CAttrValue& value);
    // Runs the deferred handlers, the most recently queued first.
    ZYN_MUST_CHECK CError* runPendingHandlers();
    // Hears each attribute lookup by name, found or not: how tests learn
    // which attributes a class reads besides those it has handlers for.
    // One probe for the process; null (the default) hears nothing.
    using AttrReadProbe = void (*)(const CObject& object, const CString& name);
    static void setAttrReadProbe(AttrReadProbe probe);

    // Expands the value references of a text stored under attrName; replaced
    // tells whether any reference was.
    CString expandReferences(const CString& attrName, const CString& text, bool& replaced);
    // verbatim (optional) tells whether the text found was stored verbatim.
    CString lookupAttrText(const CString& reference, const CString& attrName, const CString& defaultText,
                           bool thisOnly, bool* verbatim = nullptr) const;
    CString linkAttrRef(const CString& attrName, const CString& words, bool* verbatim = nullptr);
    // Upper bound on the references one store expands; a text that still
    // holds references after that many is stored as far as it got.
    static constexpr int32_t kMaxReferenceExpansions = 256;

    // --- classes and commands ---
    ZYN_MUST_CHECK static CError* registerCreator(const CString& tag, Factory factory, HandlerTable handlers);
    // The factory and class info of a tag, or false when none is registered.
    static bool findCreator(const CString& tag, Factory& factory, CClassInfo*& info);
    template <class T>
    static CObject* createInstance(CClassInfo& info);
    static void registerHandlers(CClassInfo& info);
    ZYN_MUST_CHECK CError* runEvent(const CString& name);
    ZYN_MUST_CHECK CError* runEvent(const CString& name, CAttrMap& attrs);

private:
    CObject* lookupStart(const CString& path, int32_t& first) const;
    // The object a path names, or null; when a child name is missing, the
    // object it was looked for in and where that name starts in the path.
    CObject* walkPath(const CString& path, CObject*& missingParent, int32_t& missingAt) const;
    CObject* linkNewChild(const CString& tag, const CString& name, CObject* sourceTemplate);
    void nameChild(CObject* child, const CString& requestedName);
    void unlinkSource(CObject* source);
    CObject* findTemplateHolder(const CString& name) const;
    ZYN_MUST_CHECK CError* runHandler(const CEventHandler& handler, CAttrMap* attrs);
    ZYN_MUST_CHECK CError* storeSlot(const CString& name, CAttrValue& slot, bool immediate);
    ZYN_MUST_CHECK CError* loadTemplateRecord(CDefCursor& cursor, CDefStringTable& table, bool inPlace);
    ZYN_MUST_CHECK CError* loadChildren(CDefCursor& cursor, CDefStringTable& table, bool inPlace);
    // Reads the source template's body into this object.
    ZYN_MUST_CHECK CError* readSourceTemplate(bool attributes);

    CClassInfo* m_classInfo = nullptr;
    CAttrMap m_attrs;
    CAttrValue* m_pending = nullptr;
    CArray<CObject*> m_children;
    CObjectEventBridge* m_eventBridge = nullptr;
    const CStringMap<CEventHandler>* m_eventMap = nullptr;
    CString m_fullName;
    int32_t m_lifeState = kCreated;
    uint8_t m_readOnly = 0;
    std::unique_ptr<CTemplateDef> m_templateDef;
    const CAttrMap* m_creationAttrs = nullptr;
    CObject* m_sourceTemplate = nullptr;
    CStringMap<int32_t> m_nameCounters;
    CStringMap<CIntMap<CObject*>> m_childIndex;

protected:
    // Sender full name, then event name, to the handler of a subscription.
    CStringMap<CStringMap<CEventHandler>> m_subscriptions;

private:
    CNotifyServer* m_notifyServer = nullptr;
    CObject* m_parent = nullptr;
    CObject* m_root = nullptr;
    int32_t m_listenerId = -1;
    CString m_tag;
    CStringMap<CObject*> m_templates;
    uint32_t m_ownerThreadId = 0;
    uint8_t m_inheritsThreadOwner = 1;
    CTreeMap<CObject*, CAttrLink> m_attrLinks;
    CTreeMap<CObject*, int32_t> m_linkedSources;
};

template <class T>
CObject* CObject::createInstance(CClassInfo& info)
{
    T* object = new T();
    object->setClassInfo(info);
    return object;
}

template <class T>
CError* CObject::createChild(T*& object, const CString& tag, const CString& name, bool requireTemplate,
                             const CAttrMap* creationAttrs, const CAttrMap* earlyAttrs)
{
    if (requireTemplate && !hasTemplate(tag))
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_createChild_NoTemplate Run-time template '%1' does not exist.", tag);
    object = nullptr;
    CObject* child = nullptr;
    if (CError* error = addChild(child, tag, name, true))
        return CError::add(error, ZYN_HERE, m_fullName);
    T* typed = dynamic_cast<T*>(child);
    if (!typed) {
        destroyTree(child);
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_createChild_InvalidObjectClass Object of invalid class created "
                           "(child tag '%1', child name '%2').",
                           tag, name);
    }
    object = typed;
    child->m_creationAttrs = creationAttrs;
    CError* error = nullptr;
    if (earlyAttrs)
        error = child->applyAttrMap(*earlyAttrs, false);
    if (!error)
        error = child->init();
    if (!error)
        error = child->applyAttrs();
    if (!error)
        error = child->initChilds();
    return error ? CError::add(error, ZYN_HERE, m_fullName) : nullptr;
}

template <class T>
CError* CObject::findObjectChecked(T*& object, const CString& path) const
{
    CObject* found = findObject(path);
    if (!found)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_findObjectChecked_FindError Unable to find object '%1' ('%2')", path,
                           resolveObjectName(path));
    object = dynamic_cast<T*>(found);
    if (!object)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_findObjectChecked_CastError Incompatible type of object '%1' ('%2')",
                           path, resolveObjectName(path));
    return nullptr;
}

template <class T>
CError* CObject::findObjectByAttr(T*& object, const CString& attrName, bool required)
{
    const CString path = getAttrString(attrName);
    if (path.isEmpty()) {
        object = nullptr;
        if (!required)
            return nullptr;
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_findObjectByAttr_AttrEmpty Object name attribute '%1' cannot be empty.",
                           attrName);
    }
    CObject* found = findObject(path);
    if (!found)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_findObjectByAttr_FindError Name attribute '%1' refers to a "
                           "non-existent object '%2' ('%3')",
                           attrName, path, resolveObjectName(path));
    object = dynamic_cast<T*>(found);
    if (!object)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_findObjectByAttr_CastError Name attribute '%1' refers to object '%2' "
                           "('%3') of incompatible type.",
                           attrName, path, resolveObjectName(path));
    return nullptr;
}

} // namespace zyn
