#include "Core/CElementClassTable.h"

#include "Core/CClassInfo.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTimer.h"

namespace zyn {

namespace {

// A row for tag: objects of Class, handlers from Table's registerHandlers.
#define ZYN_ELEMENT(tag, Class, Table) {tag, &CObject::createInstance<Class>, &Table::registerHandlers}

const CElementClassRow kRows[] = {
    ZYN_ELEMENT("core:object", CObject, CObject),
    ZYN_ELEMENT("core:timer", CTimer, CTimer),
    ZYN_ELEMENT("ui:param-data", CObject, CObject),
    ZYN_ELEMENT("ui:state-data", CObject, CObject),
    ZYN_ELEMENT("ui:textview-p", CObject, CObject),
    ZYN_ELEMENT("ui:ui-event-bridge", CStdEventBridge, CObject),
    {nullptr, nullptr, nullptr},
};

#undef ZYN_ELEMENT

} // namespace

const CElementClassRow* CElementClassTable::rows()
{
    return kRows;
}

CError* CElementClassTable::registerAll()
{
    CObject::registerHandlers(CClassInfo::defaultInfo());
    for (const CElementClassRow* row = kRows; row->factory; ++row) {
        if (CError* error = CObject::registerCreator(row->tag, row->factory, row->registerHandlers))
            return CError::add(error, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
