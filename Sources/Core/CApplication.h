#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;
class CObject;
struct CElementClassRow;
struct ResourceDirectoryEntry;

// The one process-wide application: turns the library's constant tables
// into the working registries (element classes, resource map), builds the
// shared object tree and makes the root trees of instances and editors.
// Everything it fills belongs to the library's static clean-ups, not to it.
class CApplication
{
public:
    static constexpr const char* kSharedDefinition = "SharedData.xml";

    // The element class table and the resource directory it registers, and
    // the definition of the shared tree; the library passes its own.
    CApplication(const CElementClassRow* classes, const ResourceDirectoryEntry* resources,
                 const CString& sharedDefinition = kSharedDefinition);
    ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Registers the classes (a tag listed twice fails), fills the resource
    // map and builds the shared tree; a shared tree that fails to build only
    // reaches the trace.
    ZYN_MUST_CHECK CError* init();

    // Creates the shared object and builds it from the named definition, or
    // runs its life steps when the name is empty.
    ZYN_MUST_CHECK static CError* initSharedObject(const CString& name);
    // A new root with a notify server of its own, built from the named
    // definition or empty. The caller destroys it with destroyTree; a root
    // that failed is destroyed here and root is not written.
    ZYN_MUST_CHECK static CError* initRootObject(CObject*& root, const CString& name);
    // The clean-up of the shared tree at unload: the pointer is cleared
    // first, then the tree is destroyed.
    static void destroySharedObject();

private:
    // Runs init, applyAttrs and initChilds of an object built empty.
    ZYN_MUST_CHECK static CError* initEmpty(CObject* object);

    const CElementClassRow* m_classes;
    const ResourceDirectoryEntry* m_resources;
    CString m_sharedDefinition;
};

} // namespace zyn
