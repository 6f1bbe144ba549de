/*
 * Collects written bytes in a linked chain of blocks laid end to end, each starting where the one
 * before it ends. write first extends the chain to cover the new end, then copyAt spreads the
 * bytes over the blocks; copyTo, adler32 and getData walk the same chain. The chain can be longer
 * than the content, so those walks stop at m_size and not at the last block. m_current remembers
 * the block used last, which spares sequential writes a search from the start.
 */
#include "Core/CMemoryWriteBuffer.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CString.h"

#include "Core/CMemoryBlock.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>

namespace zyn {

namespace {

uint8_t* allocBytes(int32_t n)
{
    return static_cast<uint8_t*>(::operator new(size_t(n)));
}

void freeBytes(uint8_t* p)
{
    ::operator delete(p);
}

} // namespace

CMemoryWriteBuffer::~CMemoryWriteBuffer()
{
    freeBlocks();
}

void CMemoryWriteBuffer::freeBlocks()
{
    while (m_first) {
        Block* next = m_first->next;
        freeBytes(m_first->data);
        delete m_first;
        m_first = next;
    }
    m_current = nullptr;
}

CMemoryWriteBuffer::Block* CMemoryWriteBuffer::findBlock(int32_t offset) const
{
    if (m_current && m_current->holds(offset))
        return m_current;
    for (Block* b = m_first; b; b = b->next)
        if (b->holds(offset))
            return b;
    return nullptr;
}

CMemoryWriteBuffer::Block* CMemoryWriteBuffer::appendBlockFor(int32_t offset)
{
    Block* last = m_first;
    while (last && last->next)
        last = last->next;
    const int32_t start = last ? last->start + last->length : 0;
    // One new block must reach from the end of the chain to offset. With a first block of 2048
    // bytes and a write ending at 5000, offset is 4999 and needed is 2952; that is not below the
    // growth size, so the block gets exactly 2952 bytes and the growth size becomes 4096.
    const int32_t needed = offset - start + 1;
    int32_t length;
    if (needed < m_growth) {
        // Never let a block reach past the 32-bit offsets.
        length = m_growth < INT32_MAX - start ? m_growth : INT32_MAX - start;
    } else {
        length = needed;
        // Doubling stops at 2^30, since twice that no longer fits in the signed 32-bit range.
        if (m_growth <= INT32_MAX / 2)
            m_growth *= 2;
    }
    Block* block = new Block{nullptr, start, length, nullptr};
    block->data = allocBytes(length);
    (last ? last->next : m_first) = block;
    return block;
}

CMemoryWriteBuffer::Block* CMemoryWriteBuffer::blockFor(int32_t offset)
{
    Block* block = findBlock(offset);
    if (!block)
        block = appendBlockFor(offset);
    m_current = block;
    return block;
}

void CMemoryWriteBuffer::copyAt(int32_t offset, const uint8_t* data, int32_t n)
{
    Block* block = blockFor(offset);
    while (n > 0) {
        const int32_t at = offset - block->start;
        const int32_t room = block->length - at;
        const int32_t part = n < room ? n : room;
        if (data) {
            std::memcpy(block->data + at, data, size_t(part));
            data += part;
        } else {
            std::memset(block->data + at, 0, size_t(part));
        }
        offset += part;
        n -= part;
        // Moves on only while bytes remain, since the last block has no next one to follow.
        if (n > 0) {
            block = block->next;
            m_current = block;
        }
    }
}

CError* CMemoryWriteBuffer::write(const void* data, int32_t count)
{
    if (count < 0)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CMemoryWriteBuffer_write_NegativeCount Invalid count %1 while writing to memory buffer (pos %2)."),
                           CString::fromInt(count), CString::fromInt(m_position));
    // Compared by subtraction, because m_position + count could overflow.
    if (count > INT32_MAX - m_position)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CMemoryWriteBuffer_write_TooLarge Memory buffer cannot grow beyond 2 GB (pos %1, count %2)."),
                           CString::fromInt(m_position), CString::fromInt(count));
    const int32_t end = m_position + count;
    if (end > m_size) {
        // Covers the whole range up front, because copyAt follows the next pointers without
        // extending the chain. end is above 0 here, so end - 1 is a valid offset.
        blockFor(end - 1);
        // The gap left by a seek past the end is zeroed, as fresh blocks are uninitialised and
        // reused ones hold old bytes. At size 10 and position 15, bytes 10 to 14 are cleared; even
        // a write of 0 bytes then raises the size to 15.
        if (m_position > m_size)
            copyAt(m_size, nullptr, m_position - m_size);
        m_size = end;
    }
    if (count > 0)
        copyAt(m_position, static_cast<const uint8_t*>(data), count);
    m_position = end;
    return nullptr;
}

CError* CMemoryWriteBuffer::getPosition(uint64_t& position)
{
    position = uint64_t(m_position);
    return nullptr;
}

CError* CMemoryWriteBuffer::setPosition(uint64_t position)
{
    if (position > uint64_t(INT32_MAX))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CMemoryWriteBuffer_setPosition_seek Positioning beyond memory buffer limit (newpos %1, size %2)."),
                           CDecimalText::fromUnsigned(position), CString::fromInt(m_size));
    m_position = int32_t(position);
    return nullptr;
}

CError* CMemoryWriteBuffer::getSize(uint64_t& size)
{
    size = uint64_t(m_size);
    return nullptr;
}

CError* CMemoryWriteBuffer::copyTo(COutputStream& target) const
{
    for (const Block* b = m_first; b && b->start < m_size; b = b->next) {
        const int32_t left = m_size - b->start;
        if (CError* e = target.write(b->data, b->length < left ? b->length : left))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

uint32_t CMemoryWriteBuffer::adler32() const
{
    // zlib returns the starting value 1 for a null buffer; feeding the blocks in order then gives
    // the same sum as one contiguous run. The :: is needed because the method hides the zlib
    // function's name.
    uLong sum = ::adler32(0, Z_NULL, 0);
    for (const Block* b = m_first; b && b->start < m_size; b = b->next) {
        const int32_t left = m_size - b->start;
        sum = ::adler32(sum, b->data, uInt(b->length < left ? b->length : left));
    }
    return uint32_t(sum);
}

int32_t CMemoryWriteBuffer::blockCount() const
{
    int32_t n = 0;
    for (const Block* b = m_first; b; b = b->next)
        ++n;
    return n;
}

int32_t CMemoryWriteBuffer::blockLength(int32_t index) const
{
    const Block* b = m_first;
    // An index past the chain gives 0; a negative one gives the first block's length.
    while (b && index-- > 0)
        b = b->next;
    return b ? b->length : 0;
}


void CMemoryWriteBuffer::getData(CMemoryBlock& block, bool release)
{
    if (m_size == 0) {
        block.clear();
        return;
    }
    if (m_size <= m_first->length) {
        block.set(m_first->data, m_size);
        if (release)
            freeBlocks();
    } else {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(m_size)]);
        int32_t at = 0;
        for (const Block* b = m_first; at < m_size; b = b->next) {
            const int32_t part = b->length < m_size - at ? b->length : m_size - at;
            std::memcpy(bytes.get() + at, b->data, size_t(part));
            at += part;
        }
        block.set(bytes.get(), m_size);
        // The chain is kept for later writes, which start again in the first block once size and
        // position are reset below.
        if (release)
            m_current = m_first;
    }
    if (release) {
        m_size = 0;
        m_position = 0;
    }
}


} // namespace zyn
