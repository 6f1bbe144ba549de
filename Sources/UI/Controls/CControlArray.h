#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CTarget.h"
#include "UI/CUIParamEditGroup.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CDynListObject;
class CUIParam;
class CValueList;

// Element "ui:control-array": repeats one run-time template ("object-tag")
// as its children "object0", "object1" ..., and keeps on each object its
// index, a title, a value, the title of that value and an "error" state
// while the value has no title.
//
// The number of objects comes from the title list ("object-title-list",
// whose texts are the titles), else from the ui-param "ui-param-count",
// else from "object-count". Values are positions in the value list
// ("object-value-list", a dynamic list or a value list seen as one): in
// value mode the plain value of element i of "ui-param-values" (less the
// parameter's minimum) translated through the items' values; in attribute
// mode ("is-attr-mode") the array's own "object-value" for every object.
//
// A pick in an object's popup list ("popup-result") writes the picked value
// into the values parameter as one undo step, or into "object-value" in
// attribute mode, and runs the array's own "popup-result" view commands.
// The array is disabled while a ui-param it uses is inactive.
class CControlArray : public CView, public CUIParamUpdateHandler
{
public:
    // The most objects an array holds, whatever a parameter says.
    static constexpr int32_t kMaxObjects = 1024;

    CControlArray();
    ~CControlArray() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;
    // A ui-param of the array that goes is forgotten.
    void onChildRemoved(CObject* child) override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrIsDisabled(CAttrValue& value) override;
    ZYN_MUST_CHECK CError* onPopupResult(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* attrElement(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrSelectedObject(CAttrValue& value);
    ZYN_MUST_CHECK CError* onObjectTitleListUpdate();
    ZYN_MUST_CHECK CError* onObjectValueListUpdate();
    ZYN_MUST_CHECK CError* onSetObjectValueByString(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onToggleDefaultValue(CAttrMap& attrs);

    // Makes the number of objects count (0 to kMaxObjects): new objects are
    // created at the end, surplus ones hidden and released later.
    ZYN_MUST_CHECK CError* changeObjectCount(int32_t count);
    // Binds the value list while none is bound.
    ZYN_MUST_CHECK CError* bindValueList();
    ZYN_MUST_CHECK CError* updateDisabledState();
    // Every object's value, value title and "error" state afresh.
    ZYN_MUST_CHECK CError* updateItemValues();
    // The value position of object i.
    int32_t valuePosition(int32_t index);

    int32_t objectCount() const { return m_objects.count(); }
    CView* object(int32_t index) const { return m_objects[index]; }
    CUIParam* valuesParam() const { return m_valuesParam; }
    CUIParamEditGroup& editGroup() { return m_editGroup; }

    static void registerHandlers(CClassInfo& info);

protected:
    void onRegisterUIParam(CUIParam* param) override;
    void onActivateUIParam(CUIParam* param) override;
    void onDeactivateUIParam(CUIParam* param) override;
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;
    bool isDisabledByControl() const override;

private:
    // Where an object's "error" state goes: the view its "object-state-path"
    // names, else the object.
    CView* stateTarget(CView* object) const;
    // The texts of list 0 of the value list, empty without one.
    void fetchValueTexts(CPtrArray<CString>& texts);
    void queuePlacement();

    int32_t m_element = 0;
    CTarget<CAudioInterfaceClient*> m_interfaceClient;
    bool m_isAttrMode = false;
    bool m_isDisableValuesUpdate = false;
    bool m_isIgnoreInactiveValues = false;
    bool m_isUniqueValuesOnly = false;
    CArray<CView*> m_objects;
    CString m_objectTag;
    CTarget<CValueList*> m_objectTitleList;
    CTarget<CDynListObject*> m_objectValueList;
    CUIParamEditGroup m_editGroup;
    CIntMap<CIntMap<double>> m_savedValues;
    CUIParam* m_countParam = nullptr;
    CUIParam* m_selectedObjectParam = nullptr;
    CUIParam* m_valuesParam = nullptr;
    CString m_valueSeparator;
};

} // namespace zyn
