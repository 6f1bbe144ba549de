/*
 * Lists the core's element tags with their factories and handler tables, and registers them with
 * CObject. registerAll fills the default class info first, then passes the rows to registerRows,
 * which also accepts tables from elsewhere.
 */
#include "Core/CElementClassTable.h"

#include "Core/CAttrDoubler.h"
#include "Core/CClassInfo.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTimer.h"

namespace zyn {

namespace {

// The closing row's null factory ends the loop in registerRows, so new rows belong before it.
const CElementClassRow kRows[] = {
    ZYN_ELEMENT("core:attr-doubler", CAttrDoubler, CAttrDoubler),
    ZYN_ELEMENT("core:object", CObject, CObject),
    ZYN_ELEMENT("core:shared-attribute", CSharedAttribute, CSharedAttribute),
    ZYN_ELEMENT("core:timer", CTimer, CTimer),
    ZYN_ELEMENT("ui:param-data", CObject, CObject),
    ZYN_ELEMENT("ui:state-data", CObject, CObject),
    ZYN_ELEMENT("ui:textview-p", CObject, CObject),
    ZYN_ELEMENT("ui:ui-event-bridge", CStdEventBridge, CObject),
    {nullptr, nullptr, nullptr},
};

} // namespace

const CElementClassRow* CElementClassTable::rows()
{
    return kRows;
}

CError* CElementClassTable::registerAll()
{
    CObject::registerHandlers(CClassInfo::defaultInfo());
    if (CError* error = registerRows(kRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

CError* CElementClassTable::registerRows(const CElementClassRow* rows)
{
    for (const CElementClassRow* row = rows; row->factory; ++row) {
        // Rows registered before a failing one are not undone here.
        if (CError* error = CObject::registerCreator(row->tag, row->factory, row->registerHandlers))
            return CError::add(error, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
