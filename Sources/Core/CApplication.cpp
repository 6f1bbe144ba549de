#include "Core/CApplication.h"

#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/CTrace.h"

namespace zyn {

CApplication::CApplication(const CElementClassRow* classes, const ResourceDirectoryEntry* resources,
                           const CString& sharedDefinition)
    : m_classes(classes)
    , m_resources(resources)
    , m_sharedDefinition(sharedDefinition)
{
}

CApplication::~CApplication()
{
    CTrace::write(CString(), "Finalizing application...");
}

CError* CApplication::init()
{
    CTrace::write(CString(), "Initializing application...");
    // Roots and the shared object have no factory but answer this event too.
    CObject::registerHandlers(CClassInfo::defaultInfo());
    for (const CElementClassRow* row = m_classes; row && row->factory; ++row) {
        const CString tag(row->tag ? row->tag : "");
        if (CError* error = CObject::registerCreator(tag, row->factory, row->registerHandlers))
            return CError::add(error, ZYN_HERE);
    }
    // The directory is built with the library: an entry it cannot use is a
    // build fault, reported, and the others stay usable.
    CError::logAndDelete(CResourceMap::fill(m_resources));
    if (CError* error = initSharedObject(m_sharedDefinition))
        CError::logAndDelete(error);
    return nullptr;
}

CError* CApplication::initEmpty(CObject* object)
{
    if (CError* error = object->init())
        return CError::add(error, ZYN_HERE);
    if (CError* error = object->applyAttrs())
        return CError::add(error, ZYN_HERE);
    if (CError* error = object->initChilds())
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CApplication::initSharedObject(const CString& name)
{
    if (CObject::sharedObject())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CApplication_initSharedObject Shared object already exists.");
    CObject* shared = new CObject();
    shared->initBase();
    // Set before the load, so that objects being built already find it.
    CObject::setSharedObject(shared);
    shared->setNotifyServer(nullptr);
    CError* error = name.isEmpty() ? initEmpty(shared) : shared->loadDefinition(name, true);
    // A tree that failed stays the shared object until unload.
    return error ? CError::add(error, ZYN_HERE) : nullptr;
}

CError* CApplication::initRootObject(CObject*& root, const CString& name)
{
    if (!CObject::sharedObject())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CApplication_initRootObject No shared object created.");
    CObject* object = new CObject();
    object->initBase();
    object->setNotifyServer(new CNotifyServer());
    CError* error = name.isEmpty() ? initEmpty(object) : object->loadDefinition(name, true);
    if (error) {
        // The root owns its server: both go.
        CObject::destroyTree(object);
        return CError::add(error, ZYN_HERE);
    }
    root = object;
    return nullptr;
}

void CApplication::destroySharedObject()
{
    CObject* shared = CObject::sharedObject();
    CObject::setSharedObject(nullptr);
    if (shared)
        CObject::destroyTree(shared);
}

} // namespace zyn
