/*
 * Keeps a view's set of active states, turns that set into attribute values and a look, moves the
 * view there over time, and runs the commands bound to its events. A change of states rebuilds the
 * values from m_baseValues plus the registered states: opacity, width and height go through
 * m_transitions, color-state and image-set-range through a cross-fade, and the rest is stored at
 * once. While something moves, the window's "render" event drives onTimer(); without a window the
 * motion ends at once. At rest the "state-ready" commands run, and these may change states again.
 * Stores and commands can destroy the view, so the code around them asks a CViewRunGuard before
 * touching members.
 */
#include "UI/CViewBaseState.h"

#include "Core/CClassInfo.h"
#include "Core/CPtrArray.h"
#include "Core/CTrace.h"
#include "Core/CSharedAttribute.h"
#include "UI/CUIClock.h"
#include "UI/CViewCommand.h"
#include "UI/CViewRunGuard.h"
#include "UI/CViewState.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

constexpr double kStatePi = 3.141592653589793;
constexpr double kStateHalfPi = 1.5707963267948966;
// Above this position a cross-fade snaps to its target.
constexpr double kMorphSnap = 0.95;
// "state-ready" commands that change states again may come to rest at once
// (a view without a window, a negative duration) and so run "state-ready"
// from within "state-ready"; this bounds that chain.
constexpr int32_t kMaxStateReadyDepth = 8;

bool isStateNamed(const CString& name, const char* text)
{
    return name.equals(text);
}

// The text without its trailing '%', and whether it had one.
bool stripPercent(CString& text)
{
    if (text.isEmpty() || text.at(text.length() - 1) != '%')
        return false;
    text = text.mid(0, text.length() - 1);
    return true;
}

bool isDigitUnit(uint16_t unit)
{
    return unit >= '0' && unit <= '9';
}

} // namespace

CViewBaseState::~CViewBaseState()
{
    // Guards sit in stack frames that may still be running this view's code. Clearing m_view along
    // the whole chain is how those frames learn, once control returns to them, that the members
    // are gone.
    for (CViewRunGuard* guard = m_guards; guard; guard = guard->m_outer)
        guard->m_view = nullptr;
    m_guards = nullptr;
}

CError* CViewBaseState::init()
{
    if (CError* error = CViewBasePlacement::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_baseColorState = getAttrString("color-state");
    m_baseImageRange = getAttrString("image-set-range");
    // The three looks start out equal, with an empty state text. stepMorph() takes equal state
    // texts as nothing to fade, so the first applied state is what can start a fade.
    for (CStateAppearance* look : {&m_shown, &m_morphTarget, &m_pending})
        *look = CStateAppearance{CString(), m_baseColorState, m_baseImageRange};
    return nullptr;
}

CError* CViewBaseState::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // This has to come after CObject::initChilds(), because applyStateAttrs() returns without
    // effect below kChildsInitialized. States set earlier wait in m_activeStates and take part in
    // the first call that gets past that test.
    CViewRunGuard guard(*this);
    if (CError* error = applyStateAttrs(false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// --- active states ---

CError* CViewBaseState::onSetState(CAttrMap& attrs)
{
    // The lookup inserts the key when the event carries none, so there is an entry to read either
    // way. An empty text makes setState() return without reapplying anything.
    const CString names = attrs.findOrInsertCStr("state")->value.toText();
    CViewRunGuard guard(*this);
    // getFullName() reads the view, so the guard is asked first. An error that comes back after
    // the view is gone is still passed on, with an empty name as its context.
    if (CError* error = setState(names, false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CViewBaseState::onUnsetState(CAttrMap& attrs)
{
    const CString names = attrs.findOrInsertCStr("state")->value.toText();
    CViewRunGuard guard(*this);
    if (CError* error = unsetState(names, false))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// Adds the blank-separated names to m_activeStates and then rebuilds the attributes from the whole
// set, not just from the new names. A name without a registered CViewState is accepted too; it
// contributes its name to the state text and no values.
CError* CViewBaseState::setState(const CString& names, bool immediate)
{
    if (names.isEmpty())
        return nullptr;
    CPtrArray<CString> parts;
    names.split(parts, u' ', true);
    for (const CString* name : parts)
        m_activeStates.findOrInsert(*name)->value = 1;
    CViewRunGuard guard(*this);
    if (CError* error = applyStateAttrs(immediate))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// Nothing records what a state had replaced. Erasing the names and rebuilding from m_baseValues is
// what brings an attribute back, or hands it to another active state that also sets it.
CError* CViewBaseState::unsetState(const CString& names, bool immediate)
{
    if (names.isEmpty())
        return nullptr;
    CPtrArray<CString> parts;
    names.split(parts, u' ', true);
    for (const CString* name : parts)
        m_activeStates.erase(*name);
    CViewRunGuard guard(*this);
    if (CError* error = applyStateAttrs(immediate))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CViewBaseState::toggleState(const CString& names, bool immediate)
{
    if (names.isEmpty())
        return nullptr;
    // The test is made once for the whole text and before any change, so the names are set or
    // unset together and not flipped one by one.
    const bool isSet = isStateSet(names);
    CViewRunGuard guard(*this);
    if (CError* error = isSet ? unsetState(names, immediate) : setState(names, immediate))
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// --- declared states ---

CError* CViewBaseState::registerViewState(const CString& name, CViewState* state)
{
    // The map holds a bare pointer that applyStateAttrs() follows later, so a state has to be
    // removed before it is destroyed.
    m_registeredStates.findOrInsert(name)->value = state;
    CAttrMap attrs;
    if (CError* error = addViewState(state, attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // For the attributes the state lists, the view's own values at this moment become the base to
    // return to. With opacity "1" on the view and "0.5" on the state, the base is 1, setting the
    // state leads to 0.5 and unsetting it leads back to 1. The two durations get a base in the
    // same way.
    for (auto* entry = attrs.begin(); entry; entry = attrs.next(entry))
        m_baseValues.findOrInsert(entry->key)->value.setFromText(getAttrString(entry->key));
    return nullptr;
}

// Forgets the declaration and nothing more: the name stays active if it was, the base values
// remain, and the attributes keep their present values until the states are next applied.
void CViewBaseState::removeViewState(const CString& name)
{
    m_registeredStates.erase(name);
}

CError* CViewBaseState::addViewState(CViewState* state, CAttrMap& attrs)
{
    // Callers may pass the same map for several states in a row, so it is emptied here to keep one
    // state's values out of the next.
    attrs.clear();
    CPtrArray<CString> pieces;
    state->getAttrString("state-attrs").split(pieces, u' ', false);
    if (pieces.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewBaseState_addViewState_NoStateAttrs The state-attrs attribute is empty in %1",
                           state->getFullName());
    attrs.findOrInsertCStr("duration")->value.setDouble(state->getAttrDouble("duration"));
    attrs.findOrInsertCStr("morph-duration")->value.setDouble(state->getAttrDouble("morph-duration"));
    for (const CString* piece : pieces) {
        // The durations are already filled in above and the other names describe the state element
        // itself, so listing one of them is an error and not an attribute to copy.
        if (piece->equals("full-name") || piece->equals("state-attrs") || piece->equals("state-name")
            || piece->equals("duration") || piece->equals("morph-duration"))
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CViewBaseState_addViewState_ReservedStateName Reserved attribute name "
                               "specified in state-attrs in %1",
                               state->getFullName());
        // An empty piece (two blanks in a row) names no attribute.
        if (!piece->isEmpty())
            attrs.findOrInsert(*piece)->value.setFromText(state->getAttrString(*piece));
    }
    return nullptr;
}

// --- applying the states ---

CError* CViewBaseState::applyStateAttrs(bool immediate)
{
    // Before the children exist the call succeeds without doing anything. The caller's change to
    // m_activeStates is kept and counts in a later call.
    if (getLifeState() < kChildsInitialized)
        return nullptr;
    // A copy, so that the states can be laid over the base values without changing them. An
    // attribute that no active state lists keeps its base value here and is written back as such.
    CAttrMap working(m_baseValues);
    double duration = 0.0, morphDuration = 0.0;
    if (auto* base = m_baseValues.find(CString("duration")))
        duration = base->value.toDouble();
    if (auto* base = m_baseValues.find(CString("morph-duration")))
        morphDuration = base->value.toDouble();

    // The active names joined by blanks identify a look. startMorph() and stepMorph() compare this
    // text to tell a fade between states from a new look for the same state.
    CString stateText;
    CAttrMap attrs;
    for (auto* active = m_activeStates.begin(); active; active = m_activeStates.next(active)) {
        if (!stateText.isEmpty())
            stateText.append(" ");
        stateText.append(active->key);
        auto* registered = m_registeredStates.find(active->key);
        if (!registered)
            continue;
        CViewState* state = registered->value;
        if (CError* error = addViewState(state, attrs))
            return CError::add(error, ZYN_HERE, getFullName());
        // The last registered state in the map's order decides both durations for the whole
        // change; they are neither added up nor kept per attribute.
        duration = state->getAttrDouble("duration");
        morphDuration = state->getAttrDouble("morph-duration");
        for (auto* entry = attrs.begin(); entry; entry = attrs.next(entry)) {
            if (isStateNamed(entry->key, "duration") || isStateNamed(entry->key, "morph-duration"))
                continue;
            // Unlike other attributes, where a later state replaces an earlier one, color states
            // build up. With base "a", a state value "b" gives "ab", while "/b" drops what was
            // gathered and gives "b"; a following state with "c" then gives "bc".
            if (isStateNamed(entry->key, "color-state")) {
                const CString value = entry->value.toText();
                auto* colorState = working.findOrInsertCStr("color-state");
                CString joined;
                if (!value.isEmpty() && value.at(0) == '/') {
                    joined = value.mid(1);
                } else {
                    joined = colorState->value.toText();
                    joined.append(value);
                }
                colorState->value = CAttrValue::fromString(joined);
                continue;
            }
            working.findOrInsert(entry->key)->value.assignValue(entry->value);
        }
    }

    // Starting from the shown look keeps the part that no entry below sets: if just color-state is
    // listed, the image range stays as it is.
    CStateAppearance target = m_shown;
    target.stateText = stateText;
    const double transitionDuration = immediate ? 0.0 : duration;
    const double fadeDuration = immediate ? 0.0 : morphDuration;
    bool isLookTouched = false;
    CViewRunGuard guard(*this);
    for (auto* entry = working.begin(); entry; entry = working.next(entry)) {
        const CString& name = entry->key;
        if (isStateNamed(name, "color-state")) {
            target.colorState = entry->value.toText();
            isLookTouched = true;
        } else if (isStateNamed(name, "image-set-range")) {
            target.imageRange = entry->value.toText();
            isLookTouched = true;
        } else if (isStateNamed(name, "opacity") || isStateNamed(name, "width") || isStateNamed(name, "height")) {
            const int32_t index = isStateNamed(name, "opacity") ? kOpacity : (isStateNamed(name, "width") ? kWidth : kHeight);
            if (CError* error = startTransition(m_transitions[index], name, entry->value.toText(), transitionDuration))
                return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        } else {
            if (CError* error = storeAttr(name, entry->value.toText(), true))
                return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        }
        // The step before may have run commands that destroyed the view. The working map is local
        // and still valid, but the transitions and the look are not, so the rest is dropped
        // without an error.
        if (guard.isViewGone())
            return nullptr;
    }
    // Both parts of the look are gathered first, so that they enter one fade together and not two
    // fades in a row.
    if (isLookTouched)
        if (CError* error = startMorph(target, fadeDuration))
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

// Maps linear progress to a half sine wave that starts and ends slowly: 0 gives 0, 0.25 gives
// about 0.15, 0.5 gives 0.5 and 1 gives 1. Progress outside 0 to 1 is clamped, and the negated
// comparison also turns a NaN into 0.
double CViewBaseState::ease(double p)
{
    if (!(p > 0.0))
        p = 0.0;
    else if (p > 1.0)
        p = 1.0;
    return (std::sin(p * kStatePi - kStateHalfPi) + 1.0) / 2.0;
}

// Accepts an optional minus, digits, and a point or comma with more digits: "-1,25" reads whole 1,
// fraction 25 and scale 100, giving -1.25. An empty text counts as 0 and succeeds. On failure the
// value is left at 0.
bool CViewBaseState::parseTransitionNumber(const CString& text, double& value)
{
    value = 0.0;
    const int32_t length = text.length();
    int32_t i = 0;
    const bool negative = length > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    double whole = 0.0;
    for (; i < length && isDigitUnit(text.at(i)); ++i)
        whole = whole * 10.0 + (text.at(i) - '0');
    double fraction = 0.0, scale = 1.0;
    if (i < length && (text.at(i) == '.' || text.at(i) == ',')) {
        // Digits beyond the eighteenth change nothing a double can hold.
        for (++i; i < length && isDigitUnit(text.at(i)); ++i) {
            if (scale < 1e18) {
                fraction = fraction * 10.0 + (text.at(i) - '0');
                scale *= 10.0;
            }
        }
    }
    const double result = whole + fraction / scale;
    // Stopping before the end means a foreign character, as in "12px", and an extremely long row
    // of digits overflows to infinity. Both are refused.
    if (i != length || !std::isfinite(result))
        return false;
    value = negative ? -result : result;
    return true;
}

// Aims one record at a new target, starting from the attribute's present value. A motion already
// under way in that record is therefore replaced and goes on from where it stands. The first step
// is taken here and not on the next frame.
CError* CViewBaseState::startTransition(CStateTransition& record, const CString& name, const CString& target,
                                        double duration)
{
    const double now = CUIClock::now();
    record.attrName = name;
    record.isFinished = false;
    record.startTime = now;
    record.endTime = now + duration;
    CString fromText = getAttrString(name);
    CString toText = target;
    const bool fromPercent = stripPercent(fromText);
    const bool toPercent = stripPercent(toText);
    record.isPercent = fromPercent;
    // The result is ignored on purpose of the zero it leaves: a present value that is not a number
    // eases from 0.
    parseTransitionNumber(fromText, record.fromValue);
    record.isTextTarget = !parseTransitionNumber(toText, record.toValue);
    // A target that is not a number cannot be eased, so its full text, with any percent sign, is
    // kept for stepTransition() to store in one go.
    record.targetText = record.isTextTarget ? target : CString();
    // A percentage cannot ease into a pixel size or back: every step applies
    // the target.
    if (fromPercent != toPercent) {
        record.fromValue = record.toValue;
        record.isPercent = toPercent;
    }
    m_isTransitioning = true;
    CViewRunGuard guard(*this);
    if (CError* error = stepTransitions())
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    if (guard.isViewGone())
        return nullptr;
    CError* error = nullptr;
    // Nothing is left running, for instance after a text target, so no frame is needed to report
    // rest. Otherwise the next steps come from the window, or are made up for at once if there is
    // none.
    if (!m_isTransitioning)
        error = runStateReady();
    else if (!listenForRender())
        error = settleAtOnce();
    return error ? CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName()) : nullptr;
}

CError* CViewBaseState::stepTransitions()
{
    m_isTransitioning = false;
    CViewRunGuard guard(*this);
    for (CStateTransition& record : m_transitions) {
        // The flag was cleared above and is passed by reference, so it ends up true if at least
        // one record still has a way to go.
        if (CError* error = stepTransition(record, m_isTransitioning))
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        if (guard.isViewGone())
            return nullptr;
    }
    return nullptr;
}

CError* CViewBaseState::stepTransition(CStateTransition& record, bool& running)
{
    if (record.isFinished)
        return nullptr;
    CViewRunGuard guard(*this);
    if (record.isTextTarget) {
        // Marked before the store, because storing can destroy the view and the record with it;
        // nothing touches the record afterwards.
        record.isFinished = true;
        if (CError* error = storeAttr(record.attrName, record.targetText, true))
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        return nullptr;
    }
    const double now = CUIClock::now();
    const double span = record.endTime - record.startTime;
    // Half way from 0.2 to 1.0 the eased value is 0.2 + 0.8 * 0.5 = 0.6. With a span of zero the
    // division is skipped and the target is used directly.
    double value = record.toValue;
    if (span > 0.0)
        value = record.fromValue + (record.toValue - record.fromValue) * ease((now - record.startTime) / span);
    // The comparison is strict: a record of zero duration applies its target now but counts as
    // running until the clock has moved past its end time.
    if (now > record.endTime) {
        record.currentValue = record.toValue;
        record.isFinished = true;
    } else {
        // Only a rise eases: on the way down the eased value lies above the
        // target, so the target applies from the first step.
        record.currentValue = std::min(record.toValue, value);
        // Set before the store below, since the flag may be a member of the view that the store
        // destroys.
        running = true;
    }
    CError* error = nullptr;
    if (record.isPercent) {
        CString text = CString::fromDouble(record.currentValue, 4);
        text.append("%");
        error = storeAttr(record.attrName, text, true);
    } else if (!record.attrName.isEmpty()) {
        error = setAttrReal(record.attrName, record.currentValue, true);
    }
    return error ? CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName()) : nullptr;
}

CError* CViewBaseState::startMorph(const CStateAppearance& target, double duration)
{
    const double now = CUIClock::now();
    // Equal texts mean that no fade is under way, so the new look becomes the target at once.
    // During a fade from A to B, a change to C leaves B as the target and waits in m_pending;
    // stepMorph() starts the fade to C once B is reached. A still newer look replaces C.
    if (m_shown.stateText == m_morphTarget.stateText) {
        m_morphTarget = target;
        m_morphStart = now;
        m_morphEnd = now + duration;
    }
    m_pending = target;
    m_morphDuration = duration;
    m_isMorphing = true;
    stepMorph();
    invalidate();
    CViewRunGuard guard(*this);
    CError* error = nullptr;
    if (!m_isMorphing)
        error = runStateReady();
    else if (!listenForRender())
        error = settleAtOnce();
    return error ? CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName()) : nullptr;
}

void CViewBaseState::stepMorph()
{
    const double now = CUIClock::now();
    if (!(m_shown.stateText == m_morphTarget.stateText)) {
        // A zero or negative duration counts as complete, which also avoids dividing by zero.
        m_morphPosition = m_morphEnd <= m_morphStart ? 1.0 : ease((now - m_morphStart) / (m_morphEnd - m_morphStart));
        // Because of the easing, 0.95 is passed after about 86 percent of the duration. The
        // waiting look then becomes the next target; if it has the same state text, the following
        // step takes the other branch and ends the morph.
        if (m_morphPosition > kMorphSnap) {
            m_shown = m_morphTarget;
            m_morphTarget = m_pending;
            m_morphStart = now;
            m_morphPosition = 0.0;
            m_morphEnd = now + m_morphDuration;
        }
    } else {
        // The same state text with another look (a state element changed,
        // or a newer look arrived for the state being entered): nothing to
        // fade, but the new look is what must be drawn.
        m_shown = m_morphTarget;
        m_isMorphing = false;
    }
}

CString CViewBaseState::windowName() const
{
    return rootView() ? rootView()->getAttrString("window") : CString();
}

// Asks for the window's "render" event to arrive here as "timer", which registerStateHandlers()
// ties to onTimer(). False means that no frames will come, and the callers then settle at once.
bool CViewBaseState::listenForRender()
{
    const CString name = windowName();
    if (name.isEmpty() || !findObject(name))
        return false;
    listenObject(name, "render", "timer");
    return true;
}

CError* CViewBaseState::settleAtOnce()
{
    CViewRunGuard guard(*this);
    for (CStateTransition& record : m_transitions) {
        if (record.isFinished)
            continue;
        // Start and end in the same past moment make the span zero and the end already over, so
        // one step applies the target and finishes the record.
        record.endTime = record.startTime = CUIClock::now() - 1.0;
        bool running = false;
        if (CError* error = stepTransition(record, running))
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        if (guard.isViewGone())
            return nullptr;
    }
    m_isTransitioning = false;
    if (m_isMorphing) {
        // Jumps straight to the newest look, past a target that was still being faded to.
        m_shown = m_pending;
        m_morphTarget = m_pending;
        m_morphPosition = 0.0;
        m_isMorphing = false;
        invalidate();
    }
    if (CError* error = runStateReady())
        return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
    return nullptr;
}

CError* CViewBaseState::runStateReady()
{
    // Eight nested levels run and a ninth is traced and skipped. That is no error, so the state
    // change that led here still succeeds.
    if (m_stateReadyDepth >= kMaxStateReadyDepth) {
        CTrace::write(getFullName(), "State-ready commands nested too deeply (level %i)", int(m_stateReadyDepth));
        return nullptr;
    }
    ++m_stateReadyDepth;
    CViewRunGuard guard(*this);
    CError* error = runCommand(CString("state-ready"), nullptr);
    // The depth counter went away with the view, so it must not be counted down in this case.
    if (guard.isViewGone())
        return error;
    --m_stateReadyDepth;
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

// One frame of motion: steps the fade and the transitions, and goes on listening until both are at
// rest. The frame that brings rest runs "state-ready" and then stops listening.
CError* CViewBaseState::onTimer()
{
    CViewRunGuard guard(*this);
    if (m_isMorphing) {
        stepMorph();
        invalidate();
    }
    if (m_isTransitioning) {
        if (CError* error = stepTransitions())
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        if (guard.isViewGone())
            return nullptr;
    }
    if (!isSettled())
        return nullptr;
    // Read before the commands run, since they may destroy the view or change what the root view
    // names.
    const CString window = windowName();
    CError* error = runStateReady();
    if (guard.isViewGone())
        return error ? CError::add(error, ZYN_HERE) : nullptr;
    // "state-ready" commands may have started new motion, which must keep
    // its steps.
    if (isSettled())
        unlistenObject(window, "render");
    // A command error is reported after the listening has been dealt with, so a failing command
    // does not keep the frames coming.
    return error ? CError::add(error, ZYN_HERE, getFullName()) : nullptr;
}

// --- view commands ---

void CViewBaseState::registerCommand(const CString& eventName, CViewCommand* command)
{
    // A command already listed for this event is not added again, so it runs once per event. The
    // list holds bare pointers, so a command has to be unregistered before it is destroyed.
    CArray<CViewCommand*>& list = m_commands.findOrInsert(eventName)->value;
    for (CViewCommand* listed : list)
        if (listed == command)
            return;
    list.add(command);
}

void CViewBaseState::unregisterCommand(const CString& eventName, CViewCommand* command)
{
    // The guards are told first, whether or not the event has a list, so that a walk now running
    // this command stops before reading it again.
    for (CViewRunGuard* guard = m_guards; guard; guard = guard->m_outer)
        if (guard->m_command == command)
            guard->m_isCommandGone = true;
    auto* entry = m_commands.find(eventName);
    if (!entry)
        return;
    CArray<CViewCommand*>& list = entry->value;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list[i] == command) {
            list.removeAt(i);
            break;
        }
    }
    if (list.isEmpty())
        m_commands.erase(entry);
}

int32_t CViewBaseState::commandCount(const CString& eventName) const
{
    const auto* entry = m_commands.find(eventName);
    return entry ? entry->value.count() : 0;
}

// With the fallback the result is the view itself when the path is empty or leads nowhere, so
// callers that ask for it need no null check.
CObject* CViewBaseState::findCommandTarget(const CString& path, bool fallBackToView) const
{
    CObject* found = path.isEmpty() ? nullptr : findObject(path);
    if (!found && fallBackToView)
        return const_cast<CViewBaseState*>(this);
    return found;
}

CError* CViewBaseState::runCommand(const CString& eventName, CAttrMap* eventData)
{
    if (!m_commands.find(eventName))
        return nullptr;
    // The caller's text may belong to an object that an action destroys.
    const CString name = eventName;
    CViewRunGuard guard(*this);
    // The list is read again before every step: actions may add or remove
    // commands. An action that destroys the view or the running command
    // ends the walk.
    for (int32_t i = 0;; ++i) {
        auto* entry = m_commands.find(name);
        if (!entry || i >= entry->value.count())
            return nullptr;
        CViewCommand* command = entry->value[i];
        guard.watchCommand(command);
        if (CError* error = runOneCommand(command, name, eventData, guard))
            return error;
        if (guard.isViewGone() || guard.isCommandGone())
            return nullptr;
    }
}

CError* CViewBaseState::runOneCommand(CViewCommand* command, const CString& eventName, CAttrMap* eventData,
                                      CViewRunGuard& guard)
{
    auto context = [&]() { return guard.isViewGone() ? CString() : getFullName(); };
    auto isOver = [&]() { return guard.isViewGone() || guard.isCommandGone(); };

    // Both conditions also require the view to be at rest. A command with a condition that arrives
    // during motion is skipped, not put off until later.
    const CString& mustBeSet = command->getAttrString("condition-state-set");
    if (!mustBeSet.isEmpty() && (!isStateSet(mustBeSet) || !isSettled()))
        return nullptr;
    const CString& mustBeUnset = command->getAttrString("condition-state-unset");
    if (!mustBeUnset.isEmpty() && (isStateSet(mustBeUnset) || !isSettled()))
        return nullptr;

    // The order is fixed: event, states, set-attr, toggle-attr, shared attribute. A later step
    // sees what earlier ones changed, and after a step that may destroy the command or view
    // isOver() is asked before the command's attributes are read again.
    if (CError* error = raiseCommandEvent(command, eventName, eventData, guard))
        return error;
    if (isOver())
        return nullptr;

    struct SStateStep
    {
        const char* attr;
        int32_t kind;
    };
    const SStateStep stateSteps[] = {{"set-state", 0}, {"unset-state", 1}, {"toggle-state", 2}};
    for (const SStateStep& step : stateSteps) {
        const CString names = command->getAttrString(step.attr);
        if (names.isEmpty())
            continue;
        // Without the fallback, an empty path or a target that is no view with states skips the
        // step in silence.
        auto* target = dynamic_cast<CViewBaseState*>(findCommandTarget(command->getAttrString("state-target"), false));
        if (!target)
            continue;
        CError* error = step.kind == 0   ? target->setState(names, false)
                        : step.kind == 1 ? target->unsetState(names, false)
                                         : target->toggleState(names, false);
        if (error)
            return CError::add(error, ZYN_HERE, context());
        if (isOver())
            return nullptr;
    }

    const CString setName = command->getAttrString("set-attr");
    if (!setName.isEmpty()) {
        CObject* target = findCommandTarget(command->getAttrString("set-attr-target"), true);
        const CString value = command->getAttrString("set-attr-value");
        if (CError* error = target->storeAttr(setName, value, true))
            return CError::add(error, ZYN_HERE, context());
        if (isOver())
            return nullptr;
    }

    const CString toggleName = command->getAttrString("toggle-attr");
    if (!toggleName.isEmpty()) {
        CObject* target = findCommandTarget(command->getAttrString("toggle-attr-target"), true);
        const bool wasSet = target->getAttrBool(toggleName);
        if (CError* error = target->setAttrInt(toggleName, wasSet ? 0 : 1, true))
            return CError::add(error, ZYN_HERE, context());
        if (isOver())
            return nullptr;
    }

    const CString sharedPath = command->getAttrString("reset-shared-attr");
    if (!sharedPath.isEmpty()) {
        if (auto* shared = dynamic_cast<CSharedAttribute*>(findObject(sharedPath))) {
            const CString defaultValue = shared->getAttrString("def-value");
            if (CError* error = shared->storeValue(defaultValue))
                return CError::add(error, ZYN_HERE, context());
        }
    }
    return nullptr;
}

CError* CViewBaseState::raiseCommandEvent(CViewCommand* command, const CString& eventName, CAttrMap* eventData,
                                          CViewRunGuard& guard)
{
    const CString event = command->getAttrString("run-event");
    if (event.isEmpty())
        return nullptr;
    CPtrArray<CString> targets;
    command->getAttrString("run-event-target").split(targets, u' ', true);
    CPtrArray<CString> forwarded;
    command->getAttrString("run-event-forward-params").split(forwarded, u' ', true);
    const bool isBridged = command->getAttrBool("is-run-event-bridged");
    for (const CString* targetPath : targets) {
        CObject* target = findObject(*targetPath);
        const CString paramsPath = command->getAttrString("run-event-params");
        CObject* params = paramsPath.isEmpty() ? nullptr : command->findObject(paramsPath);
        // Built afresh for each target, so changes one receiver makes to its map do not reach the
        // next.
        CAttrMap attrs;
        if (params) {
            for (int32_t i = 0; i < params->getChildCount(); ++i) {
                CObject* child = params->getChild(i);
                if (!child->getTag().equals("ui:param-data"))
                    return CError::add(nullptr, ZYN_HERE, getFullName(),
                                       "@zynstr_CViewBaseState_runCommand_NoParamData Unexpected tag '%1', "
                                       "expected <param>.",
                                       child->getTag());
                attrs.findOrInsert(child->getAttrString("attr"))->value.setFromText(child->getAttrString("value"));
            }
            const CString& popupTag = params->getAttrString("popup-tag");
            if (!popupTag.isEmpty())
                attrs.setText("popup-tag", popupTag);
        }
        // Copied after the fixed parameters, so a forwarded value wins over a parameter of the
        // same name. Names the event does not carry are passed over.
        if (eventData) {
            for (const CString* forwardName : forwarded)
                if (auto* value = eventData->find(*forwardName))
                    attrs.findOrInsert(*forwardName)->value.assignValue(value->value);
        }
        if (!target) {
            // Copies, because narrow() converts the text in place for the trace's %s. A missing
            // target does not stop the remaining ones.
            CString path = *targetPath, trigger = eventName;
            path.narrow();
            trigger.narrow();
            CTrace::write(getFullName(), "Target not found: '%s' (command %s)", path.chars(), trigger.chars());
            continue;
        }
        // A bridged event is posted to the target instead of being run here, so the loop goes on
        // without asking the guard.
        if (isBridged) {
            target->postEventToSelf(getFullName(), event, attrs);
            continue;
        }
        if (CError* error = target->runEvent(event, attrs))
            return CError::add(error, ZYN_HERE, guard.isViewGone() ? CString() : getFullName());
        if (guard.isViewGone() || guard.isCommandGone())
            return nullptr;
    }
    return nullptr;
}

void CViewBaseState::registerStateHandlers(CClassInfo& info)
{
    info.setEventHandler("set-state", ZYN_EVENT_DATA_THUNK(CViewBaseState, onSetState));
    // The name must match the one listenForRender() passes to listenObject(), or the motion would
    // get no steps after the first.
    info.setEventHandler("timer", ZYN_EVENT_THUNK(CViewBaseState, onTimer));
    info.setEventHandler("unset-state", ZYN_EVENT_DATA_THUNK(CViewBaseState, onUnsetState));
}

} // namespace zyn
