#pragma once

#include "Core/CMemoryBlock.h"
#include "Core/COutputStream.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInterfaceMessagePool;
class CString;

// Builds one message of the parameter interface: the name, then the fields
// back to back (32-bit little-endian integers, raw little-endian doubles,
// counted UTF-8 strings, records by their own writers). A failed write is
// kept as the message's first error and the remaining fields are still
// written; the sender then traces it or returns it, as its part asks.
//
// With a pool the message is written into one of its spare blocks, or into
// a block of its own when none is spare. A writer without heap (the audio
// thread's) takes a spare block or none, and never grows it: a message
// that finds no block or outgrows it has no room and must not be sent.
class CInterfaceMessageWriter : public COutputStream
{
public:
    // Strings longer than this (in UTF-8 bytes) would be written but could
    // not be read back: they are cut to it, at a character boundary, and the
    // cut is traced.
    static constexpr int32_t kMaxStringBytes = 61440;

    enum Heap { kMayAllocate, kNoHeap };

    explicit CInterfaceMessageWriter(const CString& name, CInterfaceMessagePool* pool = nullptr,
                                     Heap heap = kMayAllocate);
    ~CInterfaceMessageWriter() override;
    CInterfaceMessageWriter(const CInterfaceMessageWriter&) = delete;
    CInterfaceMessageWriter& operator=(const CInterfaceMessageWriter&) = delete;

    // Appends at the end; fails only beyond the 32-bit size range.
    ZYN_MUST_CHECK CError* write(const void* data, int32_t count) override;

    void putInt(uint32_t value);
    void putDouble(double value);
    void putString(const CString& text);
    // Keeps the first error of a record writer or any other write; later
    // ones are dropped.
    void note(CError* error);

    bool failed() const { return m_error != nullptr; }
    // False once a writer without heap found no spare block or outgrew it:
    // the message is incomplete. Writes then do nothing.
    bool hasRoom() const { return !m_noRoom; }
    // The first error, handed to the caller (null when every write worked).
    ZYN_MUST_CHECK CError* takeError();
    // Writes the first error, if any, to the trace with the context text.
    void traceError(const CString& context);

    // The message so far. A connector moves it out when it is sent.
    CMemoryBlock& block() { return *m_block; }
    int32_t size() const { return m_block->size(); }

private:
    CInterfaceMessagePool* m_pool;
    CMemoryBlock m_own;
    CMemoryBlock* m_block;
    CError* m_error = nullptr;
    bool m_fixed;
    bool m_noRoom = false;
};

} // namespace zyn
