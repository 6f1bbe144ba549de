#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

// A test-only reader of compiled definition documents. It walks the whole
// document, checks every offset, index and length against the bytes that are
// there, requires the walk to end on the last byte, and renders the tree as
// indented text so a test can compare it with what the readable document says:
//
//   element
//     attr <name> = "<value>"
//     child <tag> "<name>"
//       element ...
//     child template "<name>"
//       template <root tag>
//         element ...
//
// Malformed input throws std::runtime_error.
class CCompiledDefinitionDump
{
public:
    CCompiledDefinitionDump(const unsigned char* data, size_t size);

    const std::vector<std::string>& strings() const { return m_strings; }
    uint32_t rootTag() const { return m_rootTag; }
    const std::string& text() const { return m_text; }

private:
    std::vector<std::string> m_strings;
    uint32_t m_rootTag = 0;
    std::string m_text;
};

} // namespace zyn
