#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CParamValue.h"

#include <cstdint>

namespace zyn {

class CParamBridge;
class CParamGroupSelector;
class CSharedAttribute;
class CUIParamUpdateHandler;

// The element "ui:ui-param": how a control reads and writes one parameter.
// Always the child of its control, which implements CUIParamUpdateHandler
// and hears from it when it registers, becomes active or inactive, and when
// elements change. Its value comes from one of three sources:
//
// - bridge mode: a CParamBridge ("bridge"); the ui-param adds its element
//   offset ("element") to every element index, works in the current channel
//   group (followed from "group-selector"), and turns every edit bracket
//   (beginEdit ... endEdit) into one undo step, opened at its first write;
// - shared-attribute mode: a CSharedAttribute ("shared-attribute"), a
//   setting kept in application data; writes go to the store and the value
//   comes back into "shared-attribute-value";
// - simple mode ("is-simple-attr"): the value is the text of its own
//   "shared-attribute-value", with "simple-min-value", "simple-max-value"
//   and "simple-def-value".
//
// A negative group argument means the current group; element arguments are
// relative to the element offset. Texts written in simple mode are stored as
// they are: never expanded as value references.
class CUIParam : public CObject
{
public:
    CUIParam();
    ~CUIParam() override;

    // Finds the control, the source, the element offset and the group
    // selector, registers and reports the activity.
    ZYN_MUST_CHECK CError* init() override;
    // Follows the bridge, reports the whole ui-param, raises "ui-param-ready".
    ZYN_MUST_CHECK CError* initChilds() override;
    // Closes an edit bracket left open, then leaves the control's name
    // table.
    void deinit() override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrBridge(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrElement(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrSharedAttributeValue(CAttrValue& value);
    ZYN_MUST_CHECK CError* onGroupChange(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onParamChange(CAttrMap& attrs);

    // --- reading ---
    CParamValue getNormalizedValue(int32_t element, int32_t group = -1);
    CParamValue getPlainValue(int32_t element, int32_t group = -1);
    CString& getValueText(int32_t element, CString& out, int32_t mode, int32_t group = -1, int32_t component = 0);
    // The number the parameter's text shows for a normalised value ("2.50k"
    // gives 2500).
    double normalizedToDisplayValue(double normalized, int32_t component);
    double getDefaultNormalized(int32_t element, int32_t component);
    double getDefaultPlain(int32_t element, int32_t component);
    int32_t getElementCount(int32_t group = -1);
    int32_t getComponentCount();
    double getMaxValue(int32_t component);
    double getMinValue(int32_t component);

    // --- writing ---
    void setNormalizedValue(int32_t element, const CParamValue& value, int32_t group = -1);
    void setNormalizedValues(int32_t first, int32_t count, const CParamValue* values, bool isReplacing,
                             int32_t group = -1);
    void setPlainValue(int32_t element, const CParamValue& value, int32_t group = -1);
    // Always in the current group.
    void setValueText(int32_t element, const CString& text, int32_t component);
    // element -1: every element; undoId -1: none.
    void resetToDefault(int32_t element, bool doCreateUndo, bool useFirstElement, int32_t group = -1,
                        int32_t undoId = -1);
    // The current group's elements, as plain values, become the target
    // group's whole element list, under one undo step.
    void copyToGroup(int32_t target);

    // --- the edit bracket: one undo step per outermost bracket ---
    void beginEdit(bool mergeable = false, int32_t mergeKey = -1, const CArray<int32_t>* groups = nullptr);
    void endEdit();

    // --- activity and reports ---
    bool updateActivity();
    void beginCollectChanges();
    ZYN_MUST_CHECK CError* flushChangedElements();

    CParamBridge* bridge() const { return m_bridge; }
    CSharedAttribute* sharedAttribute() const { return m_sharedAttribute; }
    CUIParamUpdateHandler* updateHandler() const { return m_updateHandler; }
    int32_t elementOffset() const { return m_elementOffset; }
    int32_t groupIndex() const { return m_groupIndex; }
    bool isActive() const { return m_isActive; }
    bool isSimpleAttr() const { return m_isSimpleAttr; }
    bool isUpdateOnAnyGroup() const { return m_isUpdateOnAnyGroup; }
    bool isCollecting() const { return m_isCollecting; }
    bool isUndoOpen() const { return m_isUndoOpen; }
    int32_t editNesting() const { return m_editNesting; }
    const CString& sharedValueText() const { return m_sharedValueText; }

    static void registerHandlers(CClassInfo& info);

private:
    bool computeActivity() const;
    // Tells the control of the activity; its error goes to the trace.
    void reportActivity();
    ZYN_MUST_CHECK CError* reportWhole();
    // The group an operation works in, and an element index with the offset.
    int32_t groupOf(int32_t group) const { return group < 0 ? m_groupIndex : group; }
    int32_t withOffset(int32_t element) const;
    // Consumes a pending edit at the first write; false ends the write.
    bool beginWrite();
    void writeSharedText(const CString& text);
    ZYN_MUST_CHECK CError* setSharedValueText(const CString& text, bool runHandler);
    void markChanged(int32_t first, int32_t count);

    CParamBridge* m_bridge = nullptr;
    // Its full name, to tell whether it is still there.
    CString m_bridgeName;
    int32_t m_elementOffset = 0;
    int32_t m_groupIndex = 0;
    CParamGroupSelector* m_groupSelector = nullptr;
    // Elements changed while collecting; -1 stands for the whole ui-param.
    CIntMap<bool> m_changedElements;
    bool m_isActive = false;
    bool m_isUndoOpen = false;
    bool m_isCollecting = false;
    bool m_isSimpleAttr = false;
    bool m_isUpdateOnAnyGroup = false;
    bool m_isEditPending = false;
    bool m_editMergeFlag = false;
    int32_t m_editMergeKey = -1;
    CArray<int32_t> m_editGroups;
    CUIParamUpdateHandler* m_updateHandler = nullptr;
    CSharedAttribute* m_sharedAttribute = nullptr;
    CString m_sharedValueText;
    int32_t m_editNesting = 0;
};

} // namespace zyn
