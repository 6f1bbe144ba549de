/*
 * Gives each distinct text a fixed index and writes the pool as sizes, offsets and text bytes.
 */
#include "CStringPool.h"

namespace zyn {

CStringPool::CStringPool()
{
    intern(std::string());
}

uint32_t CStringPool::intern(const std::string& text)
{
    const auto [it, inserted] = m_indexes.emplace(text, static_cast<uint32_t>(m_strings.size()));
    // m_strings points at the map's keys, which stay in place when an unordered_map rehashes.
    if (inserted)
        m_strings.push_back(&it->first);
    return it->second;
}

bool CStringPool::write(CByteBuffer& out) const
{
    const uint64_t count = m_strings.size();
    // For "" and "ab" this gives 8 + 1 + 3 = 12, with offsets 8 and 9. Checking before output
    // leaves the buffer untouched on failure.
    uint64_t poolSize = 4 * count;
    for (const std::string* text : m_strings)
        poolSize += text->size() + 1;
    if (poolSize > UINT32_MAX)
        return false;
    out.appendU32(static_cast<uint32_t>(count));
    out.appendU32(static_cast<uint32_t>(poolSize));
    // Offsets count from the first byte of the offset table.
    uint32_t offset = static_cast<uint32_t>(4 * count);
    for (const std::string* text : m_strings)
    {
        out.appendU32(offset);
        offset += static_cast<uint32_t>(text->size() + 1);
    }
    for (const std::string* text : m_strings)
    {
        out.appendBytes(*text);
        out.appendU8(0);
    }
    return true;
}

} // namespace zyn
