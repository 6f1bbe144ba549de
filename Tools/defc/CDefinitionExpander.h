#pragma once

#include "CXmlElement.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zyn {

// Reads a readable definition document with everything that exists only at
// build time resolved, so the compiler sees plain elements:
//
//   <include href="part.xml"/>      the children of part.xml's root, spliced in
//                                   place; paths are relative to the including
//                                   file, and a file may not include itself
//   <macro name="m" params="a b=1"> a compile-time macro: its body elements are
//     ...body...                    written wherever <use macro="m" a="..."/>
//   </macro>                        stands, with "$(a)" replaced in attribute
//                                   values; a parameter without "="
//                                   must be given; <slot/> in the body takes
//                                   the children of the <use>
//   <schema href="schema.xml"/>     (a child of the root) the defaults and
//                                   validation schema of the document
//
// Macros are known from their definition on, in document order, and may use
// macros defined before them. Every failure is a CToolError at the element
// that caused it, naming the file it stands in.
class CDefinitionExpander
{
public:
    std::unique_ptr<CXmlElement> expand(const std::string& path);

    // The schema the document names, resolved against the document's folder;
    // empty when it names none.
    const std::string& schemaPath() const { return m_schemaPath; }
    // Every file read, the document first (for build dependencies).
    const std::vector<std::string>& filesRead() const { return m_filesRead; }

private:
    struct Macro
    {
        const CXmlElement* definition = nullptr;
        std::vector<std::pair<std::string, std::optional<std::string>>> params; // name, default
        bool hasSlot = false;
    };

    std::unique_ptr<CXmlElement> readFile(const std::string& path);
    void expandIncludes(CXmlElement& element, std::vector<std::string>& including);
    void expandMacros(CXmlElement& element, int depth);
    void defineMacro(std::unique_ptr<CXmlElement> definition);
    std::vector<std::unique_ptr<CXmlElement>> instantiate(const CXmlElement& use, int depth);
    void takeSchema(CXmlElement& root);

    std::map<std::string, Macro> m_macros;
    std::vector<std::unique_ptr<CXmlElement>> m_macroBodies; // the definitions, kept for their bodies
    std::string m_schemaPath;
    std::vector<std::string> m_filesRead;
};

} // namespace zyn
