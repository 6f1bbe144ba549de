#pragma once

#include <string>

namespace zyn {

// Loads a library the way a host loads a plug-in module, for the test host.
class CDynamicLibrary
{
public:
    CDynamicLibrary() = default;
    ~CDynamicLibrary() { close(); }
    CDynamicLibrary(const CDynamicLibrary&) = delete;
    CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;

    // False when the system refuses the library (also when its start-up
    // refused the load); error then holds the system's reason.
    bool open(const std::string& path, std::string& error);
    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    // Unloads the library; false when the system reports a failure.
    bool close();
    bool isOpen() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};

} // namespace zyn
