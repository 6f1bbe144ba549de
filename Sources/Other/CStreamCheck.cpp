/*
 * Checks counts and length-prefixed blocks against what a stream still holds. checkCount relies on
 * remaining and falls back to the cap alone when the stream cannot tell its size. skipBlock and
 * lendBlock both read the count, check it and only then consume the bytes.
 */
#include "Other/CStreamCheck.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CPosInputStream.h"
#include "Core/CString.h"

namespace zyn {

bool CStreamCheck::remaining(CInputStream& stream, uint64_t& bytes)
{
    bytes = 0;
    // Memory, resource and file readers all know their size and position.
    auto* positioned = dynamic_cast<CPosInputStream*>(&stream);
    if (!positioned)
        return false;
    uint64_t size = 0;
    uint64_t position = 0;
    CError* error = positioned->getSize(size);
    if (!error)
        error = positioned->getPosition(position);
    if (error) {
        // The read that follows reports the stream's failure itself.
        CError::logAndDelete(error);
        return false;
    }
    // A position beyond the end gives 0; the unsigned subtraction would wrap to a huge number.
    bytes = size > position ? size - position : 0;
    return true;
}

CError* CStreamCheck::checkCount(CInputStream& stream, uint32_t count, uint32_t minBytes, uint32_t cap,
                                 const char* what)
{
    uint64_t left = 0;
    const bool known = remaining(stream, left);
    // Multiplied in 64 bits: 0x40000000 records of 4 bytes would wrap to 0 in 32 bits and pass.
    if (count > cap || (known && uint64_t(count) * minBytes > left))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CStreamCheck_checkCount_TooLarge Invalid %1 %2 (limit %3, %4 bytes left in the stream).",
                           CString(what), CDecimalText::fromUnsigned(count), CDecimalText::fromUnsigned(cap),
                           known ? CDecimalText::fromUnsigned(left) : CString("unknown"));
    return nullptr;
}

CError* CStreamCheck::skipBlock(CInputStream& stream)
{
    int32_t count = 0;
    if (CError* e = stream.readInt(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.checkBlockCount(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.consume(count))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CStreamCheck::lendBlock(CInputStream& stream, const uint8_t*& data, int32_t& size, bool& lent)
{
    data = nullptr;
    size = 0;
    // Taken before the count is read, so it points at the count itself.
    const uint8_t* at = stream.getDataPtr();
    lent = at != nullptr;
    // Nothing has been consumed yet, so the caller can still read the count and the bytes.
    if (!lent)
        return nullptr;
    int32_t count = 0;
    if (CError* e = stream.readInt(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.checkBlockCount(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.consume(count))
        return CError::add(e, ZYN_HERE);
    // Steps over the 4-byte count. Set only after consume succeeds, so a failure leaves data null
    // and size 0, though lent is already true.
    data = at + 4;
    size = count;
    return nullptr;
}

} // namespace zyn
