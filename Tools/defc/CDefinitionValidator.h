#pragma once

#include "CDefinitionSchema.h"
#include "CXmlElement.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace zyn {

// Checks an expanded document (defaults written) against its schema, so that
// a mistake fails the build instead of the editor at run time:
// - every tag is a class of the schema ("template" and "content" aside);
// - keyword attributes hold one of their values;
// - every "*-tag" attribute names a template of the document;
// - the fixed paths exist and are of their classes;
// - every window root ("is-root-view") holds the renderer as its first child,
//   with the renderer's timers;
// - the source of every live reference "{*path attr}" outside the templates
//   comes earlier in document order, since the loader links it when the
//   text is stored.
// Values holding a reference ("{") are not checked as keywords or tags. The
// first fault found is a CToolError at the element that holds it.
class CDefinitionValidator
{
public:
    CDefinitionValidator(const CDefinitionSchema& schema, const CXmlElement& root);

    void validate();

private:
    struct Node
    {
        const CXmlElement* element = nullptr;
        const Node* parent = nullptr;
        int order = 0;
        bool inTemplate = false;
    };

    void index(const CXmlElement& element, const Node* parent, bool inTemplate);
    void checkElement(const Node& node);
    void checkWindowRoot(const Node& node);
    void checkLiveReferences(const Node& node, const CXmlElement::Attribute& attribute);
    void checkFixedPaths();
    // Null when the document holds no such element.
    const Node* resolve(const Node* from, const std::string& path) const;
    const Node* childNamed(const Node* parent, const std::string& name) const;
    std::string describe(const Node& node) const;

    const CDefinitionSchema& m_schema;
    const CXmlElement& m_root;
    std::deque<Node> m_nodes; // document order; parents point into it
    std::map<const CXmlElement*, size_t> m_nodeOf;
    std::map<std::string, const CXmlElement*> m_templates;
};

} // namespace zyn
