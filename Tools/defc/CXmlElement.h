#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zyn {

// One element of a readable definition document, as the reader found it.
class CXmlElement
{
public:
    struct Attribute
    {
        std::string name;
        std::string value;
    };

    // The value of an attribute, or null when the element has none of that name.
    const std::string* findAttribute(const std::string& name) const
    {
        for (const Attribute& attribute : attributes)
            if (attribute.name == name)
                return &attribute.value;
        return nullptr;
    }

    std::string tag;
    std::string file; // the file it was read from (includes bring others)
    int line = 0; // where the start tag begins
    std::vector<Attribute> attributes; // in document order
    std::vector<std::unique_ptr<CXmlElement>> children;
};

} // namespace zyn
