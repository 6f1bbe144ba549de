#include "Platform/CFile.h"

#include "Platform/CSystemError.h"
#include "Platform/Posix/CErrnoMap.h"
#include "Platform/Posix/CUtf8Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zyn {

namespace {

uint32_t lastError()
{
    return CErrnoMap::toSystemError(errno);
}

// Whole-file locks stand in for Win32 share modes: an exclusive open holds
// the lock alone, shared opens hold it together, and an open that cannot get
// its lock at once fails as a sharing violation.
uint32_t lockFor(int fd, bool exclusive)
{
    while (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno == EWOULDBLOCK ? CSystemError::kSharingViolation : lastError();
    }
    return CSystemError::kSuccess;
}

// Make a rename or a new name durable: write the folder entry through.
void syncFolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

} // namespace

uint32_t CFile::open(const char16_t* path, const SOpenOptions& options)
{
    if (isOpen())
        return CSystemError::kInvalidHandle;
    std::string name = CUtf8Text::fromUtf16(path);
    int flags = O_CLOEXEC;
    switch (options.access) {
    case EAccess::Read: flags |= O_RDONLY; break;
    case EAccess::Write: flags |= O_WRONLY; break;
    case EAccess::ReadWrite: flags |= O_RDWR; break;
    }
    // Truncation waits until the lock is held, so that a file another open
    // holds exclusively is refused untouched.
    if (options.create != ECreate::OpenExisting)
        flags |= O_CREAT;
    int fd;
    do
        fd = ::open(name.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return CErrnoMap::forPath(errno, name);

    struct stat st;
    uint32_t error = fstat(fd, &st) != 0 ? lastError() : CSystemError::kSuccess;
    // Win32 refuses to open a folder as a file; Posix would read it.
    if (!error && S_ISDIR(st.st_mode))
        error = CSystemError::kAccessDenied;
    if (!error)
        error = lockFor(fd, options.exclusive);
    if (!error && options.create == ECreate::CreateAlways && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
        error = lastError();
    if (error) {
        ::close(fd);
        return error;
    }
    if (options.sequential)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_handle = fd;
    return CSystemError::kSuccess;
}

uint32_t CFile::close()
{
    if (!isOpen())
        return CSystemError::kSuccess;
    int fd = int(m_handle);
    m_handle = kClosed;
    // The descriptor is gone even when close reports an error; never retry.
    return ::close(fd) == 0 || errno == EINTR ? CSystemError::kSuccess : lastError();
}

uint32_t CFile::read(void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < count) {
        ssize_t got = ::read(int(m_handle), out + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            break;
        done += uint32_t(got);
    }
    return CSystemError::kSuccess;
}

uint32_t CFile::write(const void* data, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    const auto* in = static_cast<const unsigned char*>(data);
    while (done < count) {
        ssize_t put = ::write(int(m_handle), in + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (put == 0)
            return CSystemError::kDiskFull;
        done += uint32_t(put);
    }
    return CSystemError::kSuccess;
}

uint32_t CFile::seek(int64_t distance, EOrigin origin, uint64_t* position)
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    int whence = origin == EOrigin::Begin ? SEEK_SET : origin == EOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t at = lseek(int(m_handle), off_t(distance), whence);
    if (at < 0)
        // lseek refuses a position before the start with EINVAL.
        return errno == EINVAL ? CSystemError::kNegativeSeek : lastError();
    if (position)
        *position = uint64_t(at);
    return CSystemError::kSuccess;
}

uint32_t CFile::getSize(uint64_t& size)
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    struct stat st;
    if (fstat(int(m_handle), &st) != 0)
        return lastError();
    size = uint64_t(st.st_size);
    return CSystemError::kSuccess;
}

uint32_t CFile::flush()
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    return fsync(int(m_handle)) == 0 ? CSystemError::kSuccess : lastError();
}

uint32_t CFile::setEnd()
{
    if (!isOpen())
        return CSystemError::kInvalidHandle;
    off_t at = lseek(int(m_handle), 0, SEEK_CUR);
    if (at < 0)
        return lastError();
    return ftruncate(int(m_handle), at) == 0 ? CSystemError::kSuccess : lastError();
}

uint32_t CFile::remove(const char16_t* path)
{
    std::string name = CUtf8Text::fromUtf16(path);
    return unlink(name.c_str()) == 0 ? CSystemError::kSuccess : CErrnoMap::forPath(errno, name);
}

uint32_t CFile::replace(const char16_t* from, const char16_t* to)
{
    std::string source = CUtf8Text::fromUtf16(from);
    std::string target = CUtf8Text::fromUtf16(to);
    struct stat st;
    // A missing name is reported for the side that is missing.
    if (lstat(source.c_str(), &st) != 0)
        return CErrnoMap::forPath(errno, source);
    if (rename(source.c_str(), target.c_str()) != 0)
        return CErrnoMap::forPath(errno, target);
    syncFolderOf(target);
    return CSystemError::kSuccess;
}

} // namespace zyn
