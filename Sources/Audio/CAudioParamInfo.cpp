/*
 * Builds a parameter description from definition texts or from a binary stream, and writes it to
 * one. From texts, the layout must be set first, then the converter names resolved, and only then
 * limits and defaults parsed, because numeric text goes through the converters. Default values are
 * held as doubles; for string and raw parameters the double is an item id into the description's
 * own data table. Saving renumbers those ids into a fresh table, and loading copies the items back
 * under new ids. Loading also looks the converters up by name, so the shared object tree must
 * already hold them.
 */
#include "Audio/CAudioParamInfo.h"

#include "Audio/CAudioStreamCount.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"

namespace zyn {

// The copy constructor runs through here as well, so a field added to the class must be added to
// this list or copies lose it.
CAudioParamInfo& CAudioParamInfo::operator=(const CAudioParamInfo& other)
{
    if (this == &other)
        return *this;
    m_valid = other.m_valid;
    m_layout = other.m_layout;
    m_global = other.m_global;
    m_storable = other.m_storable;
    m_persistent = other.m_persistent;
    m_discrete = other.m_discrete;
    m_undoDisabled = other.m_undoDisabled;
    m_visualName = other.m_visualName;
    m_paramName = other.m_paramName;
    m_registryName = other.m_registryName;
    m_converterNames.assign(other.m_converterNames);
    // Copies the pointers only: both descriptions then use the same converters, which neither
    // owns.
    m_converters = other.m_converters;
    m_maxValues = other.m_maxValues;
    m_minValues = other.m_minValues;
    m_defaults.assign(other.m_defaults);
    // Typed defaults are ids into this table, so it has to travel together with m_defaults.
    m_data.copy(other.m_data);
    return *this;
}

double CAudioParamInfo::minValue(int32_t component) const
{
    return component >= 0 && component < m_minValues.count() ? m_minValues[component] : 0.0;
}

double CAudioParamInfo::maxValue(int32_t component) const
{
    return component >= 0 && component < m_maxValues.count() ? m_maxValues[component] : 1.0;
}

CAudioParamConverter* CAudioParamInfo::converter(int32_t component) const
{
    return component >= 0 && component < m_converters.count() ? m_converters[component] : nullptr;
}

// Appends to m_converters without clearing it, which is why load empties the list first. The
// layout's element size must be set before the call, as the final count is compared with it.
CError* CAudioParamInfo::parseConverterNames()
{
    CObject* shared = CObject::sharedObject();
    for (const CString* name : m_converterNames) {
        // An empty name or a missing shared object gives null, and the cast gives null for an
        // object of another type, so all these cases end in the same error.
        CObject* found = shared && !name->isEmpty() ? shared->findObject(*name) : nullptr;
        auto* converter = dynamic_cast<CAudioParamConverter*>(found);
        if (!converter)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CAudioParamInfo_parseConverterNames_ConverterNotFound Audio parameter "
                               "converter '%1' not found.",
                               *name);
        m_converters.add(converter);
    }
    // Only a shortage fails; names beyond the element size are resolved and kept.
    if (m_converters.count() < m_layout.elementSize)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamInfo_parseConverterNames_NotEnoughConverters Not enough converters "
                           "defined %1 (should be %2).",
                           CString::fromInt(m_converters.count()), CString::fromInt(m_layout.elementSize));
    return nullptr;
}

CError* CAudioParamInfo::convertMinMaxValues(const CString& minText, const CString& maxText)
{
    const int32_t size = m_layout.elementSize;
    m_minValues.clear();
    m_maxValues.clear();
    // String and raw components ignore both texts and need no converter here: their values are
    // item ids, so the limits are just the id range.
    if (m_layout.isTyped()) {
        for (int32_t k = 0; k < size; ++k) {
            m_minValues.add(0.0);
            m_maxValues.add(kTypedMaxValue);
        }
        return nullptr;
    }
    CPtrArray<CString> parts;
    minText.split(parts, u' ', true);
    if (parts.count() < size)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamInfo_convertMinMaxValues_NotEnoughMin Not enough minimum values "
                           "defined %1 (should be %2).",
                           CString::fromInt(parts.count()), CString::fromInt(size));
    if (m_converters.count() < size)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamInfo_parseConverterNames_NotEnoughConverters Not enough converters "
                           "defined %1 (should be %2).",
                           CString::fromInt(m_converters.count()), CString::fromInt(size));
    // The converter is handed this description while it is still being filled. With both lists
    // cleared above, maxValue answers 1 during this loop, and all minimums are in place once the
    // maximums are parsed.
    for (int32_t k = 0; k < size; ++k)
        m_minValues.add(m_converters[k]->parseText(*this, k, *parts[k], nullptr));

    maxText.split(parts, u' ', true);
    if (parts.count() < size)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamInfo_convertMinMaxValues_NotEnoughMax Not enough maximum values "
                           "defined %1 (should be %2).",
                           CString::fromInt(parts.count()), CString::fromInt(size));
    for (int32_t k = 0; k < size; ++k) {
        m_maxValues.add(m_converters[k]->parseText(*this, k, *parts[k], nullptr));
        // Equal limits would leave a range of zero to divide by. The order is not checked, so a
        // reversed range such as 1 to 0 passes.
        if (m_maxValues[k] == m_minValues[k])
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CAudioParamInfo_convertMinMaxValues_Zero Zero default min-max values "
                               "difference detected in element %1.",
                               CString::fromInt(k));
    }
    return nullptr;
}

// Takes the caller's line so that the shared message still tells which check failed.
CError* CAudioParamInfo::parseError(int32_t line) const
{
    return CError::add(nullptr, __FILE__, line, CString(),
                       "@zynstr_CAudioParamInfo_parseDefValues_Error Default values parsing error.");
}

// Walks the text once, one token per pass, with group, element and component as the write
// position. At element size 2, "1 2,3 4;5 6" gives group 0 the values 1, 2, 3, 4 and group 1 the
// values 5, 6.
CError* CAudioParamInfo::parseDefValues(const CString& text)
{
    const int32_t size = m_layout.elementSize;
    if (size < 1)
        return parseError(__LINE__);
    const int32_t length = text.length();
    int32_t group = 0;
    int32_t element = 0;
    int32_t component = 0;
    int32_t position = 0;
    for (;;) {
        int32_t end = position;
        while (end < length) {
            const uint16_t c = text.at(end);
            // A blank separates only when there are several components, so at element size 1 a
            // string default may contain blanks.
            if (c == ',' || c == ';' || (c == ' ' && size > 1))
                break;
            ++end;
        }
        // The end of the text acts as a closing ';', so the last group goes through the same
        // completeness check as the others.
        const uint16_t separator = end < length ? text.at(end) : ';';
        // Empty text, a doubled separator and a trailing ';' all produce an empty token and fail
        // here. So does a third component at element size 2, before it could be written into the
        // next element's slot.
        if (end == position || component >= size)
            return parseError(__LINE__);

        const CString token = text.mid(position, end - position);
        double value = 0.0;
        // For typed layouts the stored value is the new item's id. A raw token's text is not used;
        // it only reserves an empty item.
        if (m_layout.dataType == CAudioParamLayout::kString) {
            value = m_data.addString(token);
        } else if (m_layout.dataType == CAudioParamLayout::kRaw) {
            value = m_data.addEmptyRaw();
        } else {
            // Stays false when the component has no converter, so that case fails like unreadable
            // text.
            bool ok = false;
            if (component < m_converters.count())
                value = m_converters[component]->parseText(*this, component, token, &ok);
            if (!ok)
                return parseError(__LINE__);
        }
        // The group number rises by at most one per pass, so comparing for equality is enough to
        // add each new group.
        if (group == m_defaults.count())
            m_defaults.add(new CAudioParamDefGroup());
        auto& values = m_defaults[group]->values;
        // Room is made for the whole element at its first component. At size 2, element 1 grows
        // the list to 4 values and its component 0 goes to index 2.
        if (values.count() < (element + 1) * size)
            values.setCount((element + 1) * size);
        values[element * size + component] = value;

        if (separator == ' ') {
            ++component;
        } else {
            // An element must be complete before it is closed: at size 2, "1,2 3" stops at the
            // comma, position 1, with component still 0.
            if (component != size - 1)
                return CError::add(nullptr, ZYN_HERE, CString(),
                                   "@zynstr_CAudioParamInfo_parseDefValues_NoElements Not enough default elements at "
                                   "pos %1.",
                                   CString::fromInt(end));
            if (separator == ',') {
                ++element;
            } else {
                // The only successful way out. A real ';' has end below length and opens another
                // group, which must then have a value.
                if (end >= length)
                    return nullptr;
                ++group;
                element = 0;
            }
            component = 0;
        }
        position = end + 1;
    }
}

// Writes what loadDefaults reads back: the group count, then for numeric layouts each group's
// value count and doubles. The first error is carried in e and turns the remaining writes into
// no-ops.
CError* CAudioParamInfo::saveDefaults(COutputStream& out) const
{
    CError* e = out.writeInt(uint32_t(m_defaults.count()));
    if (!m_layout.isTyped()) {
        for (const CAudioParamDefGroup* group : m_defaults) {
            if (!e)
                e = out.writeInt(uint32_t(group->values.count()));
            for (int32_t i = 0; i < group->values.count() && !e; ++i)
                e = out.writeDouble(group->values[i]);
        }
        return e;
    }
    // The renumbered table precedes the id lists.
    CAudioParamData table;
    // New ids are known only after each item has been copied into the table, yet the table must
    // come first in the stream, so the id lists wait in memory meanwhile.
    CMemoryWriteBuffer ids;
    for (const CAudioParamDefGroup* group : m_defaults) {
        if (!e)
            e = ids.writeInt(uint32_t(group->values.count()));
        // Items are copied by way of the defaults, so an item that no default refers to is not
        // saved.
        for (int32_t i = 0; i < group->values.count() && !e; ++i)
            e = ids.writeInt(uint32_t(table.copyItem(CAudioParamData::idOf(group->values[i]), m_data)));
    }
    if (!e)
        e = table.save(out);
    if (!e)
        e = ids.copyTo(out);
    return e;
}

CError* CAudioParamInfo::save(COutputStream& out) const
{
    if (!m_valid) {
        // A lone 0 in the version's place stands for an invalid description; load stops there too.
        if (CError* e = out.writeInt(0))
            return CError::add(e, ZYN_HERE);
        return nullptr;
    }
    // The order of these fields, and of the strings and layout below, is the stream format: load
    // reads them by position, so a change on one side needs the same on the other.
    const uint32_t head[] = {uint32_t(kStreamVersion), m_global, m_storable, m_persistent, m_discrete, m_undoDisabled};
    CError* e = nullptr;
    for (uint32_t field : head) {
        if ((e = out.writeInt(field)))
            return CError::add(e, ZYN_HERE);
    }
    for (const CString* text : {&m_visualName, &m_paramName, &m_registryName}) {
        if ((e = out.writeString(*text)))
            return CError::add(e, ZYN_HERE);
    }
    const uint32_t layout[] = {uint32_t(m_layout.elementSize), m_layout.dataType, m_layout.singleGroup,
                               m_layout.singleElement, m_layout.version};
    for (uint32_t field : layout) {
        if ((e = out.writeInt(field)))
            return CError::add(e, ZYN_HERE);
    }
    // Writes exactly elementSize entries, the number load expects, filling gaps with an empty name
    // and the limits 0 and 1.
    for (int32_t k = 0; k < m_layout.elementSize && !e; ++k) {
        e = out.writeString(k < m_converterNames.count() ? *m_converterNames[k] : CString::emptyString());
        if (!e)
            e = out.writeDouble(minValue(k));
        if (!e)
            e = out.writeDouble(maxValue(k));
    }
    if (!e)
        e = saveDefaults(out);
    return e ? CError::add(e, ZYN_HERE) : nullptr;
}

// Needs the layout loaded first, since it decides whether doubles or a data table with ids follow.
// On an error the groups read so far remain.
CError* CAudioParamInfo::loadDefaults(CInputStream& in)
{
    m_defaults.clear();
    m_data.clear();
    int32_t groups = 0;
    CError* e = in.readInt(groups);
    // A group takes at least the four bytes of its own value count.
    if (!e)
        e = CAudioStreamCount::check(in, groups, 4);
    if (e)
        return e;
    for (int32_t g = 0; g < groups; ++g)
        m_defaults.add(new CAudioParamDefGroup());
    const bool typed = m_layout.isTyped();
    CAudioParamData table;
    if (typed && (e = table.load(in)))
        return e;
    for (int32_t g = 0; g < groups; ++g) {
        auto& values = m_defaults[g]->values;
        int32_t n = 0;
        e = in.readInt(n);
        // An entry is a four-byte id for typed layouts and an eight-byte double otherwise.
        if (!e)
            e = CAudioStreamCount::check(in, n, typed ? 4 : 8);
        if (e)
            return e;
        for (int32_t i = 0; i < n; ++i) {
            double value = 0.0;
            if (!typed) {
                e = in.readDouble(value);
            } else {
                int32_t id = 0;
                e = in.readInt(id);
                // The id comes from the stream, so it is looked up before the copy relies on it.
                if (!e && !table.hasItem(id))
                    e = CError::add(nullptr, ZYN_HERE, CString(),
                                    "@zynstr_CAudioParamInfo_load_ItemError Item id %1 missing from the data table.",
                                    CString::fromInt(id));
                // The copy gets its own id in m_data, and that one is stored; the stream's id
                // means something only in the local table.
                if (!e)
                    value = m_data.copyItem(id, table);
            }
            if (e)
                return e;
            values.add(value);
        }
    }
    return nullptr;
}

// Overwrites the description in place while reading, so after a failure the fields may be a mix of
// old and new, with isValid false.
CError* CAudioParamInfo::load(CInputStream& in)
{
    m_valid = false;
    uint32_t version = 0;
    if (CError* e = in.readInt(version))
        return CError::add(e, ZYN_HERE);
    // A saved invalid description loads without error; the flag stays false and the other fields
    // keep their former contents.
    if (version == 0)
        return nullptr;
    if (version != uint32_t(kStreamVersion))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamInfo_load_VersionError Unsupported data set version %1.",
                           CString::fromInt(int32_t(version)));
    uint32_t flags[5] = {};
    for (uint32_t& flag : flags) {
        if (CError* e = in.readInt(flag))
            return CError::add(e, ZYN_HERE);
    }
    m_global = flags[0] != 0;
    m_storable = flags[1] != 0;
    m_persistent = flags[2] != 0;
    m_discrete = flags[3] != 0;
    m_undoDisabled = flags[4] != 0;
    for (CString* text : {&m_visualName, &m_paramName, &m_registryName}) {
        if (CError* e = in.readString(*text))
            return CError::add(e, ZYN_HERE);
    }
    uint32_t layout[5] = {};
    for (uint32_t& field : layout) {
        if (CError* e = in.readInt(field))
            return CError::add(e, ZYN_HERE);
    }
    // A stored size too large for a signed integer turns negative here and is refused by the check
    // below.
    m_layout.elementSize = int32_t(layout[0]);
    m_layout.dataType = layout[1];
    m_layout.singleGroup = layout[2] != 0;
    m_layout.singleElement = layout[3] != 0;
    m_layout.version = layout[4];
    // Every reader of a description relies on these.
    const bool typed = m_layout.isTyped();
    if (m_layout.elementSize < 1 || m_layout.dataType > CAudioParamLayout::kRaw || (typed && m_layout.elementSize != 1))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamInfo_load_LayoutError Invalid parameter layout (esize=%1, dtype=%2).",
                           CString::fromInt(m_layout.elementSize), CString::fromInt(int32_t(m_layout.dataType)));
    // A converter entry takes at least its string's count and two doubles.
    if (CError* e = CAudioStreamCount::check(in, m_layout.elementSize, 20))
        return CError::add(e, ZYN_HERE);

    m_converterNames.clear();
    m_minValues.clear();
    m_maxValues.clear();
    for (int32_t k = 0; k < m_layout.elementSize; ++k) {
        CString* name = m_converterNames.add(new CString());
        double lo = 0.0;
        double hi = 0.0;
        CError* e = in.readString(*name);
        if (!e)
            e = in.readDouble(lo);
        if (!e)
            e = in.readDouble(hi);
        // Every conversion divides by the range: NaN limits would poison them all.
        if (!e && (lo != lo || hi != hi))
            e = CError::add(nullptr, ZYN_HERE, CString(),
                            "@zynstr_CAudioParamInfo_load_LimitError Invalid limits in element %1.", CString::fromInt(k));
        if (e)
            return CError::add(e, ZYN_HERE);
        m_minValues.add(lo);
        m_maxValues.add(hi);
    }
    // The names are resolved only after the whole list has been read, and into an emptied list,
    // because parseConverterNames appends.
    m_converters.clear();
    if (CError* e = parseConverterNames())
        return CError::add(e, ZYN_HERE);
    if (CError* e = loadDefaults(in))
        return CError::add(e, ZYN_HERE);
    // Set last, so a description counts as valid only when its converters and defaults have loaded
    // too.
    m_valid = true;
    return nullptr;
}

} // namespace zyn
