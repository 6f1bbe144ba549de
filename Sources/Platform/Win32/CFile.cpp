/*
 * Wraps one system file handle behind calls that return a system error code. open() sets the
 * handle, close() gives it up, and the reading, writing, seeking, sizing, flushing and truncating
 * between them return kInvalidHandle without it; close() then simply succeeds. remove() and
 * replace() work on paths and need no open file.
 */
#include "Platform/CFile.h"

#include "Platform/CSystemError.h"
#include "Platform/Win32/CWidePath.h"

#include <windows.h>

namespace zyn {

namespace {

HANDLE handleOf(intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

uint32_t lastError()
{
    return uint32_t(GetLastError());
}

} // namespace

uint32_t CFile::open(const char16_t* path, const SOpenOptions& options)
{
    if (isOpen())
        return CSystemError::kInvalidHandle;
    DWORD access = options.access == EAccess::Read    ? GENERIC_READ
                   : options.access == EAccess::Write ? GENERIC_WRITE
                                                      : GENERIC_READ | GENERIC_WRITE;
    // Even the shared mode leaves out delete sharing, so others cannot delete or rename the file
    // while it is open.
    DWORD share = options.exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // CREATE_ALWAYS empties an existing file; OPEN_ALWAYS keeps its content and creates the file
    // only when it is missing.
    DWORD disposition = options.create == ECreate::OpenExisting   ? OPEN_EXISTING
                        : options.create == ECreate::CreateAlways ? CREATE_ALWAYS
                                                                  : OPEN_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (options.sequential ? FILE_FLAG_SEQUENTIAL_SCAN : 0);
    HANDLE h = CreateFileW(CWidePath::of(path), access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return lastError();
    m_handle = reinterpret_cast<intptr_t>(h);
    return CSystemError::kSuccess;
}

uint32_t CFile::close()
{
    if (!isOpen())
        return CSystemError::kSuccess;
    HANDLE h = handleOf(m_handle);
    // Cleared before CloseHandle, so a failure there cannot lead to a second close of the same
    // handle.
    m_handle = kClosed;
    return CloseHandle(h) ? CSystemError::kSuccess : lastError();
}

uint32_t CFile::read(void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    DWORD got = 0;
    // At the end of a file ReadFile succeeds with 0 bytes, so callers must look at done as well as
    // at the result.
    BOOL ok = ReadFile(handleOf(m_handle), buffer, count, &got, nullptr);
    done = got;
    return ok ? CSystemError::kSuccess : lastError();
}

uint32_t CFile::write(const void* data, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    DWORD put = 0;
    BOOL ok = WriteFile(handleOf(m_handle), data, count, &put, nullptr);
    done = put;
    return ok ? CSystemError::kSuccess : lastError();
}

// The distance is signed: -10 from the end of a 100-byte file gives position 90. A null position
// means the caller does not need the result.
uint32_t CFile::seek(int64_t distance, EOrigin origin, uint64_t* position)
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    DWORD method = origin == EOrigin::Begin ? FILE_BEGIN : origin == EOrigin::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER move;
    LARGE_INTEGER at;
    move.QuadPart = distance;
    if (!SetFilePointerEx(handleOf(m_handle), move, &at, method))
        return lastError();
    if (position)
        *position = uint64_t(at.QuadPart);
    return CSystemError::kSuccess;
}

uint32_t CFile::getSize(uint64_t& size)
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    LARGE_INTEGER s;
    if (!GetFileSizeEx(handleOf(m_handle), &s))
        return lastError();
    size = uint64_t(s.QuadPart);
    return CSystemError::kSuccess;
}

uint32_t CFile::flush()
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    return FlushFileBuffers(handleOf(m_handle)) ? CSystemError::kSuccess : lastError();
}

// Cuts or extends the file at the current position, so a seek() to the wanted size comes first.
uint32_t CFile::setEnd()
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    return SetEndOfFile(handleOf(m_handle)) ? CSystemError::kSuccess : lastError();
}

uint32_t CFile::remove(const char16_t* path)
{
    return DeleteFileW(CWidePath::of(path)) ? CSystemError::kSuccess : lastError();
}

// Write-through holds the return until the move is done on disk. Copying is not allowed, so a move
// to another volume fails.
uint32_t CFile::replace(const char16_t* from, const char16_t* to)
{
    return MoveFileExW(CWidePath::of(from), CWidePath::of(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? CSystemError::kSuccess
               : lastError();
}

} // namespace zyn
