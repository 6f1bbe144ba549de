/*
 * Binds one audio parameter to the editor and moves its values both ways. attrParam starts
 * listening; paramInfo then fills the description in m_info, and paramValues fills the copy in
 * m_values and raises the change event. Reads are served from that copy, with default elements
 * where nothing is stored, and go through the converters for normalised or text form. Writes leave
 * the copy alone: they go to the client as a change, and the copy follows only when paramValues
 * brings values back. The open undo id is shared by the writers, resetValues and the undo methods.
 */
#include "UI/CParamBridge.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CTrace.h"
#include "Other/CParamInterfaceIds.h"

namespace zyn {

namespace {

const char kParamChangeEvent[] = "param-change";

// The bridge marks "no step" with -1, while the client expects kNone, so any negative id becomes
// kNone and an id such as 7 passes unchanged.
uint32_t wireUndoId(int32_t undoId)
{
    return undoId < 0 ? CParamInterfaceIds::kNone : uint32_t(undoId);
}

} // namespace

CParamBridge::CParamBridge() = default;

CParamBridge::~CParamBridge()
{
    m_values.clear();
}

void CParamBridge::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("param", ZYN_ATTR_THUNK(CParamBridge, attrParam));
    info.setEventHandler("reset", ZYN_EVENT_DATA_THUNK(CParamBridge, onReset));
}

CError* CParamBridge::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_client.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_client.isReportNotFound = true;
    return nullptr;
}

void CParamBridge::deinit()
{
    // Switched off before the lookup below, since the client may already be gone while the editor
    // is being taken down.
    m_client.isReportNotFound = false;
    // The client has to be reached before CObject::deinit runs; without one there is nobody to
    // unlisten from and no step to remove.
    if (CAudioInterfaceClient* target = m_client.get()) {
        if (m_listenerId != -1)
            target->unlistenParam(uint32_t(m_listenerId));
        // An adopted step belongs to the edit group that handed it in.
        if (m_undoId != -1 && m_isOwnUndo)
            target->removeUndoData(uint32_t(m_undoId));
    }
    CObject::deinit();
}

CAudioInterfaceClient* CParamBridge::client()
{
    return m_client.getChecked();
}

CString CParamBridge::groupName(int32_t group)
{
    CString name;
    if (CAudioInterfaceClient* target = m_client.get())
        return target->getGroupName(name, group);
    name = CString::fromInt(group + 1);
    return name;
}

// --- handlers ---------------------------------------------------------------

CError* CParamBridge::attrParam(CAttrValue& value)
{
    const CString name = value.toText();
    // The old parameter is let go before the new one is requested. Marking the description invalid
    // makes hasParamInfo false, so the value writers and conversions stop until a new description
    // arrives. An empty name ends here and leaves the bridge unbound.
    if (m_listenerId != -1) {
        if (CAudioInterfaceClient* target = client())
            target->unlistenParam(uint32_t(m_listenerId));
        m_listenerId = -1;
        m_info.setValid(false);
    }
    if (!name.isEmpty()) {
        if (CAudioInterfaceClient* target = client()) {
            // The description and the values arrive inside this call.
            const uint32_t id = target->listenParam(name, this);
            // The client answers 0 when it has no listener to give, which is kept as -1. While
            // listenParam runs the id is still -1, so canCopyGroup and canResetGroup answer false
            // to handlers of the events raised inside it.
            m_listenerId = id == 0 ? -1 : int32_t(id);
        }
    }
    return nullptr;
}

CError* CParamBridge::onReset(CAttrMap& attrs)
{
    // Attributes that do not read as integers fall back to group 0, element 0 and no undo step.
    // Looking them up inserts the missing ones into the event's map.
    const int32_t group = CIntegerText::readOr(attrs.findOrInsertCStr("group")->value, 0);
    const int32_t element = CIntegerText::readOr(attrs.findOrInsertCStr("element")->value, 0);
    const int32_t undoId = CIntegerText::readOr(attrs.findOrInsertCStr("undo-id")->value, -1);
    const bool doCreateUndo = attrs.findOrInsertCStr("do-create-undo")->value.toBool();
    const bool useFirstElement = attrs.findOrInsertCStr("use-first-element")->value.toBool();
    if (hasParamInfo())
        resetValues(group, element, undoId, doCreateUndo, useFirstElement);
    return nullptr;
}

// --- the client's messages --------------------------------------------------

CError* CParamBridge::paramInfo(CInputStream& in)
{
    if (CError* error = m_info.load(in))
        return CError::add(error, ZYN_HERE, getFullName());
    const int32_t size = m_info.layout().elementSize;
    // A CParamValue holds kMaxComponents numbers, so a larger element could not be carried through
    // the reads and writes. The description is made invalid before the error is returned, which
    // keeps hasParamInfo false from then on.
    if (m_info.isValid() && size > CParamValue::kMaxComponents) {
        m_info.setValid(false);
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CParamBridge_paramInfo_ElementSize Parameter '%1' has %2 components per "
                           "element; the editor takes at most 4.",
                           m_info.paramName(), CString::fromInt(size));
    }
    return nullptr;
}

void CParamBridge::paramValues(const CAudioParamChange& change)
{
    // Values are taken only when they match the description held: a change with another layout
    // would be read with the wrong element size or meaning.
    if (!hasParamInfo() || !(change.layout == m_info.layout()) || !change.isWellFormed())
        return;
    // Applied before the event is raised, so that handlers reading the bridge already get the new
    // values.
    m_values.applyChange(change);
    CAttrMap attrs;
    attrs.setInt("group", change.group);
    attrs.setInt("element-offset", change.firstElement);
    attrs.setInt("element-count", change.elementCount);
    attrs.setInt("is-replacing", change.truncate ? 1 : 0);
    CError::logAndDelete(sendEvent(CString(kParamChangeEvent), attrs));
}

// --- description ------------------------------------------------------------

int32_t CParamBridge::componentCount() const
{
    // Counts from the values, not from the description, so it stays 0 between paramInfo and the
    // first paramValues. The clamp to kMaxComponents keeps every loop over components inside
    // CParamValue::v.
    if (!m_values.isValid())
        return 0;
    const int32_t size = m_values.layout().elementSize;
    return size < 0 ? 0 : (size > CParamValue::kMaxComponents ? CParamValue::kMaxComponents : size);
}

const CAudioParamConverter* CParamBridge::converter(int32_t component) const
{
    return m_info.converter(component);
}

double CParamBridge::maxValue(int32_t component) const
{
    return component >= 0 && component < m_info.maxValues().count() ? m_info.maxValues()[component] : 0.0;
}

double CParamBridge::minValue(int32_t component) const
{
    return component >= 0 && component < m_info.minValues().count() ? m_info.minValues()[component] : 0.0;
}

// --- conversions ------------------------------------------------------------

double CParamBridge::normalizedToPlain(double normalized, int32_t component) const
{
    // Without a description or a converter for the component the result is 0.0, which a caller
    // cannot tell from a converted zero.
    const CAudioParamConverter* c = converter(component);
    return hasParamInfo() && c ? c->normToValue(m_info, component, normalized) : 0.0;
}

double CParamBridge::plainToNormalized(double plain, int32_t component) const
{
    const CAudioParamConverter* c = converter(component);
    return hasParamInfo() && c ? c->valueToNorm(m_info, component, plain) : 0.0;
}

CString& CParamBridge::formatNormalizedValue(CString& out, double normalized, int32_t component, int32_t mode) const
{
    const CAudioParamConverter* c = converter(component);
    if (!hasParamInfo() || !c) {
        out = CString();
        return out;
    }
    // The converter writes text from plain values only, so the normalised value is converted
    // first. Modes below 1 count as 0.
    const double plain = c->normToValue(m_info, component, normalized);
    return c->valueToText(out, m_info, component, plain, m_values.data(), mode < 1 ? 0 : mode);
}

CString& CParamBridge::formatPlainValue(CString& out, double plain, int32_t component, int32_t mode) const
{
    const CAudioParamConverter* c = converter(component);
    if (!hasParamInfo() || !c) {
        out = CString();
        return out;
    }
    return c->valueToText(out, m_info, component, plain, m_values.data(), mode < 1 ? 0 : mode);
}

double CParamBridge::parsePlainValue(const CString& text, int32_t component) const
{
    const CAudioParamConverter* c = converter(component);
    // No success flag is passed on, so callers get only the converter's number for unreadable
    // text. setValueText asks for the flag itself because it must not write in that case.
    return hasParamInfo() && c ? c->textToValue(m_info, component, text, nullptr) : 0.0;
}

// --- reads --------------------------------------------------------------------

const double* CParamBridge::defaultElement(int32_t element) const
{
    // The template is used only once values have arrived; before that there is no element size to
    // read it with, and callers get null.
    return componentCount() == 0 ? nullptr : m_values.templateElement(element);
}

// The audio side reads its copies of the parameter through the same
// storage rule, so a control shows the value the audio works with.
const double* CParamBridge::lookupElement(int32_t group, int32_t element) const
{
    if (componentCount() == 0)
        return nullptr;
    // A single-group parameter stores its values in group 0, whichever group the caller asks for.
    return m_values.readElement(isSingleGroup() ? 0 : group, element);
}

void CParamBridge::getPlainValues(int32_t group, int32_t element, CParamValue& out) const
{
    // Cleared first, so components the parameter does not have, or an element that is not found,
    // leave the CParamValue defaults and nothing from the caller's earlier use.
    out = CParamValue();
    if (const double* stored = lookupElement(group, element))
        for (int32_t c = 0; c < componentCount(); ++c)
            out.v[c] = stored[c];
}

void CParamBridge::getNormalizedValues(int32_t group, int32_t element, CParamValue& out) const
{
    out = CParamValue();
    const double* stored = lookupElement(group, element);
    for (int32_t c = 0; stored && c < componentCount(); ++c)
        if (const CAudioParamConverter* conv = converter(c))
            out.v[c] = conv->valueToNorm(m_info, c, stored[c]);
}

CString& CParamBridge::getValueText(int32_t group, int32_t element, int32_t component, CString& out, int32_t mode) const
{
    // The component is checked before the lookup because it indexes the stored element directly.
    const double* stored = isComponent(component) ? lookupElement(group, element) : nullptr;
    const CAudioParamConverter* c = converter(component);
    if (!stored || !c) {
        out = CString();
        return out;
    }
    return c->valueToText(out, m_info, component, stored[component], m_values.data(), mode);
}

double CParamBridge::getDefaultPlain(int32_t element, int32_t component) const
{
    const double* defaults = hasParamInfo() && isComponent(component) ? defaultElement(element) : nullptr;
    return defaults ? defaults[component] : 0.0;
}

double CParamBridge::getDefaultNormalized(int32_t element, int32_t component) const
{
    // With no description yet the answer is the middle of the range, 0.5. Once there is one, an
    // unknown component or a missing default gives 0.0.
    if (!hasParamInfo())
        return 0.5;
    const double* defaults = isComponent(component) ? defaultElement(element) : nullptr;
    const CAudioParamConverter* c = converter(component);
    return defaults && c ? c->valueToNorm(m_info, component, defaults[component]) : 0.0;
}

int32_t CParamBridge::getElementCount(int32_t group) const
{
    // Counts stored elements only: a group beyond those held gives 0, although reading an element
    // there may still give a default.
    if (isSingleGroup())
        group = 0;
    return group >= 0 && group < m_values.groupCount() ? m_values.elementCount(group) : 0;
}

// --- writes -------------------------------------------------------------------

bool CParamBridge::isWritableGroup(int32_t group) const
{
    const CAudioInterfaceClient* target = m_client.get();
    // With 8 groups at the client, 0 to 7 pass. The marker is tested on its own, so it is refused
    // even if the client should have that many groups. Without a client nothing is writable.
    return target && group >= 0 && group != kWholeParam && group < target->groupCount();
}

void CParamBridge::sendRun(int32_t group, int32_t first, int32_t count, const double* values, bool isReplacing,
                           const CAudioParamData& items)
{
    const int32_t size = componentCount();
    // Refused before anything is built. A component count of 0 means that no values have arrived,
    // so there is no layout to describe the run with.
    if (!isWritableGroup(group) || first < 0 || count < 0 || size == 0) {
        CTrace::write(getFullName(), "Write of %i elements from %i to group %i refused.", int(count), int(first),
                      int(group));
        return;
    }
    CAudioParamChange change;
    change.group = group;
    change.truncate = isReplacing;
    change.source = this;
    change.layout = m_values.layout();
    change.items = &items;
    // A run that starts beyond the group's end is widened down to it with
    // default elements: the group gets no gap of undefined elements. The
    // run is checked against what a storage takes before anything is
    // allocated.
    const int32_t held = group < m_values.groupCount() ? m_values.elementCount(group) : 0;
    // Added in 64 bits, because first and count are both int32 and their sum may not fit one.
    const int64_t end = int64_t(first) + count;
    if (end * size > CAudioParamChange::kMaxGroupValues) {
        CTrace::write(getFullName(), "Write of %i elements from %i refused.", int(count), int(first));
        return;
    }
    // Example: the group holds 2 elements and one element is written at 5. end is 6, the run
    // starts at 2 and has 4 elements: the defaults for 2, 3 and 4, then the caller's value. A
    // write at 1 keeps its start and its count.
    change.firstElement = first > held ? held : first;
    change.elementCount = int32_t(end - change.firstElement);
    CArray<double> widened;
    if (first > held) {
        widened.reserve(change.elementCount * size);
        for (int32_t e = held; e < first; ++e) {
            const double* defaults = defaultElement(e);
            for (int32_t c = 0; c < size; ++c)
                widened.add(defaults ? defaults[c] : 0.0);
        }
        for (int64_t i = 0; i < int64_t(count) * size; ++i)
            widened.add(values[i]);
        // Points into the local array, which therefore has to live until changeParam below has
        // returned. The other branch hands on the caller's buffer without a copy.
        change.values = widened.data();
    } else {
        change.values = values;
    }
    CAudioInterfaceClient* target = client();
    if (!target)
        return;
    // Set only when a client is there to take the change, so a refused write does not mark the
    // open step as changed.
    m_isChangedInUndo = true;
    target->changeParam(uint32_t(m_listenerId), change, wireUndoId(m_undoId));
}

void CParamBridge::setPlainValues(int32_t group, int32_t first, int32_t count, const double* values, bool isReplacing)
{
    if (!hasParamInfo())
        return;
    // For a single-group parameter any group index is mapped to 0 before sendRun checks it, so
    // indexes that would otherwise be refused are accepted here.
    sendRun(isSingleGroup() ? 0 : group, first, count, values, isReplacing, m_values.data());
}

void CParamBridge::setNormalizedValues(int32_t group, int32_t first, int32_t count, const CParamValue* values,
                                       bool isReplacing)
{
    const int32_t size = componentCount();
    // The product is checked in 64 bits before the array is reserved; sendRun repeats the check
    // with the start of the run included.
    if (!hasParamInfo() || count < 0 || size == 0 || int64_t(count) * size > CAudioParamChange::kMaxGroupValues)
        return;
    CArray<double> plain;
    plain.reserve(count * size);
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t c = 0; c < size; ++c) {
            const CAudioParamConverter* conv = converter(c);
            plain.add(conv ? conv->normToValue(m_info, c, values[k].v[c]) : 0.0);
        }
    }
    setPlainValues(group, first, count, plain.data(), isReplacing);
}

void CParamBridge::setPlainValue(int32_t group, int32_t element, const CParamValue& value)
{
    // value.v has room for kMaxComponents numbers, of which sendRun reads the first
    // componentCount().
    setPlainValues(group, element, 1, value.v, false);
}

void CParamBridge::setNormalizedValue(int32_t group, int32_t element, const CParamValue& value)
{
    setNormalizedValues(group, element, 1, &value, false);
}

void CParamBridge::setValueText(int32_t group, int32_t element, int32_t component, const CString& text)
{
    if (!hasParamInfo() || !isComponent(component))
        return;
    if (isSingleGroup())
        group = 0;
    CParamValue value;
    // A change carries whole elements, so the other components are read first and sent back as
    // they were: setting component 1 of (0.2, 0.5, 0.9) to 0.7 sends (0.2, 0.7, 0.9).
    getPlainValues(group, element, value);
    if (!m_info.layout().isTyped()) {
        const CAudioParamConverter* conv = converter(component);
        bool ok = false;
        const double parsed = conv ? conv->textToValue(m_info, component, text, &ok) : 0.0;
        // Text the converter cannot read leaves the parameter untouched.
        if (!ok)
            return;
        value.v[component] = parsed;
        setPlainValues(group, element, 1, value.v, false);
        return;
    }
    // The text goes as a new item of this change alone: the bridge's own
    // items change only with what comes back from the audio side.
    CAudioParamData items(m_values.data());
    // In a typed layout the component holds the number of an item, not the value itself, so the
    // number of the new string is stored as a double. The number is valid only together with this
    // items copy, which is sent in the same change.
    value.v[component] = double(items.addString(text));
    sendRun(group, element, 1, value.v, false, items);
}

bool CParamBridge::canCopyGroup(int32_t source, int32_t target) const
{
    return hasParamInfo() && !isSingleGroup() && componentCount() > 0 && m_listenerId != -1 && source >= 0 &&
           source != kWholeParam && source != target && isWritableGroup(target);
}

bool CParamBridge::copyGroup(int32_t source, int32_t target, int32_t undoId)
{
    CAudioInterfaceClient* c = canCopyGroup(source, target) ? client() : nullptr;
    if (!c)
        return false;
    CAudioParamChange change;
    change.group = target;
    change.firstElement = 0;
    // A source group without stored values gives a run of 0 elements. With truncate set the change
    // still goes out, so the target does not simply keep its old run.
    change.elementCount = source < m_values.groupCount() ? m_values.elementCount(source) : 0;
    change.truncate = true;
    change.source = this;
    change.layout = m_values.layout();
    change.values = change.elementCount > 0 ? m_values.values(source) : nullptr;
    change.items = &m_values.data();
    c->changeParam(uint32_t(m_listenerId), change, wireUndoId(undoId));
    return true;
}

bool CParamBridge::canResetGroup(int32_t group) const
{
    if (m_listenerId == -1)
        return false;
    return group == -1 || isWritableGroup(isSingleGroup() ? 0 : group);
}

bool CParamBridge::resetValues(int32_t group, int32_t element, int32_t undoId, bool doCreateUndo, bool useFirstElement)
{
    if (group >= 0 && isSingleGroup())
        group = 0;
    CAudioInterfaceClient* c = canResetGroup(group) && element >= -1 ? client() : nullptr;
    if (!c) {
        CTrace::write(getFullName(), "Reset of element %i of group %i refused.", int(element), int(group));
        return false;
    }
    const uint32_t id = uint32_t(m_listenerId);
    // A step named by the caller wins, even over an open one. With no step named, none open and
    // none wanted, the reset goes out under kNone and is not recorded.
    if (undoId != -1 || (!doCreateUndo && m_undoId == -1)) {
        c->resetParam(id, group, element, wireUndoId(undoId), useFirstElement);
        return true;
    }
    if (m_undoId != -1) {
        // Inside an open step the reset is recorded there; whoever holds
        // the step submits it.
        m_isChangedInUndo = true;
        c->resetParam(id, group, element, uint32_t(m_undoId), useFirstElement);
        return true;
    }
    CString title = visualName();
    if (group == -1 || isSingleGroup()) {
        title.append(CString(" reset"));
    } else {
        title.append(CString(" reset ("));
        title.append(groupName(group));
        title.append(CString(")"));
    }
    // No step is open, so one is made for this reset alone and submitted right after it. If the
    // client gives none, the reset is still sent and there is nothing to submit.
    const uint32_t step = c->createUndoData(title, false, -1);
    c->resetParam(id, group, element, step, useFirstElement);
    if (step != CParamInterfaceIds::kNone)
        c->submitUndoData(step, CString());
    return true;
}

// --- undo -------------------------------------------------------------------------

bool CParamBridge::beginUndo(int32_t group, bool mergeable, int32_t mergeKey, const CArray<int32_t>* groups)
{
    if (!hasParamInfo())
        return false;
    // Joining adds a holder and keeps the title and changed flag of the open step. Every true
    // result needs its own submitUndo.
    if (m_undoId != -1) {
        ++m_undoHolders;
        return true;
    }
    CString title = visualName();
    if (isSingleGroup()) {
        title.append(CString(" change"));
    } else {
        title.append(CString(" change ("));
        // A list of groups takes the place of the single group in the title. Where names fall back
        // to numbers, groups 0 and 2 of "Gain" give "Gain change (1, 3)".
        if (groups && !groups->isEmpty()) {
            for (int32_t i = 0; i < groups->count(); ++i) {
                if (i > 0)
                    title.append(CString(", "));
                title.append(groupName((*groups)[i]));
            }
        } else {
            title.append(groupName(group));
        }
        title.append(CString(")"));
    }
    CAudioInterfaceClient* c = client();
    const uint32_t step = c ? c->createUndoData(title, mergeable, mergeKey) : CParamInterfaceIds::kNone;
    // No state has changed yet, so after false the caller holds nothing and must not call
    // submitUndo.
    if (step == CParamInterfaceIds::kNone)
        return false;
    m_undoId = int32_t(step);
    m_isOwnUndo = true;
    m_undoHolders = 1;
    m_isChangedInUndo = false;
    return true;
}

void CParamBridge::submitUndo()
{
    if (m_undoId == -1)
        return;
    if (m_undoHolders > 0)
        --m_undoHolders;
    // With two brackets the first call brings the holders from 2 to 1 and stops here; the second
    // reaches 0 and submits. An adopted step gets this far at most: its holders are counted, but
    // the id stays until setUndoId replaces or clears it.
    if (!m_isOwnUndo || m_undoHolders > 0)
        return;
    if (CAudioInterfaceClient* c = client())
        c->submitUndoData(uint32_t(m_undoId), CString());
    m_undoId = -1;
    m_isOwnUndo = false;
}

void CParamBridge::setUndoId(int32_t undoId)
{
    // Ends an adoption: the bridge forgets the id and its holders, and sends nothing to the
    // client.
    if (undoId == -1) {
        m_undoId = -1;
        m_isOwnUndo = false;
        m_undoHolders = 0;
        return;
    }
    // The same step handed in again (two ui-params of one bridge in one
    // edit group) stays as it is, with what it recorded.
    if (!hasParamInfo() || undoId == m_undoId)
        return;
    // The bridge holds one step at a time, so its own open step is removed, not submitted, before
    // the adopted one takes its place.
    if (m_undoId != -1 && m_isOwnUndo)
        if (CAudioInterfaceClient* c = client())
            c->removeUndoData(uint32_t(m_undoId));
    m_undoId = undoId;
    // Marks the step as adopted, so that submitUndo and deinit leave closing or removing it to the
    // edit group.
    m_isOwnUndo = false;
    m_undoHolders = 0;
    m_isChangedInUndo = false;
}

} // namespace zyn
