#pragma once

#include "../defc/CXmlElement.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zyn {

// What a preset item must look like: the layout its parameter's storage
// stream carries and the values the parameter accepts.
struct CParamLayout
{
    enum class Kind { kEnum, kReal, kGain, kFreq, kTime, kText };

    std::string stateName; // the definition's path: the name string of a state block
    bool isString = false;
    bool isStorable = false;
    bool singleGroup = false;
    bool singleElement = false;
    Kind kind = Kind::kReal;
    double timeScale = 1.0;
    double minValue = 0.0; // stored values, not texts
    double maxValue = 0.0;
    std::string defValues; // the "def-values" text
};

// The registry a preset source is written for, as the "plugin" template of
// the shared definitions declares it.
struct CRegistryInfo
{
    std::string hierarchy;
    std::string id;
    std::vector<std::pair<std::string, std::string>> remaps; // from-text, to-text
};

// The readable shared definitions ("SharedData.xml"): the parameter
// definitions a preset item names, found the way a registry finds them
// (hierarchy, then name remapping, then the path in the shared tree).
class CParamDefinitions
{
public:
    // Throws CToolError when the file cannot be read or parsed.
    explicit CParamDefinitions(const std::string& fileName);

    // Throws CToolError (naming source and line) for a registry the
    // template lacks or declares without an id.
    CRegistryInfo findRegistry(const std::string& name, const std::string& source, int line) const;
    // The layout of the definition an item key names; false when no
    // definition answers to it (statePath then holds the path looked for).
    // Throws CToolError for a definition the readable form cannot carry.
    bool findLayout(const CRegistryInfo& registry, const std::string& key, CParamLayout& layout, std::string& statePath,
                    const std::string& source, int line) const;
    // A value text of a real parameter in stored units, by the converter's
    // rules; false when the text is not one the converter reads.
    static bool parseValue(const CParamLayout& layout, const std::string& text, double& value);

private:
    const CXmlElement* findPath(const std::string& path) const;

    std::string m_fileName;
    std::unique_ptr<CXmlElement> m_root;
};

} // namespace zyn
