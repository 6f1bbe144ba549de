#pragma once

#include "CStringPool.h"
#include "CXmlElement.h"

#include "../common/CByteBuffer.h"

#include <cstdint>
#include <string>

namespace zyn {

// Turns a readable definition document into the compiled form the definition
// loader reads in place: string pool, root tag (always string 0), then the root
// element. A child's "name" attribute becomes the name of its child entry; an
// element tagged "template" holds exactly one element, which becomes the body
// of a template record under the template's name. Namespace declarations
// ("xmlns", "xmlns:*") only serve XML editors and are dropped.
class CDefinitionCompiler
{
public:
    explicit CDefinitionCompiler(std::string fileName);

    std::string compile(const CXmlElement& root);

private:
    enum class NameRule
    {
        entryName, // a child entry: "name" names the entry
        noName     // the document root or a template's root: named by whoever builds it
    };

    [[noreturn]] void fail(const CXmlElement& element, const std::string& message) const;
    uint16_t stringIndex(const CXmlElement& element, const std::string& text);
    void writeElement(CByteBuffer& out, const CXmlElement& element, NameRule rule);
    void writeTemplate(CByteBuffer& out, const CXmlElement& holder);

    std::string m_fileName;
    CStringPool m_pool;
};

} // namespace zyn
