#pragma once

#include <string>
#include <string_view>

namespace zyn {

// The readable form of a single-value application-data item ("dstr"): the file
// holds the value as UTF-8; one line end at the very end of the file is not
// part of it, so an editor's final newline does no harm. The payload is the
// value as one stream string.
class CStringItemText
{
public:
    static std::string encode(std::string_view text, const std::string& fileName);
};

} // namespace zyn
