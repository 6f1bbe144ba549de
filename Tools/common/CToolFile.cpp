/*
 * Moves whole files in binary mode, so no newline translation alters the bytes, and turns the
 * failures it detects into a CToolError.
 */
#include "CToolFile.h"

#include "CToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zyn {

std::string CToolFile::read(const std::string& path)
{
    // A folder opens as a stream on some systems and reads as empty.
    std::error_code ec;
    // With an error_code the check does not throw: a missing path gives false and is reported by
    // the open below.
    if (std::filesystem::is_directory(path, ec))
        throw CToolError(path, "is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CToolError(path, std::string("cannot open for reading: ") + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw CToolError(path, "read failed");
    return bytes;
}

void CToolFile::writeAtomically(const std::string& path, std::string_view bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw CToolError(temp, std::string("cannot open for writing: ") + std::strerror(errno));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a late write error shows in the stream state
        // before the rename can replace the target.
        out.close();
        if (!out)
        {
            std::remove(temp.c_str());
            throw CToolError(temp, "write failed");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
    {
        // The rename failed, so the temporary is removed.
        std::remove(temp.c_str());
        throw CToolError(path, "cannot replace with " + temp + ": " + ec.message());
    }
}

} // namespace zyn
