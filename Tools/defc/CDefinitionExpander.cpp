#include "CDefinitionExpander.h"
#include "CXmlReader.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace zyn {
namespace {

// Macros expanding macros deeper than this are taken for a macro that uses itself.
const int kMaxMacroDepth = 16;

[[noreturn]] void failAt(const CXmlElement& element, const std::string& message)
{
    throw CToolError(element.file, element.line, message);
}

bool isNamespaceAttribute(const std::string& name)
{
    return name == "xmlns" || name.compare(0, 6, "xmlns:") == 0;
}

// The attributes of a directive element, which takes exactly the names given.
void requireOnly(const CXmlElement& element, std::initializer_list<const char*> allowed)
{
    for (const CXmlElement::Attribute& attribute : element.attributes)
    {
        if (isNamespaceAttribute(attribute.name))
            continue;
        bool known = false;
        for (const char* name : allowed)
            known = known || attribute.name == name;
        if (!known)
            failAt(element, "<" + element.tag + "> takes no attribute '" + attribute.name + "'");
    }
}

const std::string& requireAttribute(const CXmlElement& element, const char* name)
{
    const std::string* value = element.findAttribute(name);
    if (!value || value->empty())
        failAt(element, "<" + element.tag + "> needs a non-empty \"" + name + "\"");
    return *value;
}

std::string resolveBeside(const CXmlElement& element, const std::string& href)
{
    const std::filesystem::path relative(href);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        failAt(element, "'" + href + "' must be a path relative to the file that names it");
    const std::filesystem::path base = std::filesystem::path(element.file).parent_path();
    return (base / relative).lexically_normal().generic_string();
}

// The "$(name)" parameters of a text, in order.
std::vector<std::string> parameterUses(const std::string& text)
{
    std::vector<std::string> uses;
    for (size_t at = text.find("$("); at != std::string::npos; at = text.find("$(", at + 2))
    {
        const size_t end = text.find(')', at + 2);
        uses.push_back(end == std::string::npos ? std::string() : text.substr(at + 2, end - at - 2));
    }
    return uses;
}

std::string substitute(const std::string& text, const std::map<std::string, std::string>& values)
{
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("$(", from); at != std::string::npos; at = text.find("$(", from))
    {
        const size_t end = text.find(')', at + 2);
        out.append(text, from, at - from);
        out += values.at(text.substr(at + 2, end - at - 2));
        from = end + 1;
    }
    return out + text.substr(from);
}

std::unique_ptr<CXmlElement> copyWith(const CXmlElement& source, const std::map<std::string, std::string>& values)
{
    auto copy = std::make_unique<CXmlElement>();
    copy->tag = source.tag;
    copy->file = source.file;
    copy->line = source.line;
    for (const CXmlElement::Attribute& attribute : source.attributes)
        copy->attributes.push_back({substitute(attribute.name, values), substitute(attribute.value, values)});
    for (const auto& child : source.children)
        copy->children.push_back(copyWith(*child, values));
    return copy;
}

bool holdsSlot(const CXmlElement& element)
{
    return std::any_of(element.children.begin(), element.children.end(),
                       [](const auto& child) { return child->tag == "slot" || holdsSlot(*child); });
}

// Puts the children of `use` where the copy holds its <slot/>.
void fillSlot(CXmlElement& element, std::vector<std::unique_ptr<CXmlElement>>& filling)
{
    for (size_t i = 0; i < element.children.size(); ++i)
    {
        if (element.children[i]->tag != "slot")
        {
            fillSlot(*element.children[i], filling);
            continue;
        }
        const size_t count = filling.size();
        element.children.erase(element.children.begin() + long(i));
        element.children.insert(element.children.begin() + long(i), std::make_move_iterator(filling.begin()),
                                std::make_move_iterator(filling.end()));
        filling.clear();
        i += count;
        i -= 1;
    }
}

} // namespace

std::unique_ptr<CXmlElement> CDefinitionExpander::expand(const std::string& path)
{
    std::unique_ptr<CXmlElement> root = readFile(path);
    std::vector<std::string> including{std::filesystem::path(path).lexically_normal().generic_string()};
    takeSchema(*root);
    expandIncludes(*root, including);
    expandMacros(*root, 0);
    return root;
}

std::unique_ptr<CXmlElement> CDefinitionExpander::readFile(const std::string& path)
{
    const std::string text = CToolFile::read(path);
    m_filesRead.push_back(path);
    return CXmlReader(path, text).readDocument();
}

void CDefinitionExpander::takeSchema(CXmlElement& root)
{
    for (size_t i = 0; i < root.children.size(); ++i)
    {
        const CXmlElement& child = *root.children[i];
        if (child.tag != "schema")
            continue;
        requireOnly(child, {"href"});
        if (!m_schemaPath.empty())
            failAt(child, "the document names a second <schema>");
        if (!child.children.empty())
            failAt(child, "<schema> holds no elements: it names the schema file");
        m_schemaPath = resolveBeside(child, requireAttribute(child, "href"));
        root.children.erase(root.children.begin() + long(i));
        --i;
    }
}

void CDefinitionExpander::expandIncludes(CXmlElement& element, std::vector<std::string>& including)
{
    for (size_t i = 0; i < element.children.size(); ++i)
    {
        CXmlElement& child = *element.children[i];
        if (child.tag == "schema")
            failAt(child, "<schema> must be a child of the document's root");
        if (child.tag != "include")
        {
            expandIncludes(child, including);
            continue;
        }
        requireOnly(child, {"href"});
        if (!child.children.empty())
            failAt(child, "<include> holds no elements");
        const std::string path = resolveBeside(child, requireAttribute(child, "href"));
        if (std::find(including.begin(), including.end(), path) != including.end())
            failAt(child, "'" + path + "' includes itself");
        if (!std::filesystem::is_regular_file(path))
            failAt(child, "cannot read the included file '" + path + "'");
        std::unique_ptr<CXmlElement> part = readFile(path);
        for (const CXmlElement::Attribute& attribute : part->attributes)
            if (!isNamespaceAttribute(attribute.name))
                failAt(*part, "the root of an included file takes no attribute ('" + attribute.name +
                                  "'): only its children are included");
        including.push_back(path);
        expandIncludes(*part, including);
        including.pop_back();
        const size_t count = part->children.size();
        element.children.erase(element.children.begin() + long(i));
        element.children.insert(element.children.begin() + long(i), std::make_move_iterator(part->children.begin()),
                                std::make_move_iterator(part->children.end()));
        i += count;
        i -= 1;
    }
}

void CDefinitionExpander::defineMacro(std::unique_ptr<CXmlElement> definition)
{
    const CXmlElement& element = *definition;
    requireOnly(element, {"name", "params"});
    const std::string& name = requireAttribute(element, "name");
    if (const auto known = m_macros.find(name); known != m_macros.end())
        failAt(element, "macro '" + name + "' is defined twice (first on " + known->second.definition->file + ":" +
                            std::to_string(known->second.definition->line) + ")");
    Macro macro;
    macro.definition = &element;
    if (const std::string* params = element.findAttribute("params"))
    {
        std::istringstream words(*params);
        for (std::string word; words >> word;)
        {
            const size_t equals = word.find('=');
            const std::string param = word.substr(0, equals);
            if (param.empty() || param == "macro" || param.find_first_of("$()") != std::string::npos)
                failAt(element, "macro '" + name + "' has an unusable parameter name '" + param + "'");
            for (const auto& [known, value] : macro.params)
                if (known == param)
                    failAt(element, "macro '" + name + "' names parameter '" + param + "' twice");
            std::optional<std::string> fallback;
            if (equals != std::string::npos)
                fallback = word.substr(equals + 1);
            macro.params.emplace_back(param, fallback);
        }
    }
    // Every "$(...)" of the body names a parameter.
    const auto check = [&](const CXmlElement& body, const auto& self) -> void {
        if (body.tag == "macro")
            failAt(body, "macro '" + name + "' defines a macro inside itself: macros are defined at the top");
        for (const CXmlElement::Attribute& attribute : body.attributes)
            for (const std::string* text : {&attribute.name, &attribute.value})
                for (const std::string& use : parameterUses(*text))
                {
                    const bool known = std::any_of(macro.params.begin(), macro.params.end(),
                                                   [&](const auto& param) { return param.first == use; });
                    if (!known)
                        failAt(body, "macro '" + name + "' uses '$(" + use + ")', which is none of its parameters");
                }
        for (const auto& child : body.children)
            self(*child, self);
    };
    for (const auto& child : element.children)
        check(*child, check);
    macro.hasSlot = holdsSlot(element);
    m_macros.emplace(name, std::move(macro));
    m_macroBodies.push_back(std::move(definition));
}

std::vector<std::unique_ptr<CXmlElement>> CDefinitionExpander::instantiate(const CXmlElement& use, int depth)
{
    const std::string& name = requireAttribute(use, "macro");
    const auto found = m_macros.find(name);
    if (found == m_macros.end())
        failAt(use, "macro '" + name + "' is not defined before this <use>");
    const Macro& macro = found->second;
    if (depth >= kMaxMacroDepth)
        failAt(use, "macros nest deeper than " + std::to_string(kMaxMacroDepth) + " levels: does '" + name +
                        "' use itself?");
    std::map<std::string, std::string> values;
    for (const CXmlElement::Attribute& attribute : use.attributes)
    {
        if (attribute.name == "macro" || isNamespaceAttribute(attribute.name))
            continue;
        const bool known = std::any_of(macro.params.begin(), macro.params.end(),
                                       [&](const auto& param) { return param.first == attribute.name; });
        if (!known)
            failAt(use, "macro '" + name + "' has no parameter '" + attribute.name + "'");
        values[attribute.name] = attribute.value;
    }
    for (const auto& [param, fallback] : macro.params)
        if (!values.count(param))
        {
            if (!fallback)
                failAt(use, "macro '" + name + "' needs parameter '" + param + "'");
            values[param] = *fallback;
        }
    if (!use.children.empty() && !macro.hasSlot)
        failAt(use, "macro '" + name + "' has no <slot/> for the elements inside this <use>");

    std::vector<std::unique_ptr<CXmlElement>> filling;
    for (const auto& child : use.children)
        filling.push_back(copyWith(*child, {}));
    CXmlElement holder;
    for (const auto& child : macro.definition->children)
        holder.children.push_back(copyWith(*child, values));
    fillSlot(holder, filling);
    expandMacros(holder, depth + 1);
    return std::move(holder.children);
}

void CDefinitionExpander::expandMacros(CXmlElement& element, int depth)
{
    for (size_t i = 0; i < element.children.size(); ++i)
    {
        CXmlElement& child = *element.children[i];
        if (child.tag == "macro")
        {
            if (depth > 0)
                failAt(child, "a macro cannot define a macro");
            std::unique_ptr<CXmlElement> definition = std::move(element.children[i]);
            element.children.erase(element.children.begin() + long(i));
            defineMacro(std::move(definition));
            --i;
            continue;
        }
        if (child.tag == "slot")
            failAt(child, "<slot/> stands only inside a macro");
        if (child.tag != "use")
        {
            expandMacros(child, depth);
            continue;
        }
        std::vector<std::unique_ptr<CXmlElement>> made = instantiate(child, depth);
        const size_t count = made.size();
        element.children.erase(element.children.begin() + long(i));
        element.children.insert(element.children.begin() + long(i), std::make_move_iterator(made.begin()),
                                std::make_move_iterator(made.end()));
        i += count;
        i -= 1;
    }
}

} // namespace zyn
