/*
 * Decodes the framework's basic records on top of the few operations a concrete stream supplies.
 * Integers, doubles, strings and blocks all come down to read, so a derived class needs only read
 * and consume, and can add getRemaining to tighten the size checks. Counts found in the data are
 * checked before memory is reserved for them. A compressed record is read in two steps, the head
 * and then the body, which runs a CInputZipStream over this same stream. Errors from inner calls
 * are wrapped with the current place and passed up.
 */
#include "Core/CInputStream.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CInputZipStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"

#include "Core/CMemoryBlock.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <memory>

namespace zyn {

namespace {

// deflate cannot pack more than 1032 bytes of content into one byte of its
// output, so a record can never inflate to more than this per stored byte.
constexpr uint64_t kMaxInflateRatio = 1032;

// Builds the value from the last byte down, so the first byte ends up lowest: 01 02 00 00 gives
// 0x0201, which is 513. n may be at most 4, as the result has 32 bits.
uint32_t fromLittleEndian(const uint8_t* b, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// Decodes counted UTF-8 into code units; stops at code point 0 or at a
// sequence cut short by the end. Stray continuation bytes and bytes that lead
// no sequence are skipped; overlong forms are taken as decoded.
int32_t decodeUtf8(const uint8_t* bytes, int32_t count, char16_t* units, bool& above255)
{
    // n never overtakes i, because each unit written has used up at least one byte. A units array
    // of count elements is therefore large enough.
    int32_t n = 0;
    int32_t i = 0;
    while (i < count) {
        const uint8_t lead = bytes[i++];
        // Bytes left after the lead; each branch compares it with the continuation bytes it needs
        // before touching them.
        const int32_t left = count - i;
        uint32_t cp;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            if (left < 1)
                break;
            // C3 A9 gives 3 << 6 | 0x29, which is 0xE9 or 233, so the text can stay 8-bit. The top
            // bits of the second byte are masked off without being checked.
            cp = uint32_t(lead & 0x1F) << 6 | (bytes[i] & 0x3F);
            i += 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (left < 2)
                break;
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is 0x20AC and needs 16-bit text.
            cp = uint32_t(lead & 0x0F) << 12 | uint32_t(bytes[i] & 0x3F) << 6 | (bytes[i + 1] & 0x3F);
            i += 2;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            if (left < 3)
                break;
            cp = uint32_t(lead & 0x07) << 18 | uint32_t(bytes[i] & 0x3F) << 12 | uint32_t(bytes[i + 1] & 0x3F) << 6
                 | (bytes[i + 2] & 0x3F);
            i += 3;
        } else {
            // Only the lead byte has been consumed, so decoding resumes at the very next byte.
            continue;
        }
        if (cp == 0)
            break;
        if (cp > 255)
            above255 = true;
        // Characters beyond the basic plane keep only their low 16 bits.
        units[n++] = char16_t(cp & 0xFFFF);
    }
    return n;
}

} // namespace

// By default a stream lends nothing; callers must be ready for null and use read instead.
const uint8_t* CInputStream::getDataPtr()
{
    return nullptr;
}

// This default asks for all count bytes, so running short is an error and count comes back
// unchanged. Streams that can deliver less override it, as CFileReader does.
CError* CInputStream::readStreamed(void* buffer, int32_t& count)
{
    if (CError* e = read(buffer, count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

// Reporting success with known false is what makes the size checks fall back to the fixed limits.
CError* CInputStream::getRemaining(uint64_t& remaining, bool& known)
{
    remaining = 0;
    known = false;
    return nullptr;
}

CError* CInputStream::readInt(int32_t& value)
{
    uint32_t u = 0;
    CError* e = readInt(u);
    // Assigned on failure too, in which case value becomes 0.
    value = int32_t(u);
    return e;
}

CError* CInputStream::readInt(uint32_t& value)
{
    uint8_t b[4];
    if (CError* e = read(b, 4))
        return CError::add(e, ZYN_HERE);
    value = fromLittleEndian(b, 4);
    return nullptr;
}

CError* CInputStream::readDouble(double& value)
{
    uint8_t b[8];
    if (CError* e = read(b, 8))
        return CError::add(e, ZYN_HERE);
    // The high half is stored second, hence b + 4 for the upper 32 bits. The bits are
    // reinterpreted, not converted, so NaN payloads and signed zeros survive.
    value = std::bit_cast<double>(uint64_t(fromLittleEndian(b + 4, 4)) << 32 | fromLittleEndian(b, 4));
    return nullptr;
}

CError* CInputStream::skipBlock()
{
    int32_t count = 0;
    if (CError* e = readInt(count))
        return CError::add(e, ZYN_HERE);
    // A file reader would move backwards by a negative count.
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_CInputStream_skipBlock_NegativeCount Invalid block size %1 in skipBlock()."),
                           CString::fromInt(count));
    if (CError* e = consume(count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CInputStream::readString(CString& text)
{
    // Emptied first, so the early returns below leave no old text behind.
    text.resize(0, false);
    int32_t count = 0;
    if (CError* e = readInt(count))
        return CError::add(e, ZYN_HERE);
    if (count > kMaxStringBytes)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CInputStream_readString_StringDataTooLong String length %1 too long in readString()."),
                           CString::fromInt(count));
    // Tested after the upper limit and treated as success: only the four count bytes have been
    // consumed, and the next read continues right behind them.
    if (count < 0)
        return nullptr;

    constexpr int32_t kLocal = 32;
    uint8_t localBytes[kLocal];
    char16_t localUnits[kLocal];
    std::unique_ptr<uint8_t[]> heapBytes;
    std::unique_ptr<char16_t[]> heapUnits;
    uint8_t* bytes = localBytes;
    char16_t* units = localUnits;
    // Strings of up to 32 bytes need no heap. Both arrays use the byte count, since decoding never
    // yields more units than bytes.
    if (count > kLocal) {
        heapBytes.reset(new uint8_t[size_t(count)]);
        heapUnits.reset(new char16_t[size_t(count)]);
        bytes = heapBytes.get();
        units = heapUnits.get();
    }
    if (CError* e = read(bytes, count))
        return CError::add(e, ZYN_HERE);

    bool above255 = false;
    const int32_t n = decodeUtf8(bytes, count, units, above255);
    if (above255 || text.isWide()) {
        text.widen();
        text.resize(n, false);
        std::memcpy(text.wchars(), units, size_t(n) * sizeof(char16_t));
    } else {
        // n may be smaller than count, for instance 1 for the two bytes C3 A9, so the length comes
        // from the decoder.
        text.resize(n, false);
        for (int32_t i = 0; i < n; ++i)
            text.chars()[i] = char(units[i]);
    }
    return nullptr;
}

// Meant to be called after the count was read and before storage is reserved, since remaining then
// covers just the bytes that follow the count.
CError* CInputStream::checkBlockCount(int32_t count)
{
    uint64_t remaining = 0;
    bool known = false;
    if (CError* e = getRemaining(remaining, known))
        return CError::add(e, ZYN_HERE);
    if (count < 0 || count > kMaxBlockBytes || (known && uint64_t(count) > remaining))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CInputStream_checkBlockCount_InvalidCount Invalid block size %1 (%2 bytes left in the stream)."),
                           CString::fromInt(count), known ? CDecimalText::fromUnsigned(remaining) : CString("unknown"));
    return nullptr;
}

// The head takes 12 bytes: tag, content size, and the Adler-32 of the four size bytes. Afterwards
// the stream stands at the first byte of the zlib data, where readCompressedBody has to begin.
CError* CInputStream::readCompressedHead(uint32_t tag, int32_t& size)
{
    size = 0;
    uint32_t found = 0;
    if (CError* e = readInt(found))
        return CError::add(e, ZYN_HERE);
    if (found != tag)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CInputStream_readCompressedData_InvalidData Invalid ID encountered when reading compressed data (expected %1, read %2)."),
                           CString::fromInt(int32_t(tag)), CString::fromInt(int32_t(found)));
    // Kept as raw bytes because the check value is computed over them as stored; they are decoded
    // only once it matches.
    uint8_t sizeBytes[4];
    if (CError* e = read(sizeBytes, 4))
        return CError::add(e, ZYN_HERE);
    uint32_t stored = 0;
    if (CError* e = readInt(stored))
        return CError::add(e, ZYN_HERE);
    // The inner call yields the starting value 1. For size 5, stored as 05 00 00 00, the result is
    // 0x00180006.
    const uint32_t computed = uint32_t(adler32(adler32(0, Z_NULL, 0), sizeBytes, 4));
    if (stored != computed)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CInputStream_readCompressedData_HeadCRC Invalid CRC encountered when reading compressed data (expected %1, read %2)."),
                           CString::fromInt(int32_t(stored)), CString::fromInt(int32_t(computed)));
    uint32_t content = 0;
    CMemoryReader sizeReader(sizeBytes, 4);
    if (CError* e = sizeReader.readInt(content))
        return CError::add(e, ZYN_HERE);

    // Checked before anything is reserved: a size with the top bit set, or
    // one the remaining compressed bytes cannot hold, is a damaged record.
    uint64_t remaining = 0;
    bool known = false;
    if (CError* e = getRemaining(remaining, known))
        return CError::add(e, ZYN_HERE);
    uint64_t limit = uint64_t(kMaxBlockBytes);
    // With 100 bytes left the limit is 103200. The comparison divides instead of multiplying, so a
    // huge remaining value cannot overflow; from 65027 bytes on, the fixed limit of 67108864
    // stays.
    if (known && remaining < limit / kMaxInflateRatio)
        limit = remaining * kMaxInflateRatio;
    if (content > limit)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CInputStream_readCompressedData_SizeTooLarge Invalid size %1 encountered when reading compressed data (limit %2)."),
                           CDecimalText::fromUnsigned(content), CDecimalText::fromUnsigned(limit));
    // The limit lies far below the top of int32_t, so the value cannot turn negative.
    size = int32_t(content);
    return nullptr;
}

// Each step runs only if the ones before it succeeded. skipToEnd is needed even when read has
// filled the buffer, because the end of the zlib data and its check value may not have been
// reached by then; with size 0, read inflates nothing at all.
CError* CInputStream::readCompressedBody(void* content, int32_t size)
{
    CInputZipStream zip;
    CError* error = zip.open(*this);
    if (!error)
        error = zip.read(content, size);
    if (!error)
        error = zip.skipToEnd();
    // After a failure the destructor closes the stream and only logs.
    if (!error)
        error = zip.close();
    if (error)
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

// The byte block is built by the container work; until it is in the tree,
// callers use checkBlockCount and the two record steps with their own storage.

CError* CInputStream::readBlock(CMemoryBlock& block)
{
    // Cleared before anything can fail, so an error leaves the block empty rather than with its
    // former bytes.
    block.clear();
    int32_t count = 0;
    if (CError* e = readInt(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = checkBlockCount(count))
        return CError::add(e, ZYN_HERE);
    // The extra byte keeps the array non-empty for a count of 0; it is not part of the block.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(count) + 1]);
    if (CError* e = read(bytes.get(), count))
        return CError::add(e, ZYN_HERE);
    block.set(bytes.get(), count);
    return nullptr;
}

CError* CInputStream::readCompressedData(CMemoryBlock& content, uint32_t tag)
{
    content.clear();
    int32_t size = 0;
    if (CError* e = readCompressedHead(tag, size))
        return CError::add(e, ZYN_HERE);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size) + 1]);
    if (CError* e = readCompressedBody(bytes.get(), size))
        return CError::add(e, ZYN_HERE);
    // Reached only after the whole zlib stream has been verified, so unverified content never gets
    // into the caller's block.
    content.set(bytes.get(), size);
    return nullptr;
}


} // namespace zyn
