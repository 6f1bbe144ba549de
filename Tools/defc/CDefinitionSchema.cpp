#include "CDefinitionSchema.h"
#include "CXmlReader.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"

#include <algorithm>
#include <sstream>

namespace zyn {
namespace {

[[noreturn]] void schemaFail(const CXmlElement& element, const std::string& message)
{
    throw CToolError(element.file, element.line, message);
}

const std::string& schemaText(const CXmlElement& element, const char* name)
{
    const std::string* value = element.findAttribute(name);
    if (!value || value->empty())
        schemaFail(element, "<" + element.tag + "> needs a non-empty \"" + name + "\"");
    return *value;
}

std::vector<std::string> schemaWords(const CXmlElement& element, const char* name)
{
    std::vector<std::string> words;
    if (const std::string* text = element.findAttribute(name))
    {
        std::istringstream in(*text);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return words;
}

} // namespace

CDefinitionSchema CDefinitionSchema::read(const std::string& path)
{
    const std::string text = CToolFile::read(path);
    const std::unique_ptr<CXmlElement> root = CXmlReader(path, text).readDocument();
    if (root->tag != "schema")
        schemaFail(*root, "a schema's root is <schema>, not <" + root->tag + ">");
    CDefinitionSchema schema;
    schema.m_file = path;
    std::map<std::string, const CXmlElement*> byTag;
    bool rendererSeen = false;
    for (const auto& child : root->children)
    {
        const CXmlElement& element = *child;
        if (element.tag == "class")
        {
            const std::string& tag = schemaText(element, "tag");
            if (byTag.count(tag))
                schemaFail(element, "class '" + tag + "' is described twice");
            byTag[tag] = &element;
        }
        else if (element.tag == "keyword")
            schema.m_keywords.push_back(
                {schemaText(element, "attr"), schemaWords(element, "tags"), schemaWords(element, "values")});
        else if (element.tag == "path")
            schema.m_paths.push_back({schemaText(element, "path"), schemaText(element, "class"), element.line});
        else if (element.tag == "renderer")
        {
            if (rendererSeen)
                schemaFail(element, "the schema describes the renderer twice");
            rendererSeen = true;
            schema.m_renderer = {schemaText(element, "tag"),           schemaText(element, "name"),
                                 schemaText(element, "timer-tag"),     schemaWords(element, "timers"),
                                 schemaWords(element, "popup-timers"), schemaWords(element, "stored-timers")};
        }
        else
            schemaFail(element, "a schema holds <class>, <keyword>, <path> and <renderer>, not <" + element.tag + ">");
    }
    for (const auto& [tag, element] : byTag)
    {
        std::vector<std::string> resolving;
        schema.readClass(*element, byTag, resolving);
    }
    return schema;
}

void CDefinitionSchema::readClass(const CXmlElement& element, const std::map<std::string, const CXmlElement*>& byTag,
                                  std::vector<std::string>& resolving)
{
    const std::string& tag = schemaText(element, "tag");
    if (m_classes.count(tag))
        return;
    if (std::find(resolving.begin(), resolving.end(), tag) != resolving.end())
        schemaFail(element, "class '" + tag + "' extends itself");
    resolving.push_back(tag);
    Class made;
    made.className = schemaText(element, "class");
    if (const std::string* base = element.findAttribute("extends"))
    {
        const auto found = byTag.find(*base);
        if (found == byTag.end())
            schemaFail(element, "class '" + tag + "' extends '" + *base + "', which the schema does not describe");
        readClass(*found->second, byTag, resolving);
        made.defaults = m_classes.at(*base).defaults;
    }
    for (const auto& child : element.children)
    {
        if (child->tag != "attr")
            schemaFail(*child, "a <class> holds <attr> defaults, not <" + child->tag + ">");
        const std::string& name = schemaText(*child, "name");
        const std::string* value = child->findAttribute("value");
        if (!value)
            schemaFail(*child, "default '" + name + "' of class '" + tag + "' has no \"value\"");
        const auto same = std::find_if(made.defaults.begin(), made.defaults.end(),
                                       [&](const CXmlElement::Attribute& a) { return a.name == name; });
        if (same != made.defaults.end())
            same->value = *value;
        else
            made.defaults.push_back({name, *value});
    }
    resolving.pop_back();
    m_classes.emplace(tag, std::move(made));
}

const CDefinitionSchema::Class* CDefinitionSchema::findClass(const std::string& tag) const
{
    const auto found = m_classes.find(tag);
    return found == m_classes.end() ? nullptr : &found->second;
}

void CDefinitionSchema::applyDefaults(CXmlElement& root) const
{
    for (const auto& child : root.children)
    {
        CXmlElement& element = *child;
        if (element.tag != "template")
            if (const Class* found = findClass(element.tag))
            {
                std::vector<CXmlElement::Attribute> merged;
                for (const CXmlElement::Attribute& fallback : found->defaults)
                    if (!element.findAttribute(fallback.name))
                        merged.push_back(fallback);
                if (!merged.empty())
                {
                    merged.insert(merged.end(), element.attributes.begin(), element.attributes.end());
                    element.attributes = std::move(merged);
                }
            }
        applyDefaults(element);
    }
}

} // namespace zyn
