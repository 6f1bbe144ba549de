/*
 * Builds one message by appending to a block from the pool or, when there is none, to the writer's
 * own. The put methods pass their errors to note, which keeps the first. Running out of room is no
 * error but a flag that turns later writes into no-ops, so it shows in hasRoom() and not in
 * failed().
 */
#include "Other/CInterfaceMessageWriter.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CTrace.h"
#include "Other/CInterfaceMessagePool.h"

#include <cstring>

namespace zyn {

CInterfaceMessageWriter::CInterfaceMessageWriter(const CString& name, CInterfaceMessagePool* pool, Heap heap)
    : m_pool(pool), m_block(pool ? pool->take() : nullptr), m_fixed(heap == kNoHeap)
{
    if (!m_block) {
        m_block = &m_own;
        m_noRoom = m_fixed;
    }
    putString(name);
}

CInterfaceMessageWriter::~CInterfaceMessageWriter()
{
    delete m_error;
    // m_own is no part of a pool node, and give() would work out a false node address from it.
    if (m_pool && m_block != &m_own)
        m_pool->give(m_block);
}

CError* CInterfaceMessageWriter::write(const void* data, int32_t count)
{
    if (m_noRoom)
        return nullptr;
    const int32_t size = m_block->size();
    // Compared by subtraction because size + count could itself overflow; past this test the sum
    // is safe to form.
    if (count < 0 || count > INT32_MAX - size)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CInterfaceMessageWriter_write_TooLong Message too long (size %1, count %2).",
                           CString::fromInt(size), CString::fromInt(count));
    if (count == 0)
        return nullptr;
    int32_t capacity = m_block->capacity();
    if (size + count > capacity && m_fixed) {
        // Stays set, so that a later, shorter field cannot slip in behind the one that was
        // dropped.
        m_noRoom = true;
        return nullptr;
    }
    if (size + count > capacity) {
        // Doubling keeps a long message's writes linear.
        while (capacity < size + count)
            capacity = capacity > INT32_MAX / 2 ? INT32_MAX : 2 * capacity;
        m_block->reserve(capacity);
    }
    m_block->resize(size + count);
    std::memcpy(m_block->data() + size, data, size_t(count));
    return nullptr;
}

void CInterfaceMessageWriter::putInt(uint32_t value)
{
    note(writeInt(value));
}

void CInterfaceMessageWriter::putDouble(double value)
{
    note(writeDouble(value));
}

void CInterfaceMessageWriter::putString(const CString& text)
{
    // The count goes in front once the UTF-8 bytes are written: no
    // intermediate buffer, so a message written on the audio thread does not
    // allocate for its name.
    const int32_t countAt = m_block->size();
    // Holds the place of the count, which is filled in at the end.
    if (CError* error = writeInt(0u)) {
        note(error);
        return;
    }
    if (CError* error = writeText(text, false)) {
        note(error);
        // Drops whatever text got in, along with the count, and writes an empty string instead, so
        // the fields that follow still stand where a reader expects them.
        m_block->resize(countAt);
        note(writeInt(0u));
        return;
    }
    // If even the count found no room, the size below would come out as -4 and the count bytes
    // would lie outside the message.
    if (m_noRoom)
        return;
    int32_t bytes = m_block->size() - countAt - 4;
    if (bytes > kMaxStringBytes) {
        // Cut before the character that crosses the limit: continuation
        // bytes (10xxxxxx) never start one.
        int32_t cut = kMaxStringBytes;
        const uint8_t* utf8 = m_block->data() + countAt + 4;
        // If the byte at 61440 is the third of its character, cut goes back to 61438, the first
        // byte, and the whole character is dropped.
        while (cut > 0 && (utf8[cut] & 0xC0) == 0x80)
            --cut;
        CTrace::write(CString(), "Interface message string of %i bytes cut to %i bytes.", int(bytes), int(cut));
        bytes = cut;
        m_block->resize(countAt + 4 + bytes);
    }
    uint8_t* count = m_block->data() + countAt;
    // Lowest byte first: a length of 300 is stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        count[i] = uint8_t(uint32_t(bytes) >> (8 * i));
}

void CInterfaceMessageWriter::note(CError* error)
{
    // Takes ownership in either case: the error is kept or deleted here, and the caller must not
    // use it again.
    if (!error)
        return;
    if (m_error)
        delete error;
    else
        m_error = error;
}

CError* CInterfaceMessageWriter::takeError()
{
    CError* error = m_error;
    // failed() is false again from here on, and the next error noted counts as the first.
    m_error = nullptr;
    return error;
}

void CInterfaceMessageWriter::traceError(const CString& context)
{
    if (!m_error)
        return;
    CError::logAndDelete(CError::add(m_error, ZYN_HERE, context));
    m_error = nullptr;
}

} // namespace zyn
