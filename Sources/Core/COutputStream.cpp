#include "Core/COutputStream.h"

#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputZipStream.h"
#include "Core/CString.h"

#include "Core/CMemoryBlock.h"

#include <bit>
#include <climits>
#include <cstdint>

namespace zyn {

namespace {

void toLittleEndian(uint64_t value, uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i, value >>= 8)
        bytes[i] = uint8_t(value);
}

// Collects encoded text so that a long string costs few writes.
class CTextStage
{
public:
    explicit CTextStage(COutputStream& target) : m_target(target) {}

    // Makes room for a unit's bytes first: up to three for 0x80 and above.
    ZYN_MUST_CHECK CError* put(uint16_t unit)
    {
        if (kSize - m_used < (unit < 0x80 ? 1 : 4))
            if (CError* e = flush())
                return e;
        if (unit < 0x80) {
            m_bytes[m_used++] = uint8_t(unit);
        } else if (unit < 0x800) {
            m_bytes[m_used++] = uint8_t(0xC0 | unit >> 6);
            m_bytes[m_used++] = uint8_t(0x80 | (unit & 0x3F));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            m_bytes[m_used++] = uint8_t(0xE0 | unit >> 12);
            m_bytes[m_used++] = uint8_t(0x80 | (unit >> 6 & 0x3F));
            m_bytes[m_used++] = uint8_t(0x80 | (unit & 0x3F));
        }
        // Surrogate halves are dropped: characters beyond the basic plane
        // have no place in this encoding.
        return nullptr;
    }

    ZYN_MUST_CHECK CError* flush()
    {
        const int32_t n = m_used;
        m_used = 0;
        return n ? m_target.write(m_bytes, n) : nullptr;
    }

private:
    static constexpr int32_t kSize = 128;
    COutputStream& m_target;
    uint8_t m_bytes[kSize];
    int32_t m_used = 0;
};

// A text's units from one on, read where the text keeps them.
struct TextUnits
{
    TextUnits(const CString& text, int32_t from)
        : wide(text.isWide()), narrow(reinterpret_cast<const uint8_t*>(text.chars())), wideUnits(text.wchars()),
          first(from < 0 ? 0 : from), end(text.length())
    {
    }

    uint16_t operator[](int32_t i) const { return wide ? uint16_t(wideUnits[i]) : uint16_t(narrow[i]); }

    bool wide;
    const uint8_t* narrow;
    const char16_t* wideUnits;
    int32_t first;
    int32_t end;
};

} // namespace

CError* COutputStream::writeInt(uint32_t value)
{
    uint8_t b[4];
    toLittleEndian(value, b, 4);
    if (CError* e = write(b, 4))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* COutputStream::writeDouble(double value)
{
    uint8_t b[8];
    toLittleEndian(std::bit_cast<uint64_t>(value), b, 8);
    if (CError* e = write(b, 8))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* COutputStream::writeText(const CString& text, bool terminator)
{
    return writeUnits(text, 0, terminator);
}

CError* COutputStream::writeString(const CString& text, int32_t from)
{
    // The count goes first: it is counted as the units are encoded, so the
    // text goes out once, without a buffer of its own (states and chunks
    // write thousands of names).
    const TextUnits units(text, from);
    int64_t size = 0;
    for (int32_t i = units.first; i < units.end; ++i) {
        const uint16_t unit = units[i];
        if (unit == 0)
            break;
        size += unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit < 0xD800 || unit > 0xDFFF ? 3 : 0;
    }
    if (size > INT32_MAX)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_COutputStream_writeString_TooLong A text of %1 characters is too long "
                                   "to write."),
                           CString::fromInt(text.length()));
    if (CError* e = writeInt(uint32_t(size)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = writeUnits(text, from, false))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* COutputStream::writeUnits(const CString& text, int32_t from, bool terminator)
{
    const TextUnits units(text, from);
    CTextStage stage(*this);
    for (int32_t i = units.first; i < units.end; ++i) {
        const uint16_t unit = units[i];
        if (unit == 0)
            break;
        if (CError* e = stage.put(unit))
            return CError::add(e, ZYN_HERE);
    }
    if (terminator)
        if (CError* e = stage.put(0))
            return CError::add(e, ZYN_HERE);
    if (CError* e = stage.flush())
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* COutputStream::writeCompressedData(const void* content, int32_t size, uint32_t tag)
{
    if (size < 0)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_COutputStream_writeCompressedData_NegativeSize Invalid size %1 of compressed data."), CString::fromInt(size));
    if (CError* e = writeInt(tag))
        return CError::add(e, ZYN_HERE);
    CMemoryWriteBuffer sizeBytes;
    if (CError* e = sizeBytes.writeInt(uint32_t(size)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = sizeBytes.copyTo(*this))
        return CError::add(e, ZYN_HERE);
    if (CError* e = writeInt(sizeBytes.adler32()))
        return CError::add(e, ZYN_HERE);
    COutputZipStream zip;
    CError* error = zip.open(*this, COutputZipStream::kDefaultLevel);
    if (!error)
        error = zip.write(content, size);
    // Closing finishes the zlib stream: its failure is the record's failure.
    // After an earlier failure the destructor closes the stream and only logs.
    if (!error)
        error = zip.close();
    if (error)
        return CError::add(error, ZYN_HERE);
    return nullptr;
}


CError* COutputStream::writeCompressedData(const CMemoryBlock& content, uint32_t tag)
{
    if (CError* e = writeCompressedData(content.data(), content.size(), tag))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}


} // namespace zyn
