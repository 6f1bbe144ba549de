/*
 * Keeps a template's body bytes together with a counted reference to the string table they index.
 */
#include "Core/CTemplateDef.h"

#include "Core/CDefStringTable.h"

namespace zyn {

CTemplateDef::CTemplateDef(CDefStringTable& strings, const CString& rootTag, const uint8_t* body, uint32_t length,
                           bool inPlace)
    : m_inPlace(inPlace)
    , m_body(body)
    , m_length(length)
    , m_rootTag(rootTag)
    , m_strings(&strings)
{
    strings.addRef();
    if (!inPlace) {
        m_bodyCopy.set(body, int32_t(length));
        // From here on the caller's bytes are no longer needed.
        m_body = m_bodyCopy.data();
    }
}

CTemplateDef::~CTemplateDef()
{
    m_strings->release();
}

} // namespace zyn
