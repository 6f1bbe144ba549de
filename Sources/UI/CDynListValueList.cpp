/*
 * Presents the raw texts of a value list as dynamic list items. getItems delivers the texts and
 * records each value through itemState, from where getItemValue and findItemByValue read it back.
 * A change of the value list runs onValuesChanged, which drops those values so that the next read
 * parses the texts anew. bindListTarget lets a view deal with a single target type, whichever kind
 * of list its attribute names.
 */
#include "UI/CDynListValueList.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CListText.h"
#include "UI/CValueList.h"

namespace zyn {

CDynListValueList::CDynListValueList() = default;
CDynListValueList::~CDynListValueList() = default;

void CDynListValueList::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("values-changed", ZYN_EVENT_THUNK(CDynListValueList, onValuesChanged));
}

CError* CDynListValueList::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_valueList.init(this, CString(), CString("values-changed"), nullptr, CString("value-list"));
    m_valueList.isReportNotFound = true;
    m_valueList.connectEvent(CString("values-changed"), CString("values-changed"));
    return nullptr;
}

CError* CDynListValueList::onValuesChanged()
{
    if (CError* error = notifyListUpdated())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CDynListValueList::getItems(int32_t listId, CPtrArray<CString>& items)
{
    CValueList* list = m_valueList.get();
    if (!list)
        return;
    const CPtrArray<CString>& raw = list->rawValues();
    const CString& separator = list->separator();
    for (int32_t i = 0; i < raw.count(); ++i) {
        const CString& text = *raw[i];
        // The position stays the value unless the part after the last separator parses as an
        // integer: with "|" as separator, "High|x" as the third text keeps 2.
        int32_t value = i;
        CString valueText;
        if (CListText::afterLast(text, separator, valueText)) {
            int32_t parsed = 0;
            if (CIntegerText::parse(valueText, parsed))
                value = parsed;
        }
        itemState(listId, i).value = value;
        items.add(new CString(CListText::beforeLast(text, separator)));
    }
}

CError* CDynListValueList::bindListTarget(CObject* owner, CTarget<CDynListObject*>& target, const CString& attrName,
                                          const CString& updateCommand)
{
    CObject* named = owner->findObject(owner->getAttrString(attrName));
    // The cast also gives null when nothing was found, so that case takes the second branch with
    // the dynamic lists.
    if (CValueList* list = dynamic_cast<CValueList*>(named)) {
        CAttrMap attrs;
        // The full name is passed, not the view's own attribute text, because the child sits
        // elsewhere in the tree and a relative path would resolve differently from there.
        attrs.findOrInsert(CString("value-list"))->value = CAttrValue::fromVerbatimString(list->getFullName());
        CDynListValueList* child = nullptr;
        if (CError* error = owner->createChild(child, owner->getAttrString("dynlist-value-list-tag"),
                                               CString("dynlist-value-list"), true, &attrs, nullptr))
            return CError::add(error, ZYN_HERE, owner->getFullName());
        target.init(owner, child->getFullName(), updateCommand);
    } else {
        target.init(owner, CString(), updateCommand, nullptr, attrName);
    }
    if (!updateCommand.isEmpty())
        target.connectEvent(CString("dynamic-list-updated"), updateCommand);
    return nullptr;
}

} // namespace zyn
