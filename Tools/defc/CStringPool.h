#pragma once

#include "../common/CByteBuffer.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zyn {

// The string pool of a compiled definition: every distinct text once, string 0
// the empty text, indexes in order of first use.
class CStringPool
{
public:
    CStringPool();

    // The text's index; a text met before keeps its index.
    uint32_t intern(const std::string& text);
    size_t count() const { return m_strings.size(); }

    // Writes string count, pool size, offset table and the zero-terminated texts.
    // Returns false when the pool would not fit its 32-bit size field.
    bool write(CByteBuffer& out) const;

private:
    std::unordered_map<std::string, uint32_t> m_indexes;
    std::vector<const std::string*> m_strings; // keys of m_indexes, by index
};

} // namespace zyn
