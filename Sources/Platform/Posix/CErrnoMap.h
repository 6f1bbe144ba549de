#pragma once

#include <cstdint>
#include <string>

namespace zyn {

// errno values in the Win32 numbering of CSystemError.
class CErrnoMap
{
public:
    static uint32_t toSystemError(int err);
    // As toSystemError, but a missing name is told apart the Win32 way: the
    // file is missing (kFileNotFound) or already its folder is
    // (kPathNotFound). path is the UTF-8 name the call failed on.
    static uint32_t forPath(int err, const std::string& path);
};

} // namespace zyn
