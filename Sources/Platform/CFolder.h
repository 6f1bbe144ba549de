#pragma once

#include <cstdint>

namespace zyn {

// Folders of the file system. Neither call touches the process's current
// directory.
class CFolder
{
public:
    // Creates one folder whose parent exists: 0, kAlreadyExists when the name
    // is taken (by a folder or a file), kPathNotFound when the parent is missing.
    static uint32_t create(const char16_t* path);
    // True when the path names an existing folder (not a file).
    static bool exists(const char16_t* path);
};

} // namespace zyn
