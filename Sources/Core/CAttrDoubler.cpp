/*
 * Forwards one attribute to a fixed list of objects. init turns the names in "target" into object
 * pointers and keeps the name in "attr"; after that, each store to "value" runs attrValue, which
 * writes the same value to the targets in list order.
 */
#include "Core/CAttrDoubler.h"

#include "Core/CClassInfo.h"
#include "Core/CPtrArray.h"

namespace zyn {

CError* CAttrDoubler::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());

    CPtrArray<CString> words;
    getAttrString("target").split(words, u' ', true);
    if (words.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAttrDoubler_init_NoTargets No target objects specified.");
    for (const CString* word : words) {
        CObject* object = findObject(*word);
        if (!object)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CAttrDoubler_init_TargetNotFound Target object '%1' not found.", *word);
        // Names are not compared with each other, so a target listed twice is written twice.
        m_targets.add(object);
    }
    m_targetAttrName = getAttrString("attr");
    return nullptr;
}

CError* CAttrDoubler::attrValue(CAttrValue& value)
{
    // The value goes on as it is stored here: its references were expanded
    // already, and text stored verbatim stays verbatim at the targets.
    for (CObject* target : m_targets) {
        // The first failure ends the loop: targets before it hold the new value, those after it
        // the old one.
        if (CError* error = target->setAttrValue(m_targetAttrName, value, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

void CAttrDoubler::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("value", ZYN_ATTR_THUNK(CAttrDoubler, attrValue));
}

} // namespace zyn
