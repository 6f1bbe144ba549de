#pragma once

#include "Audio/CAudioParamDataItem.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

// A text value; a clone keeps the text's width.
class CAudioParamDataItemString : public CAudioParamDataItem
{
public:
    CAudioParamDataItemString() = default;
    explicit CAudioParamDataItemString(const CString& text) : m_text(text) {}

    CAudioParamDataItem* clone() const override { return new CAudioParamDataItemString(m_text); }
    ZYN_MUST_CHECK CError* write(COutputStream& out) const override;
    ZYN_MUST_CHECK CError* read(CInputStream& in) override;
    int32_t getType() const override { return kString; }

    const CString& text() const { return m_text; }
    // Takes the other's width too, and keeps the room already held.
    void setText(const CString& text) { m_text = text; }

private:
    CString m_text;
};

} // namespace zyn
