#pragma once

// The instances a visualisation test works on: a shared tree holding the
// compiled "VizDefs.xml" (the enable description, the converters, fixture
// descriptions of the slot-name parameters) and instance roots made from its
// templates the way the host wrapper makes them: "plugin" as shipped (no
// export slots), "plugin-export" with export slots. Shared by the tests, the
// allocation test and the benchmark.

#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioVizCollector.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"

namespace zyn::test {

// A fresh shared tree from "VizDefs.xml", made the shared object. The caller
// destroys it (destroyVizShared).
inline CError* loadVizShared(CObject*& shared)
{
    CObject::Factory factory;
    CClassInfo* info;
    if (!CObject::findCreator("audio:viz-collector", factory, info))
        if (CError* e = CAudioElementClassTable::registerAll())
            return e;
    if (CError* e = CResourceMap::fill(g_resourceDirectory))
        return e;
    shared = new CObject();
    shared->initBase();
    CObject::setSharedObject(shared);
    return shared->loadDefinition("VizDefs.xml", false);
}

inline void destroyVizShared(CObject*& shared)
{
    CObject::setSharedObject(nullptr);
    CObject::destroyTree(shared);
    shared = nullptr;
}

// A new instance root holding "plugin" made from the template; the collector
// is its "plugin.viz-collector". On failure root holds what was made (the
// caller destroys it) and collector is null.
inline CError* makeVizInstance(const char* templateName, CObject*& root, CAudioVizCollector*& collector)
{
    collector = nullptr;
    root = new CObject();
    root->initBase();
    CObject* plugin = nullptr;
    if (CError* e = root->createChild(plugin, templateName, "plugin", true, nullptr, nullptr))
        return e;
    collector = dynamic_cast<CAudioVizCollector*>(root->findObject("plugin.viz-collector"));
    return nullptr;
}

} // namespace zyn::test
