#pragma once

#include <string>

namespace zyn {

// The library or program file that holds this code.
class CModule
{
public:
    // The system's handle of that module (on Windows its instance handle).
    static void* handle();
    // Its full path as the system names it (on Windows with '\' separators);
    // false, with the path emptied, when the system gives no name.
    static bool path(std::u16string& path);
};

} // namespace zyn
