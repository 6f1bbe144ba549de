#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CMemoryBlock.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CDefStringTable;

// A run-time template: a subtree of a compiled definition kept unbuilt,
// owned by its template holder object. The body is a tag index followed by
// the template's root element; its string indexes refer to the table.
class CTemplateDef : public CCheckedObject
{
public:
    // Takes a reference to the table. A body in place keeps pointing into
    // the document (an embedded resource lives as long as the library);
    // otherwise it is copied.
    CTemplateDef(CDefStringTable& strings, const CString& rootTag, const uint8_t* body, uint32_t length,
                 bool inPlace);
    ~CTemplateDef() override;
    CTemplateDef(const CTemplateDef&) = delete;
    CTemplateDef& operator=(const CTemplateDef&) = delete;

    const uint8_t* body() const { return m_body; }
    uint32_t length() const { return m_length; }
    bool inPlace() const { return m_inPlace; }
    const CString& rootTag() const { return m_rootTag; }
    CDefStringTable& strings() const { return *m_strings; }

private:
    CMemoryBlock m_bodyCopy;
    bool m_inPlace;
    const uint8_t* m_body;
    uint32_t m_length;
    CString m_rootTag;
    CDefStringTable* m_strings;
};

} // namespace zyn
