#pragma once

#include <string>
#include <string_view>

namespace zyn {

// Whole-file input and output of the build-time tools.
class CToolFile
{
public:
    // The file's bytes; a file that cannot be read is a CToolError naming it.
    static std::string read(const std::string& path);

    // Writes to "<path>.tmp" and renames it over path, so a failed run never
    // leaves a partial output behind that the build would take as current.
    static void writeAtomically(const std::string& path, std::string_view bytes);
};

} // namespace zyn
