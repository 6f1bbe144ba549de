#pragma once

#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CDynListObject.h"

namespace zyn {

class CClassInfo;
class CValueList;

// Element "ui:dynlist-value-list": a value list ("value-list") seen as a
// dynamic list. The items are the list's texts; each item's value is the
// integer after the list's last separator in its raw text ("Low|10" gives
// 10), or the item's position when there is none. When the value list
// changes, the recorded states are forgotten and "dynamic-list-updated" is
// raised.
class CDynListValueList : public CDynListObject
{
public:
    CDynListValueList();
    ~CDynListValueList() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* onValuesChanged();

    void getItems(int32_t listId, CPtrArray<CString>& items) override;

    // Binds a list attribute of a view so that it may name a dynamic list or
    // a value list: a value list is wrapped in a child "dynlist-value-list"
    // made from the view's "dynlist-value-list-tag". The target then follows
    // the list, and its "dynamic-list-updated" runs the view's update
    // command (when one is given). An attribute that names neither is no
    // error: the view has no list.
    ZYN_MUST_CHECK static CError* bindListTarget(CObject* owner, CTarget<CDynListObject*>& target,
                                                 const CString& attrName, const CString& updateCommand);

    static void registerHandlers(CClassInfo& info);

private:
    CTarget<CValueList*> m_valueList;
};

} // namespace zyn
