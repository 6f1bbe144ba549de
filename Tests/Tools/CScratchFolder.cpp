#include "CScratchFolder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

namespace zyn {

CScratchFolder::CScratchFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        m_root = std::filesystem::temp_directory_path() / ("zyn-tools-" + std::to_string(random()));
        if (std::filesystem::create_directory(m_root))
            return;
    }
    throw std::runtime_error("cannot create a scratch folder");
}

CScratchFolder::~CScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string CScratchFolder::path(const std::string& name) const
{
    return (m_root / name).string();
}

std::string CScratchFolder::write(const std::string& name, std::string_view bytes) const
{
    const std::string target = path(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target);
    return target;
}

std::string CScratchFolder::read(const std::string& name) const
{
    std::ifstream in(path(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path(name));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool CScratchFolder::exists(const std::string& name) const
{
    return std::filesystem::exists(m_root / name);
}

std::string CScratchFolder::listing() const
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_root))
        names.insert(entry.path().filename().string());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

} // namespace zyn
