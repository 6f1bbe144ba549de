/*
 * Lets a "file" attribute load a palette: attrFile, reached through the registered thunk, has the
 * exchange replace the owned pointer.
 */
#include "UI/Resources/CPaletteObject.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "UI/Resources/CDataSetExchange.h"

namespace zyn {

CPaletteObject::~CPaletteObject()
{
    delete m_palette;
}

void CPaletteObject::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("file", ZYN_ATTR_THUNK(CPaletteObject, attrFile));
}

CError* CPaletteObject::attrFile(CAttrValue& value)
{
    if (isReadOnly())
        return nullptr;
    const CString name = value.toText();
    // An empty name leaves the current palette in place and counts as success.
    if (name.isEmpty())
        return nullptr;
    if (CError* e = CDataSetExchange::load(m_palette, name, getFullName()))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
