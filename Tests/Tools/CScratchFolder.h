#pragma once

#include "Tests/Platform/CTempFolder.h"

#include <string>
#include <string_view>

namespace zyn {

// A fresh temporary folder for one test, with whole-file helpers for the
// tools' inputs and outputs.
class CScratchFolder
{
public:
    std::string path(const std::string& name) const;
    std::string write(const std::string& name, std::string_view bytes) const; // returns the path; makes folders
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    CTempFolder m_folder;
};

} // namespace zyn
