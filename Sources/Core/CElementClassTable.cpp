#include "Core/CElementClassTable.h"

#include "Core/CAttrDoubler.h"
#include "Core/CClassInfo.h"
#include "Core/CSharedAttribute.h"
#include "UI/CView.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace zyn {

namespace {

// A row for tag: objects of Class, handlers from Table's registerHandlers.
#define ZYN_ELEMENT(tag, Class, Table) {tag, &CObject::createInstance<Class>, &Table::registerHandlers}

const CElementClassRow kRows[] = {
    ZYN_ELEMENT("core:attr-doubler", CAttrDoubler, CAttrDoubler),
    ZYN_ELEMENT("core:object", CObject, CObject),
    ZYN_ELEMENT("core:shared-attribute", CSharedAttribute, CSharedAttribute),
    ZYN_ELEMENT("ui:param-data", CObject, CObject),
    ZYN_ELEMENT("ui:state-data", CObject, CObject),
    ZYN_ELEMENT("ui:textview-p", CObject, CObject),
    ZYN_ELEMENT("ui:view", CView, CView),
    ZYN_ELEMENT("ui:window-closer", CWindowCloser, CWindowCloser),
    ZYN_ELEMENT("ui:window-renderer", CWindowRenderer, CWindowRenderer),
    ZYN_ELEMENT("ui:window-shared-data", CWindowSharedData, CWindowSharedData),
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
