#pragma once

#include <string>

namespace zyn {

// Writes the C++ source of one resource directory: a payload record per entry
// (32-bit little-endian byte count, then the bytes) in read-only data, and the
// table g_resourceDirectory of {record, name} pairs closed by a null entry.
//
// The manifest lists the entries in table order, one "<name>\t<file>" a line.
// Payloads are emitted as string literals in short chunks: that compiles at
// several megabytes a second with g++ and mingw alike, where brace lists of
// numbers would take minutes for the larger image sets.
class CDirectorySource
{
public:
    static std::string generate(const std::string& manifestPath);
};

} // namespace zyn
