/*
 * Turns the attributes of one element into a parameter description. The base class is initialised
 * first, then readInfo fills in the layout, the flags, the names, and last the converters, limits
 * and defaults. The element size comes before the rest because the type check and the converter
 * loop both use it. The first error ends the reading and leaves what was filled in by then.
 */
#include "Audio/CAudioParamDef.h"

#include "Core/CError.h"

namespace zyn {

CError* CAudioParamDef::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    return readInfo();
}

CError* CAudioParamDef::readInfo()
{
    CAudioParamLayout& layout = m_info.layout();
    layout.elementSize = getAttrInt("element-size");
    if (layout.elementSize < 1)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamDef_init_InvalidElementSize Invalid element size %1 specified.",
                           getAttrString("element-size"));

    const CString& dataType = getAttrString("data-type");
    // Text that matches none of these names gives real values, not an error.
    if (dataType == "string" || dataType == "str" || dataType == "1")
        layout.dataType = CAudioParamLayout::kString;
    else if (dataType == "raw")
        layout.dataType = CAudioParamLayout::kRaw;
    else
        layout.dataType = CAudioParamLayout::kReal;
    // A string or raw element is one item id, so it has room for a single component.
    if (layout.isTyped() && layout.elementSize > 1)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamDef_init_ElementSizeStr Invalid element size %1 for non-float data "
                           "specified.",
                           CString::fromInt(layout.elementSize));

    layout.singleGroup = getAttrBool("is-single-group");
    layout.singleElement = getAttrBool("is-single-element");
    const bool persistent = getAttrBool("is-persistent");
    // Persistent wins over storable when both are set, and either one makes the parameter global
    // whatever "is-global" says.
    const bool storable = !persistent && getAttrBool("is-storable");
    m_info.setPersistent(persistent);
    m_info.setStorable(storable);
    m_info.setGlobal(persistent || storable || getAttrBool("is-global"));
    m_info.setDiscrete(getAttrBool("is-discrete"));
    m_info.setUndoDisabled(getAttrBool("is-undo-disabled"));

    m_info.setVisualName(getAttrString("visual-name"));
    m_info.setParamName(getFullName());
    m_info.setRegistryName(getAttrString("param-registry"));

    // Converter names of components 1 and up are "converter2", "converter3"
    // ... The element size comes from the document, so the names are
    // collected only up to the first empty one: resolving fails there in
    // any case, and a huge size never turns into a huge list.
    CPtrArray<CString>& names = m_info.converterNames();
    // Added even when empty, so that the loop below has a last name to look at.
    names.add(new CString(getAttrString("converter")));
    // With element size 3 and an empty "converter2", the list ends at two names and "converter3"
    // is not read.
    for (int32_t i = 2; i <= layout.elementSize && !names[names.count() - 1]->isEmpty(); ++i) {
        CString attrName("converter");
        attrName.append(CString::fromInt(i));
        names.add(new CString(getAttrString(attrName)));
    }

    if (CError* error = m_info.parseConverterNames())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = m_info.convertMinMaxValues(getAttrString("min-values"), getAttrString("max-values")))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = m_info.parseDefValues(getAttrString("def-values")))
        return CError::add(error, ZYN_HERE, getFullName());
    // A parse without error is not enough: at least one group of defaults must have come out of
    // it.
    if (m_info.defaultGroupCount() == 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamDef_init_NoDefValues No default values specified.");
    return nullptr;
}

} // namespace zyn
