#pragma once

#include "Audio/VST/VstAbi.h"
#include "Platform/CDynamicLibrary.h"

#include <string>

namespace zyn {

// A plug-in module loaded as a host loads it: the library opened by the
// system's loader and its one entry point, VSTPluginMain, resolved. Nothing
// else of the module is looked up.
class CHostModule
{
public:
    CHostModule() = default;
    CHostModule(const CHostModule&) = delete;
    CHostModule& operator=(const CHostModule&) = delete;

    // False when the system refuses the module or it has no VSTPluginMain;
    // error says which.
    bool open(const std::string& path, std::string& error);
    // Unloads the module; false when the system reports a failure.
    bool close();
    bool isOpen() const { return m_entry != nullptr; }
    VstPluginMainProc entry() const { return m_entry; }

private:
    CDynamicLibrary m_library;
    VstPluginMainProc m_entry = nullptr;
};

} // namespace zyn
