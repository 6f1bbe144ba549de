#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zyn {

// A fresh temporary folder for one test, removed with everything in it.
class CScratchFolder
{
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    std::string path(const std::string& name) const;
    std::string write(const std::string& name, std::string_view bytes) const; // returns the path
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names of everything in the folder, sorted.
    std::string listing() const;

private:
    std::filesystem::path m_root;
};

} // namespace zyn
