/*
 * Creates a run of child views from one template tag and keeps each one's index, title, value and
 * error state in step with two lists and the parameters. The number of views changes in
 * changeObjectCount, and updateItemValues writes their values; list updates, parameter changes and
 * picks lead to one of the two. Both translate a parameter value into a list position with
 * valuePosition. A pick travels the other way: onPopupResult turns the picked row into a plain
 * value and writes it as one undo step. init has to succeed first, as it reads the tag the objects
 * are made from.
 */
#include "UI/Controls/CControlArray.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioRound.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CDynListObject.h"
#include "UI/CDynListValueList.h"
#include "UI/CListText.h"
#include "UI/CParamValue.h"
#include "UI/CUIParam.h"
#include "UI/CValueGraph.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"

#include <algorithm>
#include <cmath>

// Errors name the control array by its place among the editor's classes,
// "Sources/UI/CControlArray", the location its callers and the traces know
// it by, though the source builds with the other controls.
#define ZYN_CONTROL_ARRAY_HERE "Sources/UI/CControlArray", __LINE__

namespace zyn {

namespace {

// This is the spacing of doubles just above 1. For values of 2 and more two different doubles lie
// further apart than this, so there the comparison amounts to exact equality.
constexpr double kSameValue = 2.220446049250313e-16;

CParamValue firstComponent(double value)
{
    CParamValue v;
    v.v[0] = value;
    return v;
}

// Brings a requested count into range before it becomes a table size: -5 gives 0 and 5000 gives
// 1024.
int32_t clampedObjectCount(int64_t count)
{
    return int32_t(std::clamp<int64_t>(count, 0, CControlArray::kMaxObjects));
}

} // namespace

CControlArray::CControlArray() = default;
CControlArray::~CControlArray() = default;

void CControlArray::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("element", ZYN_ATTR_THUNK(CControlArray, attrElement));
    info.setAttrHandler("selected-object", ZYN_ATTR_THUNK(CControlArray, attrSelectedObject));
    info.setEventHandler("object-title-list-update", ZYN_EVENT_THUNK(CControlArray, onObjectTitleListUpdate));
    info.setEventHandler("object-value-list-update", ZYN_EVENT_THUNK(CControlArray, onObjectValueListUpdate));
    info.setEventHandler("set-object-value-by-string", ZYN_EVENT_DATA_THUNK(CControlArray, onSetObjectValueByString));
    info.setEventHandler("toggle-default-value", ZYN_EVENT_DATA_THUNK(CControlArray, onToggleDefaultValue));
}

CError* CControlArray::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    // A missing client is no error here. The edit group is then not opened, and onPopupResult
    // chooses its way of writing by that.
    m_interfaceClient.init(this, CString(), CString(), nullptr, CString("interface-client"));
    if (CAudioInterfaceClient* client = m_interfaceClient.get())
        m_editGroup.open(client);
    m_isAttrMode = getAttrBool("is-attr-mode");
    m_isDisableValuesUpdate = getAttrBool("is-disable-values-update");
    m_isIgnoreInactiveValues = getAttrBool("is-ignore-inactive-values");
    m_isUniqueValuesOnly = getAttrBool("is-unique-values-only");
    m_valueSeparator = getAttrString("value-separator-char");
    // changeObjectCount makes its children from this tag, so an array without one is refused here
    // instead of failing at its first object.
    m_objectTag = getAttrString("object-tag");
    if (m_objectTag.isEmpty())
        return CError::add(nullptr, ZYN_CONTROL_ARRAY_HERE, getFullName(),
                           "@zynstr_CControlArray_init_NoTag Object tag not defined.");
    return nullptr;
}

CError* CControlArray::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    // The title list is bound before the count is chosen because its length takes precedence. With
    // a count parameter and no title list nothing is made here; that count arrives through
    // onHandleUIParam. An "object-count" of -1 counts as not given.
    m_objectTitleList.init(this, CString(), CString(), nullptr, CString("object-title-list"));
    m_objectTitleList.connectEvent(CString("values-changed"), CString("object-title-list-update"));
    CError* error = nullptr;
    if (CValueList* titles = m_objectTitleList.get()) {
        error = changeObjectCount(titles->count());
    } else if (!m_countParam) {
        const int32_t count = getAttrInt("object-count");
        if (count != -1)
            error = changeObjectCount(count);
    }
    if (error)
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    // Sent last, so that a listener already finds the objects made from the title list or from
    // "object-count".
    if (CError* sent = sendEvent(CString("control-array-ready")))
        return CError::add(sent, ZYN_CONTROL_ARRAY_HERE, getFullName());
    return nullptr;
}

// The group is closed and the parameter pointers are dropped before the base class tears down, so
// nothing that runs during the teardown can reach a parameter through them.
void CControlArray::deinit()
{
    m_editGroup.close();
    m_countParam = nullptr;
    m_selectedObjectParam = nullptr;
    m_valuesParam = nullptr;
    CView::deinit();
}

void CControlArray::onChildRemoved(CObject* child)
{
    for (CUIParam** param : {&m_countParam, &m_selectedObjectParam, &m_valuesParam})
        if (*param == child)
            *param = nullptr;
    CView::onChildRemoved(child);
}

// --- objects --------------------------------------------------------------------

CView* CControlArray::stateTarget(CView* object) const
{
    // A path that finds nothing, or finds an object that is no view, yields null from the cast,
    // and the state goes to the object itself.
    CView* target = dynamic_cast<CView*>(object->findObject(object->getAttrString("object-state-path")));
    return target ? target : object;
}

void CControlArray::fetchValueTexts(CPtrArray<CString>& texts)
{
    // Cleared before the list is looked up, so that a caller reusing its array, as onPopupResult
    // does, is not left with texts of an earlier call.
    texts.clear();
    if (CDynListObject* list = m_objectValueList.get())
        list->fetchItems(0, texts);
}

void CControlArray::queuePlacement()
{
    if (CViewArea* own = area())
        if (CValueGraph* graph = own->graph())
            graph->addAreaToPlace(own);
}

// Called again before values are used, so a list that could not be found at first can still be
// picked up later. Success does not mean that a list exists: callers check m_objectValueList for
// themselves.
CError* CControlArray::bindValueList()
{
    if (m_objectValueList.get())
        return nullptr;
    if (CError* error = CDynListValueList::bindListTarget(this, m_objectValueList, CString("object-value-list"),
                                                          CString("object-value-list-update")))
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    return nullptr;
}

// In attribute mode the index plays no part, so the objects share one value. Otherwise the minimum
// is taken off first: with a minimum of 1 a plain value of 3 becomes 2, which is looked up among
// the item values, or is itself the position when there is no list. Without a parameter the result
// is -1, which callers show as "?".
int32_t CControlArray::valuePosition(int32_t index)
{
    if (m_isAttrMode)
        return getAttrInt("object-value");
    if (!m_valuesParam)
        return -1;
    // Subtracted in 64 bits, since the difference of two int32 values may not fit in an int32; the
    // clamp brings it back.
    const int64_t r = int64_t(CAudioRound::toInt32(m_valuesParam->getPlainValue(index).v[0])) -
                      CAudioRound::toInt32(m_valuesParam->getMinValue(0));
    const int32_t value = int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
    if (CDynListObject* list = m_objectValueList.get())
        return list->findItemByValue(0, value);
    return value;
}

// Shrinking drops objects from the end and growing appends, so the objects that remain keep their
// index and name. An unchanged count returns before anything is placed again.
CError* CControlArray::changeObjectCount(int32_t requested)
{
    const int32_t count = clampedObjectCount(requested);
    const int32_t current = m_objects.count();
    if (count == current)
        return nullptr;
    if (count < current) {
        for (int32_t i = count; i < current; ++i) {
            CView* object = m_objects[i];
            // Hidden at once because the release is only posted: without this a surplus object
            // would stay visible until it is gone.
            if (CError* error = object->setAttrInt(CString("is-hidden"), 1, true)) {
                m_objects.setCount(i);
                queuePlacement();
                return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
            }
            object->postReleaseToParent();
        }
        m_objects.setCount(count);
        queuePlacement();
        return nullptr;
    }

    // Growing: an object that cannot be made ends the growth, and the table
    // keeps only the objects that exist.
    m_objects.setCount(count);
    // Counts the objects that really exist. It starts at the old count, so an error before the
    // first creation puts the table back to its former size.
    int32_t made = current;
    CError* error = nullptr;
    CPtrArray<CString> titles;
    if (CValueList* list = m_objectTitleList.get())
        titles.assign(list->values());
    // Bound before the loop because valuePosition looks values up in this list; positions taken
    // without it would be the raw values.
    error = bindValueList();
    CPtrArray<CString> valueTexts;
    if (!error)
        fetchValueTexts(valueTexts);
    CDynListObject* valueList = m_objectValueList.get();
    for (int32_t i = current; i < count && !error; ++i) {
        const int32_t value = valuePosition(i);
        const bool hasTitle = value >= 0 && value < valueTexts.count();
        const CString valueTitle = hasTitle ? *valueTexts[value] : CString("?");
        CAttrMap attrs;
        // Templates get the index twice, from zero for lookups and from one for display: the first
        // object has 0 and 1.
        attrs.setInt(CString("object-index"), i);
        attrs.setInt(CString("object-index-incr"), i + 1);
        attrs.findOrInsert(CString("object-title"))->value =
            CListText::literalValue(i < titles.count() ? *titles[i] : CString("?"));
        attrs.setInt(CString("object-value"), value);
        attrs.findOrInsert(CString("object-value-title"))->value = CListText::literalValue(valueTitle);
        if (valueList)
            attrs.findOrInsert(CString("object-value-list"))->value =
                CAttrValue::fromVerbatimString(valueList->getFullName());
        CString name("object");
        name.append(CString::fromInt(i));
        CObject* created = nullptr;
        if ((error = createChild(created, m_objectTag, name, true, &attrs, nullptr)))
            break;
        CView* view = dynamic_cast<CView*>(created);
        if (!view) {
            error = CError::add(nullptr, ZYN_CONTROL_ARRAY_HERE, getFullName(),
                                "@zynstr_CControlArray_changeObjectCount_NotView Object is not a view.");
            break;
        }
        m_objects[i] = view;
        made = i + 1;
        // Only the missing title needs handling, as the view has just been created and carries no
        // error state from before.
        if (!hasTitle)
            error = stateTarget(view)->setState(CString("error"), true);
    }
    m_objects.setCount(made);
    queuePlacement();
    return error ? CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName()) : nullptr;
}

// Rewrites value, state and title of the objects, whatever changed. Before the array has reached
// kLoaded it does nothing.
CError* CControlArray::updateItemValues()
{
    if (getLifeState() < kLoaded)
        return nullptr;
    if (CError* error = bindValueList())
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    // With this setting the objects keep what they last showed while the values parameter is
    // inactive or absent.
    if (m_isIgnoreInactiveValues && (!m_valuesParam || !m_valuesParam->updateActivity()))
        return nullptr;
    CPtrArray<CString> texts;
    fetchValueTexts(texts);
    for (int32_t i = 0; i < m_objects.count(); ++i) {
        CView* object = m_objects[i];
        const int32_t value = valuePosition(i);
        if (CError* error = object->setAttrInt(CString("object-value"), value, true))
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
        CString title("?");
        if (value >= 0 && value < texts.count()) {
            title = stripNotAvailableMarker(*texts[value], true);
            title = CListText::beforeLast(title, m_valueSeparator);
        }
        CView* target = stateTarget(object);
        // The state is decided by the finished text, not by the position, so an item whose text is
        // itself "?" also counts as an error.
        CError* error =
            title == "?" ? target->setState(CString("error"), false) : target->unsetState(CString("error"), false);
        if (error)
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
        if ((error = object->setAttrValue(CString("object-value-title"), CListText::literalValue(title), true)))
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    }
    return nullptr;
}

// --- handlers -------------------------------------------------------------------

CError* CControlArray::attrElement(CAttrValue& value)
{
    // Selects which set of remembered values onToggleDefaultValue works on, so every element keeps
    // its own.
    m_element = value.toInt();
    return nullptr;
}

CError* CControlArray::attrSelectedObject(CAttrValue&)
{
    // The attribute is accepted but changes nothing, just as onHandleUIParam ignores the parameter
    // for the selected object.
    return nullptr;
}

CError* CControlArray::attrIsDisabled(CAttrValue& value)
{
    // The attribute can disable the array but cannot enable it while one of its parameters is
    // inactive.
    if (CError* error = setDisabled(value.toBool() || isDisabledByControl()))
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    return nullptr;
}

CError* CControlArray::onObjectTitleListUpdate()
{
    CValueList* list = m_objectTitleList.get();
    if (!list)
        return nullptr;
    if (CError* error = changeObjectCount(list->count()))
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    // The titles are written again even when the count stayed the same, because a list may change
    // its texts without changing its length. Titles beyond kMaxObjects have no object to go to.
    for (int32_t i = 0; i < m_objects.count(); ++i) {
        const CString title = i < list->count() ? list->item(i) : CString("?");
        if (CError* error = m_objects[i]->setAttrValue(CString("object-title"), CListText::literalValue(title), true))
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    }
    return nullptr;
}

CError* CControlArray::onObjectValueListUpdate()
{
    CError* error = nullptr;
    // In attribute mode the objects are refreshed directly, otherwise through the handler of the
    // values parameter. With neither there is no value to show again.
    if (m_isAttrMode)
        error = updateItemValues();
    else if (m_valuesParam)
        error = onHandleUIParam(m_valuesParam, 0, 0);
    return error ? CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName()) : nullptr;
}

CError* CControlArray::onSetObjectValueByString(CAttrMap& attrs)
{
    const CString text = attrs.findOrInsertCStr("string")->value.toText();
    if (!m_objectValueList.get()) {
        if (CError* error = bindValueList())
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
        if (!m_objectValueList.get())
            return nullptr;
    }
    CPtrArray<CString> texts;
    fetchValueTexts(texts);
    // The whole text has to match, and of equal texts the first is taken. Without a match
    // "object-value" stays as it is, but the objects are still refreshed.
    for (int32_t j = 0; j < texts.count(); ++j) {
        if (!(*texts[j] == text))
            continue;
        if (CError* error = setAttrInt(CString("object-value"), j, true))
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
        break;
    }
    if (CError* error = updateItemValues())
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    return nullptr;
}

// Switches an element between its default and the last other value. With a default of 0 and a
// current 5, the first call remembers 5 and writes 0, the next finds 0 and writes 5 back.
CError* CControlArray::onToggleDefaultValue(CAttrMap& attrs)
{
    const int32_t k = CIntegerText::readOr(attrs.findOrInsertCStr("object-index")->value, 0);
    // Only an object of the array names an element to toggle.
    if (!m_valuesParam || k < 0 || k >= m_objects.count())
        return nullptr;
    const double current = m_valuesParam->getPlainValue(k).v[0];
    CIntMap<double>& saved = m_savedValues.findOrInsert(m_element)->value;
    // Entries run from 0 without gaps, so the count is the next free index. Each starts as the
    // default, so toggling an untouched element leaves it where it is.
    for (int32_t i = saved.count(); i <= k; ++i)
        saved.findOrInsert(i)->value = m_valuesParam->getDefaultPlain(i, 0);
    double& remembered = saved.findOrInsert(k)->value;
    const double fallback = m_valuesParam->getDefaultPlain(k, 0);
    double next = fallback;
    if (std::fabs(current - fallback) <= kSameValue) {
        next = remembered;
    } else {
        remembered = current;
    }
    m_valuesParam->setPlainValue(k, firstComponent(next));
    return nullptr;
}

CError* CControlArray::onPopupResult(CAttrMap& attrs)
{
    const bool combine = attrs.findOrInsertCStr("combine-changes")->value.toBool();
    // A pick without a source belongs to object 0. The check against the object count below also
    // turns that away when the array is empty.
    int32_t k = 0;
    const CString source = attrs.findOrInsertCStr("source")->value.toText();
    if (!source.isEmpty()) {
        // A source that names no object of this array is no pick of it.
        CObject* sender = findObject(source);
        if (!sender)
            return nullptr;
        k = sender->getAttrInt("object-index");
        if (k < 0)
            return nullptr;
    }
    if (k >= m_objects.count())
        return nullptr;
    int32_t picked = 0;
    CIntegerText::read(attrs.findOrInsertCStr("index")->value, picked);
    if (picked < 0)
        return nullptr;
    CPtrArray<CString> texts;
    fetchValueTexts(texts);
    CDynListObject* list = m_objectValueList.get();
    if (list && picked >= texts.count())
        return nullptr;
    // An item value of -1 is read as no value of its own, and the row number takes its place, as
    // it does without a list.
    int32_t value = list ? list->getItemValue(0, picked) : -1;
    if (value == -1)
        value = picked;

    if (m_isAttrMode) {
        if (CError* error = setAttrInt(CString("object-value"), value, true))
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
        if (CError* error = updateItemValues())
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
        fetchValueTexts(texts);
        attrs.setInt(CString("object-value"), value);
        attrs.findOrInsertCStr("object-value-string")->value =
            CAttrValue::fromVerbatimString(value >= 0 && value < texts.count() ? *texts[value] : CString());
        // Runs before the values parameter is looked at, so in attribute mode the command also
        // runs without such a parameter. The two attributes set above hand it the new value and
        // its text.
        if (CError* error = runCommand(CString("popup-result"), &attrs))
            return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    }

    if (!m_valuesParam || m_isDisableValuesUpdate)
        return nullptr;
    // Reverses the subtraction in valuePosition: value 2 with a minimum of 1 is written as 3.
    const double target = double(value) + CAudioRound::toInt32(m_valuesParam->getMinValue(0));
    // Without an interface client the group has no step to record into: the
    // pick then goes into the parameter's own edit bracket.
    const bool inGroup = combine && m_editGroup.undoId() >= 0;
    if (inGroup) {
        // What the group has gathered so far is committed first, so the pick does not become part
        // of an earlier step.
        m_editGroup.commitUntitled();
        m_editGroup.addParam(m_valuesParam);
    } else {
        m_valuesParam->beginEdit();
    }
    m_valuesParam->setPlainValue(k, firstComponent(target));
    // Another object that holds the picked value loses it to a default-constructed CParamValue.
    // This happens inside the same bracket, so one undo brings both objects back.
    if (m_isUniqueValuesOnly) {
        for (int32_t i = 0; i < m_objects.count(); ++i)
            if (i != k && std::fabs(m_valuesParam->getPlainValue(i).v[0] - target) <= kSameValue)
                m_valuesParam->setPlainValue(i, CParamValue());
    }
    if (inGroup)
        m_editGroup.commit(CString());
    else
        m_valuesParam->endEdit();
    return nullptr;
}

// --- ui-params ------------------------------------------------------------------

void CControlArray::onRegisterUIParam(CUIParam* param)
{
    const CString& name = param->getAttrString("name");
    if (name == "ui-param-count")
        m_countParam = param;
    else if (name == "ui-param-selected-object")
        m_selectedObjectParam = param;
    else if (name == "ui-param-values")
        m_valuesParam = param;
}

void CControlArray::onActivateUIParam(CUIParam*)
{
    // Activation and deactivation both ask again for the activity of the bound parameters, since
    // one becoming active says nothing about the others.
    CError* error = updateDisabledState();
    CError::logAndDelete(error ? CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName()) : nullptr);
}

void CControlArray::onDeactivateUIParam(CUIParam*)
{
    CError* error = updateDisabledState();
    CError::logAndDelete(error ? CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName()) : nullptr);
}

// The changed range is ignored and the objects are refreshed as a whole.
CError* CControlArray::onHandleUIParam(CUIParam* param, int32_t, int32_t)
{
    CError* error = nullptr;
    if (param == m_countParam)
        error = changeObjectCount(clampedObjectCount(CAudioRound::toInt32(param->getPlainValue(0).v[0])));
    else if (param == m_selectedObjectParam)
        return nullptr;
    else if (param == m_valuesParam)
        error = updateItemValues();
    return error ? CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName()) : nullptr;
}

// One inactive parameter is enough to disable the array. Roles with no parameter bound do not
// count.
bool CControlArray::isDisabledByControl() const
{
    for (CUIParam* param : {m_countParam, m_selectedObjectParam, m_valuesParam})
        if (param && !param->updateActivity())
            return true;
    return false;
}

CError* CControlArray::updateDisabledState()
{
    if (CError* error = updateDisabled())
        return CError::add(error, ZYN_CONTROL_ARRAY_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
