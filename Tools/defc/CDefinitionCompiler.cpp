/*
 * Compiles an XML element tree into a binary document: the string pool, a root tag, then the
 * nodes, which refer to strings by 16-bit pool index. compile drives writeElement, which recurses
 * through the children and passes each template to writeTemplate, which in turn writes its root
 * through writeElement. All of them intern into the same pool and add to the same statistics.
 * Input that breaks a rule leaves through fail as a CToolError, so no partial document is
 * returned.
 */
#include "CDefinitionCompiler.h"

#include "../common/CToolError.h"

#include <vector>

namespace zyn {
namespace {

const char kTemplateTag[] = "template";
const char kNameAttribute[] = "name";
const uint8_t kElementNode = 0;
const uint8_t kTemplateRecord = 1;

bool isNamespaceDeclaration(const std::string& name)
{
    // The colon matters: "xmlns:a" is a declaration, while "xmlnsa" is an ordinary attribute.
    return name == "xmlns" || name.compare(0, 6, "xmlns:") == 0;
}

} // namespace

CDefinitionCompiler::CDefinitionCompiler(std::string fileName)
    : m_fileName(std::move(fileName))
{
}

void CDefinitionCompiler::fail(const CXmlElement& element, const std::string& message) const
{
    // An element that carries its own file name is reported there, since its line number counts in
    // that file.
    throw CToolError(element.file.empty() ? m_fileName : element.file, element.line, message);
}

std::string CDefinitionCompiler::Statistics::line() const
{
    return std::to_string(bytes) + " bytes, " + std::to_string(strings) + " strings (pool " +
           std::to_string(poolBytes) + " bytes), " + std::to_string(rootChildren) + " root children, " +
           std::to_string(elements) + " elements, " + std::to_string(templates) + " templates, " +
           std::to_string(pairs) + " attribute pairs (" + std::to_string(emptyPairs) + " empty, " +
           std::to_string(falsePairs) + " \"false\")";
}

std::string CDefinitionCompiler::compile(const CXmlElement& root)
{
    // The nodes are written first: the pool is complete only after them.
    CByteBuffer nodes;
    writeElement(nodes, root, NameRule::noName);
    CByteBuffer document;
    if (!m_pool.write(document))
        fail(root, "the string pool exceeds 4 GiB");
    m_statistics.poolBytes = document.size() - 8;
    document.appendU32(0); // root tag: the empty string
    document.appendBytes(nodes.bytes());
    m_statistics.bytes = document.size();
    m_statistics.strings = m_pool.count();
    m_statistics.rootChildren = root.children.size();
    return document.bytes();
}

uint16_t CDefinitionCompiler::stringIndex(const CXmlElement& element, const std::string& text)
{
    // Index 65535 is the last that fits, which allows 65536 distinct strings. Tags, names,
    // attribute names and values all share this limit.
    const uint32_t index = m_pool.intern(text);
    if (index > UINT16_MAX)
        fail(element, "more than 65536 distinct strings: compiled documents address strings with 16 bits");
    return static_cast<uint16_t>(index);
}

void CDefinitionCompiler::writeElement(CByteBuffer& out, const CXmlElement& element, NameRule rule)
{
    // noName marks the document root and a template's root, so a template can be neither the whole
    // document nor directly the root of another template.
    if (element.tag == kTemplateTag && rule == NameRule::noName)
        fail(element, "<template> cannot stand here: it must be a child of an element");
    // The kept attributes are gathered first because their count is written ahead of the pairs and
    // must leave out the skipped ones.
    std::vector<const CXmlElement::Attribute*> attributes;
    for (const CXmlElement::Attribute& attribute : element.attributes)
    {
        if (isNamespaceDeclaration(attribute.name))
            continue;
        if (attribute.name == kNameAttribute)
        {
            // The parent has already written this name in the child's entry, so it is not repeated
            // as a pair.
            if (rule == NameRule::entryName)
                continue;
            fail(element, "<" + element.tag +
                              "> cannot have a \"name\": the document root and a template's root are named "
                              "by the code that builds them");
        }
        attributes.push_back(&attribute);
    }
    if (attributes.size() > UINT16_MAX)
        fail(element, "<" + element.tag + "> has more than 65535 attributes");
    if (element.children.size() > UINT16_MAX)
        fail(element, "<" + element.tag + "> has more than 65535 children");

    out.appendU8(kElementNode);
    out.appendU16(static_cast<uint16_t>(attributes.size()));
    ++m_statistics.elements;
    m_statistics.pairs += attributes.size();
    for (const CXmlElement::Attribute* attribute : attributes)
    {
        m_statistics.emptyPairs += attribute->value.empty() ? 1 : 0;
        m_statistics.falsePairs += attribute->value == "false" ? 1 : 0;
        out.appendU16(stringIndex(element, attribute->name));
        out.appendU16(stringIndex(element, attribute->value));
    }
    out.appendU16(static_cast<uint16_t>(element.children.size()));
    for (const auto& child : element.children)
    {
        // Each child entry starts with its tag and name, ahead of the node or template record. A
        // child without a name gets the index of the empty string, the same as one with an empty
        // name.
        const std::string* name = child->findAttribute(kNameAttribute);
        out.appendU16(stringIndex(*child, child->tag));
        out.appendU16(stringIndex(*child, name ? *name : std::string()));
        if (child->tag == kTemplateTag)
            writeTemplate(out, *child);
        else
            writeElement(out, *child, NameRule::entryName);
    }
}

// Writes the record that follows a template's tag and name in its parent's entry: the kind byte,
// the root's tag, a byte length and the body. The holder itself gives no node, so it may carry
// nothing but its name and namespace declarations.
void CDefinitionCompiler::writeTemplate(CByteBuffer& out, const CXmlElement& holder)
{
    const std::string* name = holder.findAttribute(kNameAttribute);
    if (!name || name->empty())
        fail(holder, "<template> needs a non-empty \"name\"");
    for (const CXmlElement::Attribute& attribute : holder.attributes)
        if (attribute.name != kNameAttribute && !isNamespaceDeclaration(attribute.name))
            fail(holder, "<template> takes only a \"name\"; attribute '" + attribute.name +
                             "' belongs on the template's root element");
    if (holder.children.size() != 1)
        fail(holder, "<template name=\"" + *name + "\"> must hold exactly one element, the template's root");

    const CXmlElement& root = *holder.children.front();
    ++m_statistics.templates;
    const uint16_t rootTag = stringIndex(root, root.tag);
    out.appendU8(kTemplateRecord);
    out.appendU16(rootTag);
    // The body's length is known only after it is written, so four zero bytes hold its place until
    // the patch at the end.
    const size_t lengthOffset = out.size();
    out.appendU32(0);
    const size_t bodyStart = out.size();
    // The body repeats the root tag in 32 bits, so it has the form of a document after its pool:
    // tag, then node. The length covers both: a root without attributes or children gives 4 + 1 +
    // 2 + 2 = 9.
    out.appendU32(rootTag);
    writeElement(out, root, NameRule::noName);
    const size_t length = out.size() - bodyStart;
    if (length > UINT32_MAX)
        fail(holder, "<template name=\"" + *name + "\"> is larger than 4 GiB");
    out.patchU32(lengthOffset, static_cast<uint32_t>(length));
}

} // namespace zyn
