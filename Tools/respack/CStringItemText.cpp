/*
 * Turns a file's text into a payload in order: trim one line end, check the UTF-8, write the
 * stream string; bad input throws CToolError.
 */
#include "CStringItemText.h"

#include "CStreamString.h"

#include "../common/CByteBuffer.h"
#include "../common/CToolError.h"
#include "../common/CUtf8.h"

namespace zyn {

std::string CStringItemText::encode(std::string_view text, const std::string& fileName)
{
    // "a\r\n" gives "a", "a\n\n" keeps one "\n", and a lone "\n" gives an empty value.
    if (text.size() >= 1 && text.back() == '\n')
        text.remove_suffix(text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1);
    const size_t bad = CUtf8::findInvalid(text);
    if (bad != std::string_view::npos)
        throw CToolError::atOffset(fileName, text, bad, "the value is not valid UTF-8");
    CByteBuffer payload;
    // The limit counts bytes left after trimming, not characters.
    if (!CStreamString::append(payload, text))
        throw CToolError(fileName, "the value has " + std::to_string(text.size()) + " bytes; at most " +
                                       std::to_string(CStreamString::kMaxLength) + " can be read back");
    return payload.bytes();
}

} // namespace zyn
