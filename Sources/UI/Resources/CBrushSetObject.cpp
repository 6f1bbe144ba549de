/*
 * Lets a "file" attribute load a brush set: registerHandlers binds the name to attrFile, which
 * passes the owned pointer to the exchange.
 */
#include "UI/Resources/CBrushSetObject.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "UI/Resources/CDataSetExchange.h"

namespace zyn {

CBrushSetObject::~CBrushSetObject()
{
    delete m_brushSet;
}

void CBrushSetObject::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("file", ZYN_ATTR_THUNK(CBrushSetObject, attrFile));
}

CError* CBrushSetObject::attrFile(CAttrValue& value)
{
    if (isReadOnly())
        return nullptr;
    const CString name = value.toText();
    // An empty name keeps the brush set already held; it doesn't unload it.
    if (name.isEmpty())
        return nullptr;
    if (CError* e = CDataSetExchange::load(m_brushSet, name, getFullName()))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
