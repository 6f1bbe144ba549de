#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CMemoryBlock;

// A file that holds exactly one compressed data record: preset, bank and
// similar files the user picks, and the items of the application-data
// stores. The name is always a file of the system, never an embedded
// resource.
class CRecordFile
{
public:
    // Writes the record to a temporary file beside the path and then puts it
    // in the path's place, so a failed write leaves an older file whole.
    ZYN_MUST_CHECK static CError* write(const CString& path, const CMemoryBlock& payload, uint32_t tag);
    // The same replacement for bytes of any form (text files the user picks):
    // they reach the path only once they are all written.
    ZYN_MUST_CHECK static CError* writeBytes(const CString& path, const void* data, uint32_t size);
    // The record's payload; its tag, checksum and sizes are checked before
    // anything is sized by them.
    ZYN_MUST_CHECK static CError* read(const CString& path, CMemoryBlock& payload, uint32_t tag);
    // The temporary file a write to path goes through: one per thread, so
    // two threads writing the same file never share it.
    static CString temporaryFileName(const CString& path);
};

} // namespace zyn
