#pragma once

#include "CXmlElement.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zyn {

// What a definition document may hold and what it must hold, read from a
// readable schema file:
//
//   <schema>
//     <class tag="ui:frame" class="CFrame" extends="ui:view">
//       <attr name="image-set" value="shared::is.frame"/>  a default
//     </class>
//     <keyword attr="window-alignment" tags="ui:view ..." values="left right ..."/>
//     <path path="ui.style" class="CStyle"/>               a fixed path
//     <renderer tag="ui:window-renderer" name="window-renderer" timer-tag="core:timer"
//               timers="render-timer ..." popup-timers="..." stored-timers="..."/>
//   </schema>
//
// A class inherits the defaults of the class it extends; its own come after
// them and replace those of the same name. "tags" of a keyword is optional
// (every tag). Every failure is a CToolError naming the schema file and line.
class CDefinitionSchema
{
public:
    struct Class
    {
        std::string className;
        std::vector<CXmlElement::Attribute> defaults; // inherited ones first
    };
    struct Keyword
    {
        std::string attribute;
        std::vector<std::string> tags; // empty: every tag
        std::vector<std::string> values;
    };
    struct FixedPath
    {
        std::string path;
        std::string className;
        int line = 0;
    };
    struct Renderer
    {
        std::string tag;
        std::string name;
        std::string timerTag;
        std::vector<std::string> timers;       // every window
        std::vector<std::string> popupTimers;  // also, for "is-popup-window"
        std::vector<std::string> storedTimers; // also, for "is-window-position-stored"
    };

    static CDefinitionSchema read(const std::string& path);

    const std::string& file() const { return m_file; }
    const Class* findClass(const std::string& tag) const;
    const std::vector<Keyword>& keywords() const { return m_keywords; }
    const std::vector<FixedPath>& fixedPaths() const { return m_paths; }
    const Renderer& renderer() const { return m_renderer; }

    // Writes the defaults of its class into every element below root (root
    // itself and "template" holders excepted) that lacks them, ahead of the
    // element's own attributes.
    void applyDefaults(CXmlElement& root) const;

private:
    void readClass(const CXmlElement& element, const std::map<std::string, const CXmlElement*>& byTag,
                   std::vector<std::string>& resolving);

    std::string m_file;
    std::map<std::string, Class> m_classes;
    std::vector<Keyword> m_keywords;
    std::vector<FixedPath> m_paths;
    Renderer m_renderer;
};

} // namespace zyn
