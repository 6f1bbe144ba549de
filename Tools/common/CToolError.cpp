/*
 * Builds the message text in the constructors; atOffset turns a byte offset into a line number
 * first.
 */
#include "CToolError.h"

namespace zyn {

CToolError::CToolError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message)
{
}

CToolError::CToolError(const std::string& file, const std::string& message)
    : std::runtime_error(file + ": error: " + message)
{
}

CToolError CToolError::atOffset(const std::string& file, std::string_view text, size_t offset,
                                const std::string& message)
{
    int line = 1;
    // An offset past the end counts the whole text; an offset on a '\n' belongs to the line it
    // ends.
    const size_t end = offset < text.size() ? offset : text.size();
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n')
            ++line;
    return CToolError(file, line, message);
}

} // namespace zyn
