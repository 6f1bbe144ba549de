#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "UI/CUIParamUpdateHandler.h"

namespace zyn {

// The element "ui:ui-param-converter": copies the plain value of its
// ui-param child into the attribute "attr" of the object "target", with its
// handler run at once: as an integer (rounded halves away from zero,
// saturated, plus "incr"; with "is-ignore-negative" a negative result is not
// written) when "is-integer", else as a real number plus "incr". So an
// element whose attribute has no parameter binding of its own follows a
// parameter, as a value list's "value-count" follows the band count.
class CUIParamConverter : public CObject, public CUIParamUpdateHandler
{
public:
    CUIParamConverter() = default;
    ~CUIParamConverter() override = default;

    // Reads "is-integer" and "is-ignore-negative", once.
    ZYN_MUST_CHECK CError* init() override;

    bool isInteger() const { return m_isInteger; }
    bool isIgnoreNegative() const { return m_isIgnoreNegative; }

protected:
    // Sets the target's attribute from the first reported element.
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;

private:
    bool m_isIgnoreNegative = false;
    bool m_isInteger = false;
};

} // namespace zyn
