/*
 * Loads a plug-in module and resolves its entry point; open() closes any earlier module first, and
 * a failed open() leaves no entry behind.
 */
#include "Tools/host/CHostModule.h"

namespace zyn {

bool CHostModule::open(const std::string& path, std::string& error)
{
    close();
    if (!m_library.open(path, error)) {
        error = path + ": the system refuses the module: " + error;
        return false;
    }
    m_entry = reinterpret_cast<VstPluginMainProc>(m_library.symbol("VSTPluginMain"));
    if (!m_entry) {
        m_library.close();
        error = path + ": the module has no entry point VSTPluginMain";
        return false;
    }
    error.clear();
    return true;
}

bool CHostModule::close()
{
    // The entry points into the library's code, so it is dropped before the unload.
    m_entry = nullptr;
    return m_library.close();
}

} // namespace zyn
