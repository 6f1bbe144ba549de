#pragma once

#include "CXmlElement.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zyn {

// A small strict reader for the readable definition documents: UTF-8 text with
// an optional XML declaration, comments, elements and attributes in double or
// single quotes with the five standard entities and numeric character
// references. Everything else (text content, CDATA, DOCTYPE, processing
// instructions) is refused: definitions carry texts in attributes, and a quiet
// guess would compile into a document that loads differently from what its
// author sees. Every failure is a CToolError naming the file and line.
class CXmlReader
{
public:
    CXmlReader(std::string fileName, std::string_view text);

    std::unique_ptr<CXmlElement> readDocument();

private:
    [[noreturn]] void fail(size_t offset, const std::string& message);
    int lineAt(size_t offset);

    bool atEnd() const { return m_pos >= m_text.size(); }
    bool lookingAt(std::string_view prefix) const;
    bool skipSpace();
    std::string readName(const char* what);

    void readDeclaration();
    void readComment();
    void readEndTag(std::vector<CXmlElement*>& open, std::vector<size_t>& openOffsets);
    std::unique_ptr<CXmlElement> readStartTag(bool& selfClosing);
    std::string readAttributeValue();
    void readReference(std::string& out);
    void readCharacterData(const CXmlElement* parent);

    std::string m_fileName;
    std::string m_text; // line ends normalised to '\n', byte order mark removed
    size_t m_pos = 0;
    size_t m_linePos = 0; // lineAt() counts on from here
    int m_line = 1;
};

} // namespace zyn
