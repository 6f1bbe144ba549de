// The texts that child definitions of an object describe.
#include "Core/CObject.h"

namespace zyn {

// Joins "content" values and breaks into one running text until a paragraph adds its own content
// and closes it: "a", a break and paragraph "b" give "a[BR]b". Texts nested in that paragraph
// follow as separate entries.
void CObject::collectTextContent(CPtrArray<CString>& texts) const
{
    CString text;
    for (const CObject* child : m_children) {
        const CString& tag = child->getTag();
        if (tag == "content") {
            text.append(child->getAttrString("value"));
        } else if (tag == "ui:textview-br") {
            text.append("[BR]");
        } else if (tag == "ui:textview-p") {
            text.append(child->getAttrString("content"));
            if (!text.isEmpty())
                texts.add(new CString(text));
            text = CString();
            child->collectTextContent(texts);
        }
    }
    if (!text.isEmpty())
        texts.add(new CString(text));
}

} // namespace zyn
