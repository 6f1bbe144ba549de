/*
 * Resolves names against a test's temporary folder and moves whole files in binary mode, so that
 * line ends and zero bytes come back as they were written.
 */
#include "Tests/Tools/CScratchFolder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zyn {

std::string CScratchFolder::path(const std::string& name) const
{
    return (m_folder.root() / name).string();
}

std::string CScratchFolder::write(const std::string& name, std::string_view bytes) const
{
    const std::string target = path(name);
    // A name may hold folders of its own: "a/b.xml" needs "a" before the file can be opened.
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target);
    return target;
}

std::string CScratchFolder::read(const std::string& name) const
{
    std::ifstream in(path(name), std::ios::binary);
    // A missing file throws, so it cannot be mistaken for an empty one.
    if (!in)
        throw std::runtime_error("cannot read " + path(name));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool CScratchFolder::exists(const std::string& name) const
{
    return std::filesystem::exists(m_folder.root() / name);
}

} // namespace zyn
