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

    // What a compiled document holds, for the statistics line.
    struct Statistics
    {
        size_t bytes = 0;
        size_t strings = 0;
        size_t poolBytes = 0;
        size_t rootChildren = 0;
        size_t elements = 0; // the root and template roots included
        size_t templates = 0;
        size_t pairs = 0;
        size_t emptyPairs = 0;
        size_t falsePairs = 0;

        // "<n> bytes, <n> strings (pool <n> bytes), <n> root children, <n> elements, <n> templates,
        // <n> attribute pairs (<n> empty, <n> "false")"
        std::string line() const;
    };

    std::string compile(const CXmlElement& root);
    const Statistics& statistics() const { return m_statistics; }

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
    Statistics m_statistics;
};

} // namespace zyn
