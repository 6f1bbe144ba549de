#pragma once

#include "Tools/common/CToolError.h"
#include "Tools/common/CToolFile.h"
#include "Tools/defc/CXmlReader.h"

#include <memory>
#include <string>
#include <vector>

namespace zyn {

// The run-time templates of the editor's document, read from its sources as
// the definition compiler reads them: the root document and the files it
// includes at its root. Tests that must cover every window of the document
// take its windows from here, so a window added later is covered too.
class CDocumentTemplates
{
public:
    struct Template
    {
        std::string name;
        // The template's first element: its tag, its "is-root-view" and,
        // for a macro's use, the macro's name.
        std::string rootTag;
        std::string isRootView;
        std::string macro;
    };

    // The templates in document order; empty with the reading error in
    // failure.
    static std::vector<Template> read(std::string& failure)
    {
        const std::string folder = ZYN_TEST_DATA_DIR "/../../Resources/UserInterface/";
        std::vector<Template> templates;
        try {
            const std::unique_ptr<CXmlElement> document =
                CXmlReader(folder + "UserInterface.xml", CToolFile::read(folder + "UserInterface.xml")).readDocument();
            std::vector<std::unique_ptr<CXmlElement>> included;
            std::vector<const CXmlElement*> roots{document.get()};
            for (const auto& child : document->children)
                if (child->tag == "include")
                    if (const std::string* href = child->findAttribute("href")) {
                        included.push_back(CXmlReader(folder + *href, CToolFile::read(folder + *href)).readDocument());
                        roots.push_back(included.back().get());
                    }
            for (const CXmlElement* at : roots)
                for (const auto& child : at->children) {
                    const std::string* name = child->findAttribute("name");
                    if (child->tag != "template" || !name)
                        continue;
                    Template found{*name, "", "", ""};
                    if (!child->children.empty()) {
                        const CXmlElement& root = *child->children.front();
                        found.rootTag = root.tag;
                        if (const std::string* isRoot = root.findAttribute("is-root-view"))
                            found.isRootView = *isRoot;
                        if (const std::string* macro = root.findAttribute("macro"))
                            found.macro = *macro;
                    }
                    templates.push_back(found);
                }
        } catch (const CToolError& error) {
            failure = error.what();
            templates.clear();
        }
        return templates;
    }
};

} // namespace zyn
