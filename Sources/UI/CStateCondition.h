#pragma once

#include "Core/CArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// One comparison of a state switch: the value of one element of a watched
// input, rounded half away from zero, is one of the listed values (or, when
// negated, none of them).
class CStateCondition
{
public:
    // The full name of the watched input.
    const CString& inputName() const { return m_inputName; }
    void setInputName(const CString& name) { m_inputName = name; }
    int32_t element() const { return m_element; }
    void setElement(int32_t element) { m_element = element; }
    bool isNegated() const { return m_isNegated; }
    void setNegated() { m_isNegated = true; }
    const CArray<int32_t>& values() const { return m_values; }
    void addValue(int32_t value) { m_values.add(value); }

    // Compared as doubles, so that a value beyond the integer range matches
    // no listed value; not a number matches none either.
    bool holdsFor(double value) const;

private:
    CString m_inputName;
    int32_t m_element = 0;
    bool m_isNegated = false;
    CArray<int32_t> m_values;
};

} // namespace zyn
