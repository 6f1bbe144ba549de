/*
 * Turns the attributes of a remap element and its "content" children into a list of name pairs.
 * Initialising fills the list from the element's own pair first, then from each child's text, and
 * fails if no pair was found. Names are stored as written, without a check that they exist.
 */
#include "Audio/CAudioParamRemapDef.h"

#include "Core/CError.h"

namespace zyn {

CStringPair* CAudioParamRemapDef::addPair()
{
    return m_pairs.add(new CStringPair());
}

CError* CAudioParamRemapDef::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    const CString& orig = getAttrString("orig");
    const CString& renamed = getAttrString("new");
    // Both names are needed; with only one of them set the pair is passed over without an error.
    if (!orig.isEmpty() && !renamed.isEmpty()) {
        CStringPair* pair = addPair();
        pair->origName = orig;
        pair->newName = renamed;
    }
    for (int32_t i = 0; i < getChildCount(); ++i) {
        CObject* child = getChild(i);
        if (!(child->getTag() == "content"))
            continue;
        const CString& value = child->getAttrString("value");
        if (value.isEmpty())
            continue;
        if (CError* error = readContent(value))
            return error;
    }
    if (m_pairs.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamRemapDef_init_NoRemapsDefined No remappings defined.");
    return nullptr;
}

// For "a=b c" the pair a and b is added, then "c" fails for want of a second name. The error
// quotes the whole value, and pairs added before it stay in the list.
CError* CAudioParamRemapDef::readContent(const CString& value)
{
    CPtrArray<CString> parts;
    value.split(parts, u' ', false);
    CPtrArray<CString> names;
    for (const CString* part : parts) {
        part->split(names, u'=', false);
        if (names.count() != 2)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CAudioParamRemapDef_init_InvalidRemap Invalid remapping string '%1' defined.",
                               value);
        CStringPair* pair = addPair();
        pair->origName = *names[0];
        pair->newName = *names[1];
    }
    return nullptr;
}

} // namespace zyn
