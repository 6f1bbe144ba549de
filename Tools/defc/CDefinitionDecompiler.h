#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zyn {

// Turns a compiled definition document back into readable XML that compiles
// to the same bytes: child entries become elements with their entry name as
// "name", template records become <template name="...">, the nameless root
// becomes <document>. For tests and for comparing builds. Bytes that are no
// compiled document (an offset, index or length outside them, or bytes left
// over) are a CToolError naming the file and the byte.
class CDefinitionDecompiler
{
public:
    CDefinitionDecompiler(std::string fileName, std::string_view bytes);

    std::string decompile();

private:
    [[noreturn]] void fail(const std::string& message) const;
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    const std::string& string(uint32_t index);
    void writeElement(std::string& out, const std::string& tag, const std::string& name, int depth);
    void writeTemplate(std::string& out, const std::string& name, int depth);

    std::string m_fileName;
    std::string_view m_bytes;
    size_t m_pos = 0;
    std::vector<std::string> m_strings;
};

} // namespace zyn
