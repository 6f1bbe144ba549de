#pragma once

#include "Core/CString.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAttrValue;
class CError;
class CObject;

// Attribute handler of a class: runs the handler operation of the object's
// class with the stored value.
using CAttrHandlerThunk = CError* (*)(CObject* object, CAttrValue& value);

// One attribute value: its own typed form plus cached conversions into the
// other forms. The queued and resolved bits, the cached handler and the
// pending-list link belong to the attribute's slot in its map, not to the
// value, and survive a store of a new value under the same name.
class CAttrValue
{
public:
    enum Type : int32_t { kBool = 0, kDouble = 1, kInt = 2, kString = 3, kPointer = 4, kEmpty = 5 };

    enum Flags : uint32_t {
        kBoolValid = 0x01,
        kDoubleValid = 0x02,
        kIntValid = 0x04,
        kTextValid = 0x08,
        kPointerValid = 0x10,
        kQueued = 0x20,
        kResolved = 0x40,
        // Text taken as written: value references in it are never expanded,
        // also not when a link copies it into another object. Set for text
        // that users can write (stored settings, presets).
        kVerbatim = 0x80,
    };
    static constexpr uint32_t kSlotFlags = kQueued | kResolved;

    CAttrValue() = default;
    // A copy keeps the type and the valid forms; a non-string copy drops the
    // cached text, and the slot state (queued, resolved, link) is not copied.
    CAttrValue(const CAttrValue& other);
    CAttrValue& operator=(const CAttrValue& other);
    ~CAttrValue();

    static CAttrValue fromBool(bool value);
    static CAttrValue fromInt(int32_t value);
    static CAttrValue fromDouble(double value);
    static CAttrValue fromString(const CString& text);
    // A string whose references are never expanded.
    static CAttrValue fromVerbatimString(const CString& text);
    static CAttrValue fromPointer(void* value);

    Type type() const { return static_cast<Type>(m_type); }
    uint32_t flags() const { return m_flags; }
    bool isQueued() const { return (m_flags & kQueued) != 0; }
    bool isVerbatim() const { return (m_flags & kVerbatim) != 0; }
    // The text of a string value; the shared empty text for other types.
    const CString& stringValue() const { return m_type == kString ? *m_text : CString::emptyString(); }
    void setSlotFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    // Reads the text as the value it spells: an integer, empty, a bool, or
    // else a string. The slot state is kept.
    void setFromText(const CString& text);
    // Stores other's value in this slot, keeping this slot's state.
    void assignValue(const CAttrValue& other);
    // Typed stores into this slot, keeping its state.
    void setInt(int32_t value);
    void setDouble(double value);
    void setPointer(void* value);

    // The forms; a failed conversion gives false, 0, 0.0, the shared empty
    // text or null, caches nothing and is tried again on the next read.
    bool toBool();
    int32_t toInt();
    double toDouble();
    const CString& toText();
    void* toPointer();

    // Converts into a form (kBool ... kPointer) unless it is valid already;
    // false when the conversion fails.
    bool ensureForm(Type form);

    // The text rules, shared with the readers of definitions.
    static bool parseBool(const CString& text, bool& value);
    static bool parseDouble(const CString& text, double& value);
    static bool parseInt(const CString& text, int32_t& value);
    static int32_t doubleToInt(double value);

    // Pending-list and handler state of the slot (used by CObject).
    CAttrValue* m_next = nullptr;
    CAttrHandlerThunk m_handler = nullptr;

private:
    void keepSlotOnly(uint32_t extra);
    void dropText();

    uint32_t m_flags = 0;
    int32_t m_type = kEmpty;
    uint8_t m_boolValue = 0;
    double m_doubleValue = 0.0;
    int32_t m_intValue = 0;
    std::unique_ptr<CString> m_text;
    void* m_pointer = nullptr;
};

// The value's text form as the attribute readers see it.
const CString& attrValueToString(CAttrValue& value);

} // namespace zyn
