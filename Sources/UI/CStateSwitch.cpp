/*
 * Applies templates and attribute values to other objects, depending on the values of watched
 * inputs. registerState turns the state objects below the switch into entries; compiling their
 * conditions calls back into watchInput, which creates a parameter child for an input not yet in
 * m_params. onRegisterUIParam files parameters there and readInput takes values from them. A
 * change then runs through updateStates, applyStates and applyEntry, with two flags turning
 * requests made meanwhile into further rounds.
 */
#include "UI/CStateSwitch.h"

#include "Core/CError.h"
#include "Core/CTrace.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"

namespace zyn {

namespace {

// A state that sets what its own inputs watch asks for an update from
// inside one; each such request runs after it, but one that asks again
// every time must not keep the switch busy for ever.
constexpr int32_t kMaxUpdateRounds = 16;

// These attributes steer the state object itself, so a state may not list them as values to pass
// on to its target.
bool isReservedStateAttr(const CString& name)
{
    return name == "full-name" || name == "if" || name == "state-attrs" || name == "state-tag" ||
           name == "state-target";
}

} // namespace

CError* CStateSwitch::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    CPtrArray<CString> paths;
    getAttrString("target").split(paths, u' ', true);
    // Own copies, since switchTemplate rewrites a path when it replaces the target.
    for (const CString* path : paths)
        m_targets.add(new CString(*path));
    // Must be set before registerState, which hands it to the compiler for conditions that name no
    // input.
    m_defaultInput = getAttrString("bridge");
    if (CError* error = registerState(this))
        return CError::add(error, ZYN_HERE, getFullName());
    // The switch is not loaded yet: only a forced update applies the
    // initial state.
    if (CError* error = updateStates(true))
        return CError::add(error, ZYN_HERE, getFullName());
    m_isReady = true;
    return nullptr;
}

CError* CStateSwitch::registerState(CObject* object)
{
    // The walk starts at the switch itself; objects with another tag contribute nothing but are
    // still searched for states below them.
    if (object->getTag() == "ui:state-data") {
        const CString condition = object->getAttrString("if");
        const CString stateTag = object->getAttrString("state-tag");
        const CString stateTarget = object->getAttrString("state-target");
        CPtrArray<CString> names;
        object->getAttrString("state-attrs").split(names, u' ', false);
        if (names.isEmpty() && stateTag.isEmpty())
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CStateSwitch_registerState_NoStateAttrs Both state-attrs and state-tag are "
                               "empty in %1",
                               object->getFullName());
        CAttrMap attrs;
        for (const CString* name : names) {
            if (isReservedStateAttr(*name))
                return CError::add(nullptr, ZYN_HERE, getFullName(),
                                   "@zynstr_CStateSwitch_registerState_ReservedStateName Reserved attribute name "
                                   "specified in state-attrs in %1",
                                   object->getFullName());
            attrs.findOrInsert(*name)->value.setFromText(object->getAttrString(*name));
        }
        // States without "if" share the default entry. There a later state tag replaces an earlier
        // one, and for the same target text a later value replaces an earlier one of the same
        // attribute.
        CStateSwitchEntry* entry = &m_defaultEntry;
        if (!condition.isEmpty()) {
            entry = m_entries.add(new CStateSwitchEntry());
            if (CError* error = entry->conditions().compile(condition, m_defaultInput, *this, getFullName()))
                return CError::add(error, ZYN_HERE, getFullName());
        }
        if (!stateTag.isEmpty())
            entry->setStateTag(stateTag);
        // A state with only a tag gets no attribute set, so applyEntry has no target to look up
        // for it.
        if (attrs.begin()) {
            CAttrMap& set = entry->attrSets().findOrInsert(stateTarget)->value;
            for (auto* node = attrs.begin(); node; node = attrs.next(node))
                set.findOrInsert(node->key)->value = node->value;
        }
    }
    // By index: watching an input adds children to the switch.
    for (int32_t i = 0; i < object->getChildCount(); ++i)
        if (CError* error = registerState(object->getChild(i)))
            return error;
    return nullptr;
}

CError* CStateSwitch::updateStates(bool force)
{
    // A nested request, forced or not, is only noted and reported as success; the running loop
    // below carries it out.
    if (m_isUpdating) {
        m_isUpdatePending = true;
        return nullptr;
    }
    if (!m_isReady && !force)
        return nullptr;
    for (int32_t round = 0; round < kMaxUpdateRounds; ++round) {
        m_isUpdating = true;
        // Cleared before the work, so that afterwards it shows only requests made during this
        // round.
        m_isUpdatePending = false;
        CError* error = applyStates();
        // Reset before the error is looked at; left set, it would make every later request count
        // as nested and never run.
        m_isUpdating = false;
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
        if (!m_isUpdatePending)
            return nullptr;
    }
    // After 16 rounds that each asked for another, the pending request is given up and the call
    // still succeeds.
    m_isUpdatePending = false;
    CTrace::write(getFullName(), "State updates keep coming; update dropped");
    return nullptr;
}

CError* CStateSwitch::applyStates()
{
    // All conditions are evaluated before any entry is applied, so what one entry changes cannot
    // alter which others hold in this round.
    CArray<const CStateSwitchEntry*> holding;
    for (const CStateSwitchEntry* entry : m_entries)
        if (entry->conditions().holds(*this, getFullName()))
            holding.add(entry);
    // The default entry applies only when no conditional one holds. Several holding entries are
    // all applied in order, so a later one overrides an earlier one on the same attribute.
    if (holding.isEmpty())
        holding.add(&m_defaultEntry);
    for (const CStateSwitchEntry* entry : holding)
        if (CError* error = applyEntry(*entry))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CStateSwitch::applyEntry(const CStateSwitchEntry& entry)
{
    // The template comes first, so that the target paths below are looked up among the newly
    // created objects.
    if (!entry.stateTag().isEmpty())
        if (CError* error = switchTemplate(entry.stateTag()))
            return CError::add(error, ZYN_HERE, getFullName());
    const CStringMap<CAttrMap>& sets = entry.attrSets();
    for (auto* set = sets.begin(); set; set = sets.next(set)) {
        CPtrArray<CString> paths;
        set->key.split(paths, u' ', true);
        for (const CString* path : paths) {
            CObject* object = nullptr;
            // Looked up anew on each update, because an object found earlier may have been
            // destroyed by a template switch.
            if (CError* error = findObjectChecked(object, *path))
                return CError::add(error, ZYN_HERE, getFullName());
            if (CError* error = object->applyAttrMap(set->value, true))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    return nullptr;
}

CError* CStateSwitch::checkTargets(const CString& tag)
{
    // Everything is verified for all targets before switchTemplate destroys the first, so a
    // refused tag leaves the existing objects in place.
    for (int32_t i = 0; i < m_targets.count(); ++i) {
        CObject* target = nullptr;
        if (CError* error = findObjectChecked(target, *m_targets[i]))
            return CError::add(error, ZYN_HERE, getFullName());
        // Destroyed, such a target would take the switch, or its states
        // and inputs, along in the middle of its own update.
        if (target == this || isBelowName(target->getFullName()) || target->isBelowName(getFullName()) ||
            !target->getParent())
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CStateSwitch_switchTemplate_InvalidTarget Target '%1' of a state switch "
                               "cannot be the switch, hold it or lie inside it.",
                               target->getFullName());
        // Each pair is compared once, in both directions. Replacing an outer target would destroy
        // an inner one before its turn; naming the same target twice is refused as well.
        for (int32_t j = 0; j < i; ++j) {
            CObject* other = findObject(*m_targets[j]);
            if (other && target->isSameOrBelowName(other->getFullName()))
                return CError::add(nullptr, ZYN_HERE, getFullName(),
                                   "@zynstr_CStateSwitch_switchTemplate_NestedTarget Target '%1' lies in target "
                                   "'%2'.",
                                   target->getFullName(), other->getFullName());
            if (other && other->isBelowName(target->getFullName()))
                return CError::add(nullptr, ZYN_HERE, getFullName(),
                                   "@zynstr_CStateSwitch_switchTemplate_NestedTarget Target '%1' lies in target "
                                   "'%2'.",
                                   other->getFullName(), target->getFullName());
        }
        // The parent is asked because it is the parent that creates the replacement.
        if (!target->getParent()->hasTemplate(tag))
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CObject_createChild_NoTemplate Run-time template '%1' does not exist.", tag);
    }
    return nullptr;
}

CError* CStateSwitch::switchTemplate(const CString& tag)
{
    // Repeated updates with the same tag keep the existing objects instead of building them again.
    if (tag == m_templateTag)
        return nullptr;
    if (CError* error = checkTargets(tag))
        return CError::add(error, ZYN_HERE, getFullName());
    for (CString* path : m_targets) {
        CObject* target = nullptr;
        if (CError* error = findObjectChecked(target, *path))
            return CError::add(error, ZYN_HERE, getFullName());
        // Parent and name must be fetched before the target is destroyed; the replacement takes
        // the same name under the same parent.
        CObject* parent = target->getParent();
        const CString name = target->getAttrString("name");
        CObject::destroyTree(target);
        CObject* created = nullptr;
        CError* error = parent->createChild(created, tag, name, true, nullptr, nullptr);
        // The path follows the new object, also one whose set-up failed.
        if (created)
            *path = created->getFullName();
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Recorded only after every target was replaced, so after a failure the same tag is tried
    // again.
    m_templateTag = tag;
    return nullptr;
}

CError* CStateSwitch::watchInput(const CString& name, CString& inputName)
{
    CParamBridge* bridge = nullptr;
    if (CError* error = findObjectChecked(bridge, name))
        return CError::add(error, ZYN_HERE, getFullName());
    // The full name is the key, so two spellings of one bridge share a single parameter.
    inputName = bridge->getFullName();
    if (m_params.find(inputName))
        return nullptr;
    CAttrMap attrs;
    attrs.setText("bridge", inputName);
    // Follows the switch's "element".
    attrs.setText("element", "{*/^ element}");
    attrs.setText("group-selector", getAttrString("group-selector"));
    CUIParam* param = nullptr;
    if (CError* error = createChild(param, "ui:ui-param", "ui-param-dynamic", true, &attrs, nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

bool CStateSwitch::readInput(const CString& inputName, int32_t element, double& value)
{
    // A name that is not in m_params gives false, which a condition group traces and passes over.
    auto* node = m_params.find(inputName);
    if (!node)
        return false;
    value = node->value->getPlainValue(element).v[0];
    return true;
}

void CStateSwitch::onRegisterUIParam(CUIParam* param)
{
    // A parameter without a bridge has no key and is left out; a second one for the same bridge
    // takes the place of the first.
    if (CParamBridge* bridge = param->bridge())
        m_params.findOrInsert(bridge->getFullName())->value = param;
}

CError* CStateSwitch::onHandleUIParam(CUIParam*, int32_t, int32_t)
{
    // Not forced, so changes reported before m_isReady is set do nothing; initChilds applies the
    // initial state itself.
    if (CError* error = updateStates(false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CStateSwitch::onChildRemoved(CObject* child)
{
    // m_params holds plain pointers, so entries of a removed child must go or readInput would use
    // a destroyed object. The next node is fetched first because erase ends the current one.
    for (auto* node = m_params.begin(); node;) {
        auto* next = m_params.next(node);
        if (node->value == child)
            m_params.erase(node);
        node = next;
    }
    CObject::onChildRemoved(child);
}

} // namespace zyn
