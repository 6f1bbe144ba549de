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
    // Takes the other's width too; a text that fits the room held goes into
    // it without taking or freeing memory.
    void setText(const CString& text)
    {
        if (!m_text.assignInPlace(text))
            m_text = text;
    }
    // Room for a text of that many bytes with its terminator.
    void reserveRoom(int32_t bytes) { m_text.reserveBytes(bytes); }

private:
    CString m_text;
};

} // namespace zyn
