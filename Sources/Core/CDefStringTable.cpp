/*
 * Decodes the string pool that opens a definition document: a string count and a pool size, then
 * the pool, which starts with one 32-bit offset per string and continues with zero-terminated
 * UTF-8 texts. decode checks the sizes first, since the loop relies on them to read offsets and
 * texts inside the document. The table is reference counted and deletes itself on the last
 * release.
 */
#include "Core/CDefStringTable.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"

#include <cstring>

namespace zyn {

namespace {

constexpr uint32_t kHeaderSize = 8;

uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

CDefStringTable::CDefStringTable(const CString& documentName)
    : m_documentName(documentName)
{
}

void CDefStringTable::release()
{
    if (--m_refCount == 0)
        delete this;
}

CError* CDefStringTable::decode(const uint8_t* document, uint32_t size, uint32_t& poolEnd)
{
    if (size < kHeaderSize)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CDefStringTable_decode_TooShort Definition '%1' is too short (%2 bytes).",
                           m_documentName, decimal(size));
    const uint32_t count = readU32(document);
    const uint32_t poolSize = readU32(document + 4);
    // The subtraction cannot wrap because size is at least 8 here, whereas adding 8 to a huge
    // poolSize could.
    if (poolSize > size - kHeaderSize)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CDefStringTable_decode_PoolSize Definition '%1': its string pool of %2 bytes "
                           "runs past the end of the document (%3 bytes).",
                           m_documentName, decimal(poolSize), decimal(size));
    // Dividing avoids an overflowing count * 4. A pool of 10 bytes allows at most 2 offsets. The
    // bound also keeps count within int32_t for the reserve below.
    if (count > poolSize / 4)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CDefStringTable_decode_Count Definition '%1': %2 string offsets do not fit "
                           "in its string pool of %3 bytes.",
                           m_documentName, decimal(count), decimal(poolSize));
    const uint8_t* pool = document + kHeaderSize;
    const uint32_t textStart = count * 4;
    m_strings.clear();
    m_strings.reserve(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = readU32(pool + 4 * i);
        // Offsets count from the start of the pool and must lie past the offset table: with 3
        // strings, the first valid one is 12.
        if (offset < textStart || offset >= poolSize)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CDefStringTable_decode_Offset Definition '%1': string %2 starts at %3, "
                               "outside the text of its string pool (%4 to %5).",
                               m_documentName, decimal(i), decimal(offset), decimal(textStart), decimal(poolSize));
        const char* text = reinterpret_cast<const char*>(pool + offset);
        // assignUtf8 gets no length, so a zero must be found inside the pool before it is called.
        if (!std::memchr(text, 0, poolSize - offset))
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CDefStringTable_decode_Unterminated Definition '%1': string %2 has no "
                               "terminating zero inside its string pool.",
                               m_documentName, decimal(i));
        CString* string = new CString();
        string->assignUtf8(text);
        m_strings.add(string);
    }
    // Set only on success; a pool of 20 bytes gives 28.
    poolEnd = kHeaderSize + poolSize;
    return nullptr;
}

} // namespace zyn
