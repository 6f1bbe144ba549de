#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CMemoryBlock;
class CString;

// A source of bytes. Every record of the framework is read through these
// operations, so their encodings (little-endian integers, IEEE doubles,
// counted byte blocks and UTF-8 strings) are the same for memory, files,
// resources and compressed data. Counts are signed; a negative one is refused.
class CInputStream : public CCheckedObject
{
public:
    // Longest string, in UTF-8 bytes, that readString accepts.
    static constexpr int32_t kMaxStringBytes = 61440;
    // Largest byte block or compressed record content taken from a stream that
    // cannot tell how much it still holds.
    static constexpr int32_t kMaxBlockBytes = 64 << 20;

    // The next unread byte when the stream can lend its data in place.
    virtual const uint8_t* getDataPtr();
    ZYN_MUST_CHECK virtual CError* consume(int32_t count) = 0;
    // Reads exactly count bytes or fails.
    ZYN_MUST_CHECK virtual CError* read(void* buffer, int32_t count) = 0;
    // Reads up to count bytes and stores how many were read (0 only at the end).
    ZYN_MUST_CHECK virtual CError* readStreamed(void* buffer, int32_t& count);

    ZYN_MUST_CHECK CError* readInt(int32_t& value);
    ZYN_MUST_CHECK CError* readInt(uint32_t& value);
    ZYN_MUST_CHECK CError* readDouble(double& value);
    // A 32-bit count, then that many bytes.
    ZYN_MUST_CHECK CError* readBlock(CMemoryBlock& block);
    ZYN_MUST_CHECK CError* skipBlock();
    // A 32-bit byte count, then UTF-8 without terminator. Counts above
    // kMaxStringBytes fail; a count with the top bit set reads as the empty
    // string. The result is 8-bit unless a code point above 255 occurs or the
    // string was 16-bit before.
    ZYN_MUST_CHECK CError* readString(CString& text);
    // One compressed data record, which must carry the expected tag; it is
    // always the last thing in its stream. The content is the first stored-size
    // bytes the zlib stream inflates to: fewer is an error; more, and bytes
    // after the zlib stream, are accepted, since other writers' records may
    // hold them. The zlib stream must be complete and its check must hold.
    // On failure the block is left empty.
    ZYN_MUST_CHECK CError* readCompressedData(CMemoryBlock& content, uint32_t tag);
    // The same in two steps for callers with storage of their own: the head
    // (tag, size and the size's check), which refuses a size beyond
    // kMaxBlockBytes or beyond what the stream's remaining bytes can inflate
    // to before anything is reserved for it, then the content into size bytes.
    ZYN_MUST_CHECK CError* readCompressedHead(uint32_t tag, int32_t& size);
    ZYN_MUST_CHECK CError* readCompressedBody(void* content, int32_t size);
    // Refuses a block count read from data that is negative, beyond
    // kMaxBlockBytes or beyond what the stream still holds.
    ZYN_MUST_CHECK CError* checkBlockCount(int32_t count);

protected:
    // How many bytes are left, when the stream can tell (known stays false
    // otherwise). Counts read from data are checked against it before use.
    ZYN_MUST_CHECK virtual CError* getRemaining(uint64_t& remaining, bool& known);
};

} // namespace zyn
