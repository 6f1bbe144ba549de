/*
 * Walks an element tree and throws a CToolError at the first place that breaks the schema.
 * validate() drives it: index() flattens the tree into m_nodes, with parent links and a map from
 * element to position, then the templates are gathered, and then the fixed paths and the single
 * elements are checked. childNamed(), resolve() and the order test on live references read those
 * tables, so indexing has to come first. The tables are appended to and not cleared, so one object
 * serves one validate() call.
 */
#include "CDefinitionValidator.h"

#include "../common/CToolError.h"

#include <algorithm>

namespace zyn {
namespace {

[[noreturn]] void invalidAt(const CXmlElement& element, const std::string& message)
{
    throw CToolError(element.file, element.line, message);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A missing attribute arrives as null and counts as false, as does any other spelling, such as
// "TRUE" or "yes".
bool isTrue(const std::string* value)
{
    return value && (*value == "true" || *value == "1");
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

} // namespace

CDefinitionValidator::CDefinitionValidator(const CDefinitionSchema& schema, const CXmlElement& root)
    : m_schema(schema)
    , m_root(root)
{
}

void CDefinitionValidator::validate()
{
    index(m_root, nullptr, false);
    // Only named templates directly under the root enter the table that the "-tag" check reads. If
    // two share a name, emplace keeps the first.
    for (const auto& child : m_root.children)
        if (child->tag == "template")
            if (const std::string* name = child->findAttribute("name"))
                m_templates.emplace(*name, child.get());
    checkFixedPaths();
    // The root itself is exempt: its tag needs no class and its attributes are not checked.
    for (const Node& node : m_nodes)
        if (node.element != &m_root)
            checkElement(node);
}

// Numbers the elements in pre-order: a parent comes before its children, and a whole subtree
// before the next sibling. A lower order therefore means an earlier start tag, which is what
// checkLiveReferences() compares.
void CDefinitionValidator::index(const CXmlElement& element, const Node* parent, bool inTemplate)
{
    Node node;
    node.element = &element;
    node.parent = parent;
    node.order = int(m_nodes.size());
    node.inTemplate = inTemplate || element.tag == "template";
    m_nodes.push_back(node);
    // The children keep this pointer as their parent while more nodes are appended. That works
    // because push_back on a deque leaves existing elements where they are; a vector could move
    // them.
    const Node* self = &m_nodes.back();
    m_nodeOf[&element] = m_nodes.size() - 1;
    for (const auto& child : element.children)
        index(*child, self, self->inTemplate);
}

std::string CDefinitionValidator::describe(const Node& node) const
{
    const std::string* name = node.element->findAttribute("name");
    // The direct child of a template that has no name of its own is reported under the template's
    // name.
    if (!name && node.parent && node.parent->element->tag == "template")
        name = node.parent->element->findAttribute("name");
    return "<" + node.element->tag + ">" + (name ? " '" + *name + "'" : std::string());
}

void CDefinitionValidator::checkElement(const Node& node)
{
    const CXmlElement& element = *node.element;
    if (element.tag != "template" && element.tag != "content" && !m_schema.findClass(element.tag))
        invalidAt(element, "unknown tag <" + element.tag + ">: the schema " + m_schema.file() +
                               " describes no class of that tag");
    for (const CXmlElement::Attribute& attribute : element.attributes)
    {
        // A value with '{' is not final text yet, so it cannot be compared with keywords or
        // template names. Live references in it are still checked below.
        const bool isReference = attribute.value.find('{') != std::string::npos;
        if (!isReference)
        {
            for (const CDefinitionSchema::Keyword& keyword : m_schema.keywords())
            {
                if (keyword.attribute != attribute.name)
                    continue;
                // A keyword without tags applies to the attribute on any element; one with tags
                // applies to those tags alone.
                if (!keyword.tags.empty() &&
                    std::find(keyword.tags.begin(), keyword.tags.end(), element.tag) == keyword.tags.end())
                    continue;
                // An empty value passes here, and the "-tag" check below lets it pass too.
                if (!attribute.value.empty() &&
                    std::find(keyword.values.begin(), keyword.values.end(), attribute.value) == keyword.values.end())
                    invalidAt(element, "'" + attribute.name + "' of " + describe(node) + " is '" + attribute.value +
                                           "'; expected one of: " + joined(keyword.values));
            }
            if (endsWith(attribute.name, "-tag") && !attribute.value.empty() && !m_templates.count(attribute.value))
                invalidAt(element, "'" + attribute.name + "' of " + describe(node) + " names '" + attribute.value +
                                       "', which is no template of the document");
        }
        if (!node.inTemplate)
            checkLiveReferences(node, attribute);
    }
    if (isTrue(element.findAttribute("is-root-view")))
        checkWindowRoot(node);
}

void CDefinitionValidator::checkWindowRoot(const Node& node)
{
    const CXmlElement& element = *node.element;
    const CDefinitionSchema::Renderer& renderer = m_schema.renderer();
    // Without a renderer tag in the schema there is nothing to demand of window roots.
    if (renderer.tag.empty())
        return;
    // Position matters: a matching renderer that stands second is refused, because only the front
    // child is looked at.
    const CXmlElement* first = element.children.empty() ? nullptr : element.children.front().get();
    const std::string* firstName = first ? first->findAttribute("name") : nullptr;
    if (!first || first->tag != renderer.tag || !firstName || *firstName != renderer.name)
        invalidAt(element, "window root " + describe(node) + " must hold <" + renderer.tag + " name=\"" +
                               renderer.name + "\"> as its first child");
    // Works on a copy, since popup windows and windows with a stored position add their own timers
    // to the basic list. A window that is both needs all three sets.
    std::vector<std::string> timers = renderer.timers;
    if (isTrue(element.findAttribute("is-popup-window")))
        timers.insert(timers.end(), renderer.popupTimers.begin(), renderer.popupTimers.end());
    if (isTrue(element.findAttribute("is-window-position-stored")))
        timers.insert(timers.end(), renderer.storedTimers.begin(), renderer.storedTimers.end());
    for (const std::string& timer : timers)
    {
        // Timers may stand in any order among the renderer's direct children; deeper ones do not
        // count.
        const bool held = std::any_of(first->children.begin(), first->children.end(), [&](const auto& child) {
            const std::string* name = child->findAttribute("name");
            return child->tag == renderer.timerTag && name && *name == timer;
        });
        if (!held)
            invalidAt(*first, "the renderer of window root " + describe(node) + " lacks its timer <" +
                                  renderer.timerTag + " name=\"" + timer + "\">");
    }
}

void CDefinitionValidator::checkLiveReferences(const Node& node, const CXmlElement::Attribute& attribute)
{
    const std::string& text = attribute.value;
    // One value may hold several live references, so the search resumes just behind each "{*"
    // found.
    for (size_t at = text.find("{*"); at != std::string::npos; at = text.find("{*", at + 2))
    {
        const size_t close = text.find('}', at);
        const std::string reference = text.substr(at, close == std::string::npos ? std::string::npos : close - at + 1);
        const size_t blank = text.find(' ', at);
        const size_t end = std::min(blank, close);
        const std::string path = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        // Shared objects and computed paths live outside this document.
        if (path.find("::") != std::string::npos || path.find_first_of("?#{$") != std::string::npos)
            continue;
        const bool pathForm = path.rfind('/', 0) == 0;
        const Node* source = nullptr;
        if (pathForm)
            source = resolve(&node, path.substr(1));
        else // a child of the object or of one of its ancestors
            for (const Node* holder = &node; holder && !source; holder = holder->parent)
                source = childNamed(holder, path);
        if (!source)
        {
            if (pathForm)
                invalidAt(*node.element, "live reference '" + reference + "' of " + describe(node) +
                                             " names no element of the document");
            continue; // relative names may be made at run time
        }
        // Equal orders pass, so an element may refer to itself. A source of order 7 used by an
        // element of order 5 is refused; an ancestor passes, as it is numbered before its
        // descendants.
        if (source->order > node.order)
            invalidAt(*node.element, "live reference '" + reference + "' of " + describe(node) +
                                         " comes before its source " + describe(*source) + " (line " +
                                         std::to_string(source->element->line) + "), which must come first");
    }
}

// Returns the first child of that name. Templates are skipped, so a path cannot lead into their
// content. The parent must be non-null and already indexed, or at() throws.
const CDefinitionValidator::Node* CDefinitionValidator::childNamed(const Node* parent, const std::string& name) const
{
    for (const auto& child : parent->element->children)
    {
        const std::string* childName = child->findAttribute("name");
        if (childName && *childName == name && child->tag != "template")
            return &m_nodes[m_nodeOf.at(child.get())];
    }
    return nullptr;
}

const CDefinitionValidator::Node* CDefinitionValidator::resolve(const Node* from, const std::string& path) const
{
    // As the loader walks object paths: a leading '.' or '^' starts at the
    // object, anything else at the root; '^' steps to the parent, '.' parts names.
    if (path.empty())
        return nullptr;
    const Node* root = &m_nodes.front();
    const Node* at = path[0] == '.' || path[0] == '^' ? from : root;
    size_t nameStart = 0;
    // Walks "a.b" as follows: the '.' at 1 looks up "a" under the root and moves nameStart to 2,
    // and the rest, "b", is looked up after the loop. "^.b" steps to the parent, finds no name
    // before the '.', and then looks up "b" there. The walk stops once a step yields null, for
    // instance '^' at the root.
    for (size_t i = 0; i < path.size() && at; ++i)
    {
        const char c = path[i];
        if (c == '/')
        {
            at = root;
            nameStart = i + 1;
        }
        else if (c == '^')
        {
            at = at->parent;
            nameStart = i + 1;
        }
        else if (c == '.')
        {
            if (i > nameStart)
                at = childNamed(at, path.substr(nameStart, i - nameStart));
            nameStart = i + 1;
        }
    }
    if (at && nameStart < path.size())
        at = childNamed(at, path.substr(nameStart));
    return at;
}

void CDefinitionValidator::checkFixedPaths()
{
    for (const CDefinitionSchema::FixedPath& fixed : m_schema.fixedPaths())
    {
        const Node* node = resolve(&m_nodes.front(), fixed.path);
        if (!node)
            invalidAt(m_root, "fixed path '" + fixed.path + "' is missing (" + m_schema.file() + ":" +
                                  std::to_string(fixed.line) + " needs it)");
        const CDefinitionSchema::Class* found = m_schema.findClass(node->element->tag);
        // This check runs before checkElement(), so the tag may still be unknown to the schema.
        // The "?" stands in for its class in the comparison and the message.
        const std::string className = found ? found->className : std::string("?");
        if (className != fixed.className)
            invalidAt(*node->element, "fixed path '" + fixed.path + "' is <" + node->element->tag + ">, of class " +
                                          className + "; it must be of class " + fixed.className);
    }
}

} // namespace zyn
