#pragma once

#include <cstdint>

namespace zyn {

// One open file of the operating system. Paths are zero-terminated UTF-16 and
// reach the system unchanged (the caller chooses the separators); every call
// that can fail returns 0 or a system error code in Win32 numbering
// (CSystemError). The handle is owned: the destructor closes it.
class CFile
{
public:
    enum class EAccess { Read, Write, ReadWrite };
    enum class ECreate {
        OpenExisting, // fails with kFileNotFound when missing
        CreateAlways, // creates, or truncates an existing file to 0 bytes
        OpenAlways,   // opens, or creates an empty file when missing
    };
    enum class EOrigin { Begin, Current, End };

    struct SOpenOptions
    {
        EAccess access = EAccess::Read;
        ECreate create = ECreate::OpenExisting;
        // Refuse every other open of the file while this one lasts, and fail
        // with kSharingViolation while another open exists.
        bool exclusive = false;
        bool sequential = false; // read-ahead hint
    };

    CFile() = default;
    ~CFile() { close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens on a closed file; an open file is refused with kInvalidHandle.
    uint32_t open(const char16_t* path, const SOpenOptions& options);
    bool isOpen() const { return m_handle != kClosed; }
    // The handle is forgotten before the system closes it, so the file counts
    // as closed even when closing fails. Closing a closed file succeeds.
    uint32_t close();

    // Reads up to count bytes; done is fewer only at the end of the file (or
    // with an error, when it holds what was read before it).
    uint32_t read(void* buffer, uint32_t count, uint32_t& done);
    uint32_t write(const void* data, uint32_t count, uint32_t& done);
    // Moves the position; beyond the end is allowed, before the start fails
    // with kNegativeSeek. position (optional) receives the new position.
    uint32_t seek(int64_t distance, EOrigin origin, uint64_t* position = nullptr);
    uint32_t getSize(uint64_t& size);
    uint32_t flush();
    // Ends the file at the current position (shortens or extends it).
    uint32_t setEnd();

    static uint32_t remove(const char16_t* path);
    // Moves from over to, replacing an existing file in one step, and makes
    // the change durable before it returns; a failure leaves both as they
    // were. Flush the new file before, so that its content is durable too.
    static uint32_t replace(const char16_t* from, const char16_t* to);

private:
    // A file descriptor or a HANDLE; -1 is also INVALID_HANDLE_VALUE.
    static constexpr intptr_t kClosed = -1;
    intptr_t m_handle = kClosed;
};

} // namespace zyn
