#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zyn {

// A failure of a build-time tool. The text is complete and ready for stderr:
// "<file>:<line>: error: <message>", or "<file>: error: <message>" when no line
// applies, so editors and build logs can jump to the place.
class CToolError : public std::runtime_error
{
public:
    CToolError(const std::string& file, int line, const std::string& message);
    CToolError(const std::string& file, const std::string& message);

    // The error at a byte offset of a file's text (lines count '\n').
    static CToolError atOffset(const std::string& file, std::string_view text, size_t offset,
                               const std::string& message);
};

} // namespace zyn
