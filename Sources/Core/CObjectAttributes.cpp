// Attributes of objects: typed access, stores with their handlers, links
// between objects and value references.
#include "Core/CObject.h"

#include "Core/CClassInfo.h"
#include "Core/CPtrArray.h"
#include "Core/CTrace.h"

#include <atomic>

namespace zyn {

namespace {

// Link chains between objects may form a cycle; copying stops at this depth.
constexpr int32_t kMaxLinkDepth = 32;
// Counts the nested attrChanged calls on this thread, so a chain of links running on one thread
// does not use up the depth of another.
thread_local int32_t t_linkDepth = 0;

std::atomic<CObject::AttrReadProbe> s_attrReadProbe{nullptr};

// While references are expanded, the braces of verbatim text brought in by a
// reference stand in as two noncharacters, so that they are not read as
// references; they are restored at the end.
constexpr char16_t kOpenStandIn = 0xFDD0;
constexpr char16_t kCloseStandIn = 0xFDD1;

// Tests each unit once against both source characters, so a unit that was just written is not
// swapped back by the second pair.
void replaceUnits(CString& text, char16_t from, char16_t to, char16_t from2, char16_t to2)
{
    text.widen();
    char16_t* units = text.wchars();
    for (int32_t i = 0; i < text.length(); ++i) {
        if (units[i] == from)
            units[i] = to;
        else if (units[i] == from2)
            units[i] = to2;
    }
}

int32_t lastIndexOf(const CString& text, uint16_t ch)
{
    for (int32_t i = text.length() - 1; i >= 0; --i) {
        if (text.at(i) == ch)
            return i;
    }
    return -1;
}

} // namespace

void CObject::setAttrReadProbe(AttrReadProbe probe)
{
    s_attrReadProbe.store(probe, std::memory_order_relaxed);
}

CAttrValue* CObject::findAttr(const CString& name) const
{
    // The pointer is loaded once, so the test and the call see the same probe even if another
    // thread clears it in between.
    if (const AttrReadProbe probe = s_attrReadProbe.load(std::memory_order_relaxed))
        probe(*this, name);
    auto* node = m_attrs.find(name);
    // The result points at the live slot in m_attrs. Writing through it runs no handler and tells
    // no listener; changes that others must notice go through the setters.
    return node ? const_cast<CAttrValue*>(&node->value) : nullptr;
}

bool CObject::getAttrBool(const CString& name) const
{
    CAttrValue* value = findAttr(name);
    return value && value->toBool();
}

int32_t CObject::getAttrInt(const CString& name) const
{
    CAttrValue* value = findAttr(name);
    return value ? value->toInt() : 0;
}

double CObject::getAttrDouble(const CString& name) const
{
    CAttrValue* value = findAttr(name);
    return value ? value->toDouble() : 0.0;
}

// A missing attribute gives the shared empty text, so callers cannot tell absent from empty here;
// findAttr can. The numeric getters treat absence the same way, with 0 or false.
const CString& CObject::getAttrString(const CString& name) const
{
    CAttrValue* value = findAttr(name);
    return value ? value->toText() : CString::emptyString();
}

void* CObject::getAttrPtr(const CString& name) const
{
    CAttrValue* value = findAttr(name);
    return value ? value->toPointer() : nullptr;
}

// Common tail of the setters. The slot already holds the new value, so an error from the handler
// does not undo the store, but it does keep the listeners from hearing of it. Listeners are told
// at once even when the handler is only queued.
CError* CObject::storeSlot(const CString& name, CAttrValue& slot, bool immediate)
{
    if (CError* error = callAttrHandler(name, slot, immediate))
        return CError::add(error, ZYN_HERE, m_fullName);
    if (CError* error = notifyAttrListeners(name, slot))
        return CError::add(error, ZYN_HERE, m_fullName);
    return nullptr;
}

CError* CObject::setAttrValue(const CString& name, const CAttrValue& value, bool immediate)
{
    // A store on a read-only object or under an empty name is dropped and still reports success.
    if (m_readOnly || name.isEmpty())
        return nullptr;
    CAttrValue* slot = nullptr;
    if (value.type() == CAttrValue::kString && !value.isVerbatim()) {
        bool replaced = false;
        // Expansion must come before findOrInsert, because an empty reference reads the
        // attribute's own earlier value. With "10" stored, the text "{}5" becomes "105"; a slot
        // inserted first would be found in place of a parent's value.
        const CString expanded = expandReferences(name, value.stringValue(), replaced);
        if (replaced) {
            slot = &m_attrs.findOrInsert(name)->value;
            // Expanded text is typed anew from its characters, while a value without references
            // keeps the type it came with.
            slot->setFromText(expanded);
        }
    }
    if (!slot) {
        slot = &m_attrs.findOrInsert(name)->value;
        slot->assignValue(value);
    }
    return storeSlot(name, *slot, immediate);
}

CError* CObject::setAttrVerbatim(const CString& name, const CString& text, bool immediate)
{
    return setAttrValue(name, CAttrValue::fromVerbatimString(text), immediate);
}

CError* CObject::setAttrInt(const CString& name, int32_t value, bool immediate)
{
    if (m_readOnly || name.isEmpty())
        return nullptr;
    CAttrValue& slot = m_attrs.findOrInsert(name)->value;
    slot.setInt(value);
    return storeSlot(name, slot, immediate);
}

CError* CObject::setAttrReal(const CString& name, double value, bool immediate)
{
    if (m_readOnly || name.isEmpty())
        return nullptr;
    CAttrValue& slot = m_attrs.findOrInsert(name)->value;
    slot.setDouble(value);
    return storeSlot(name, slot, immediate);
}

CError* CObject::setAttrPtr(const CString& name, void* value)
{
    if (m_readOnly || name.isEmpty())
        return nullptr;
    CAttrValue& slot = m_attrs.findOrInsert(name)->value;
    slot.setPointer(value);
    return storeSlot(name, slot, true);
}

CError* CObject::callAttrHandler(const CString& name, CAttrValue& value, bool immediate)
{
    // The handler is looked up once per slot and kept there. A null result is remembered too, so
    // attributes without a handler cost no further searches.
    if (!(value.flags() & CAttrValue::kResolved)) {
        auto* entry = m_classInfo ? m_classInfo->attrHandlers.find(name) : nullptr;
        value.m_handler = entry ? entry->value : nullptr;
        value.setSlotFlag(CAttrValue::kResolved, true);
    }
    if (!value.m_handler)
        return nullptr;
    if (immediate) {
        if (CError* error = value.m_handler(this, value))
            return CError::add(error, ZYN_HERE, m_fullName);
        return nullptr;
    }
    // The queue runs through the slots themselves, so a slot must stay at its address while
    // queued. Storing again before the queue runs keeps the one entry, and its handler then sees
    // the latest value.
    if (!value.isQueued()) {
        value.setSlotFlag(CAttrValue::kQueued, true);
        value.m_next = m_pending;
        m_pending = &value;
    }
    return nullptr;
}

CError* CObject::runPendingHandlers()
{
    if (m_readOnly)
        return nullptr;
    CAttrValue* value = m_pending;
    // The list is detached first, so handlers queued while it runs form a new list that this call
    // leaves for the next one.
    m_pending = nullptr;
    while (value) {
        CAttrValue* next = value->m_next;
        // Cleared before the call so that the handler can queue its own attribute again; next was
        // read earlier because that would overwrite m_next.
        value->setSlotFlag(CAttrValue::kQueued, false);
        if (CError* error = value->m_handler(this, *value)) {
            // The rest of the list is dropped; it must be free to queue again.
            for (; next; next = next->m_next)
                next->setSlotFlag(CAttrValue::kQueued, false);
            return CError::add(error, ZYN_HERE, m_fullName);
        }
        value = next;
    }
    return nullptr;
}

CError* CObject::notifyAttrListeners(const CString& name, CAttrValue& value)
{
    if (m_attrLinks.isEmpty())
        return nullptr;
    // Reaching the limit counts as success: with two objects linked to each other, 32 nested
    // notifications are delivered and the next is only traced.
    if (t_linkDepth >= kMaxLinkDepth) {
        CTrace::write(m_fullName, "Attribute link cycle stopped at '%s'.", name.isWide() ? "?" : name.chars());
        return nullptr;
    }
    // A listener's store may add or withdraw links: walk a snapshot.
    CArray<CObject*> listeners;
    for (auto* link = m_attrLinks.begin(); link; link = m_attrLinks.next(link))
        listeners.add(link->key);
    for (CObject* listener : listeners) {
        // The link is looked up again because an earlier listener may have withdrawn it; the
        // snapshot pointer serves only as a key until it is found.
        auto* link = m_attrLinks.find(listener);
        auto* target = link ? link->value.names.find(name) : nullptr;
        if (!target)
            continue;
        // Copied because the listener's store may change the link entry that holds the name.
        const CString targetName = target->value;
        ++t_linkDepth;
        CError* error = listener->attrChanged(this, targetName, value);
        --t_linkDepth;
        if (error)
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    return nullptr;
}

// Stores through setAttrValue, which in turn notifies this object's own listeners; this is how a
// change travels along a chain of links.
CError* CObject::attrChanged(CObject*, const CString& name, CAttrValue& value)
{
    if (CError* error = setAttrValue(name, value, true))
        return CError::add(error, ZYN_HERE, m_fullName);
    return nullptr;
}

// Every store is made with its handler deferred, so handlers run by runPending see the whole map
// applied. An error part way leaves the earlier attributes stored.
CError* CObject::applyAttrMap(const CAttrMap& attrs, bool runPending)
{
    if (m_readOnly)
        return nullptr;
    for (auto* node = attrs.begin(); node; node = attrs.next(node)) {
        if (CError* error = setAttrValue(node->key, node->value, false))
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    if (runPending) {
        if (CError* error = runPendingHandlers())
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Value references

CString CObject::expandReferences(const CString& attrName, const CString& text, bool& replaced)
{
    replaced = false;
    CString current = text;
    bool anyWide = text.isWide();
    bool protectedText = false;
    for (int32_t pass = 0; pass < kMaxReferenceExpansions; ++pass) {
        // Taking the last opening brace resolves inner references first: "{a?{b}}" with b as "7"
        // becomes "{a?7}", and the next pass handles a with default "7". An unclosed last brace
        // ends the expansion and leaves the rest as text.
        const int32_t open = lastIndexOf(current, '{');
        if (open < 0 || open == current.length() - 1)
            break;
        int32_t close = current.find('}', open + 1);
        if (close < 0)
            break;
        // A question mark beyond the closing brace belongs to later text. In "{w?10}" the name is
        // "w" and the default "10".
        int32_t question = current.find('?', open + 1);
        if (question < 0 || question > close)
            question = close;
        const CString namePart = current.mid(open + 1, question - open - 1);
        const CString defaultPart = question < close ? current.mid(question + 1, close - question - 1) : CString();

        // An empty name means the attribute being stored, "@" searches one object without its
        // parents, and "*" also sets up a link and takes no default.
        CString result;
        bool verbatim = false;
        const uint16_t lead = namePart.at(0);
        if (namePart.isEmpty())
            result = lookupAttrText(attrName, attrName, defaultPart, false, &verbatim);
        else if (lead == '@')
            result = lookupAttrText(namePart.mid(1), attrName, defaultPart, true, &verbatim);
        else if (lead == '*')
            result = linkAttrRef(attrName, namePart.mid(1), &verbatim);
        else
            result = lookupAttrText(namePart, attrName, defaultPart, false, &verbatim);
        // Must be noted before replaceUnits widens the result, or the final text could not be
        // narrowed again.
        anyWide = anyWide || result.isWide();
        if (verbatim && (result.find('{') >= 0 || result.find('}') >= 0)) {
            replaceUnits(result, u'{', kOpenStandIn, u'}', kCloseStandIn);
            protectedText = true;
        }

        // The result is spliced in and scanned again, so references inside text that is not
        // verbatim are expanded by later passes.
        CString next = current.mid(0, open);
        next.append(result);
        next.append(current.mid(close + 1));
        current = std::move(next);
        replaced = true;
    }
    if (protectedText) {
        replaceUnits(current, kOpenStandIn, u'{', kCloseStandIn, u'}');
        if (!anyWide)
            current.narrow();
    }
    return current;
}

CString CObject::lookupAttrText(const CString& reference, const CString& attrName, const CString& defaultText,
                                bool thisOnly, bool* verbatim) const
{
    if (verbatim)
        *verbatim = false;
    const CString& ref = reference.isEmpty() ? attrName : reference;
    const CObject* object = this;
    CString attr = ref;
    // "/a/b width" reads width from object "a/b"; without a blank, the attribute being stored is
    // read from that object.
    if (ref.at(0) == '/') {
        const int32_t blank = ref.find(' ');
        const CString path = blank < 0 ? ref.mid(1) : ref.mid(1, blank - 1);
        attr = blank < 0 ? attrName : ref.mid(blank + 1);
        object = findObject(path);
        if (!object)
            return defaultText;
    }
    // The search climbs from the starting object, also when a path chose it. The first object
    // having the attribute wins, even with an empty text; the default serves only when none has
    // it.
    for (; object; object = thisOnly ? nullptr : object->m_parent) {
        if (CAttrValue* value = object->findAttr(attr)) {
            if (verbatim)
                *verbatim = value->isVerbatim();
            return value->toText();
        }
    }
    return defaultText;
}

CString CObject::linkAttrRef(const CString& attrName, const CString& words, bool* verbatim)
{
    if (verbatim)
        *verbatim = false;
    CPtrArray<CString> parts;
    words.split(parts, u' ', true);
    if (parts.count() < 2)
        return CString();
    const CString& sourceWord = *parts[0];
    const CString& sourceAttr = *parts[1];

    CObject* source = nullptr;
    if (sourceWord.at(0) == '/') {
        source = findObject(sourceWord.mid(1));
    } else {
        // A plain word is matched against the children of this object, then those of each
        // ancestor, so the nearest match wins.
        for (CObject* o = this; o && !source; o = o->m_parent) {
            auto* entry = o->m_childIndex.find(sourceWord);
            if (entry && !entry->value.isEmpty())
                source = entry->value.begin()->value;
        }
    }
    if (!source || source == this || source->m_readOnly)
        return CString();

    // Linked even if the source lacks the attribute so far, so a later store there still arrives.
    // Each source attribute feeds one attribute of this object; linking it again replaces the
    // target name.
    source->m_attrLinks.findOrInsert(this)->value.names.findOrInsert(sourceAttr)->value = attrName;
    // The reverse record is used as a set: the key matters, not the 0.
    m_linkedSources.findOrInsert(source)->value = 0;

    // The link stays in place for this attribute; only its current text is withheld.
    if (sourceAttr == "scheme")
        return CString();
    CAttrValue* value = source->findAttr(sourceAttr);
    if (!value)
        return CString();
    if (verbatim)
        *verbatim = value->isVerbatim();
    return value->toText();
}

} // namespace zyn
