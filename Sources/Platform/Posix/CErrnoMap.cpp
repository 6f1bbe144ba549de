/*
 * Turns errno values into Win32 error codes by searching a table from the top. forPath adds a look
 * at the disk for ENOENT, since that one errno covers both a missing file and a missing folder,
 * which Win32 reports apart. The look comes after the failed call, so it describes the disk as it
 * is by then.
 */
#include "Platform/Posix/CErrnoMap.h"

#include "Platform/CSystemError.h"

#include <cerrno>
#include <sys/stat.h>

namespace zyn {

namespace {

struct ErrnoEntry
{
    int err;
    uint32_t code;
};

// ENOENT is resolved by forPath; alone it reads as a missing file.
constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, CSystemError::kFileNotFound},
    {ENOTDIR, CSystemError::kPathNotFound},
    {EMFILE, CSystemError::kTooManyOpenFiles},
    {ENFILE, CSystemError::kTooManyOpenFiles},
    {EACCES, CSystemError::kAccessDenied},
    {EPERM, CSystemError::kAccessDenied},
    {EISDIR, CSystemError::kAccessDenied},
    {EBADF, CSystemError::kInvalidHandle},
    {ENOMEM, CSystemError::kNotEnoughMemory},
    {EXDEV, CSystemError::kNotSameDevice},
    {EROFS, CSystemError::kWriteProtect},
    {EWOULDBLOCK, CSystemError::kSharingViolation},
    {ETXTBSY, CSystemError::kSharingViolation},
    {EINVAL, CSystemError::kInvalidParameter},
    {ENOSPC, CSystemError::kDiskFull},
    {EDQUOT, CSystemError::kDiskFull},
    {ENOTEMPTY, CSystemError::kDirNotEmpty},
    {EBUSY, CSystemError::kBusy},
    {EEXIST, CSystemError::kAlreadyExists},
    {ENAMETOOLONG, CSystemError::kFilenameTooLong},
    {EFBIG, CSystemError::kFileTooLarge},
    {EIO, CSystemError::kIoDevice},
    {ELOOP, CSystemError::kCantResolveFilename},
};

bool isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentOf(const std::string& path)
{
    // For "/a/b//" this skips the trailing slashes to b, then the slash before it, and gives "/a";
    // "/a" gives "/" and "a" gives ".".
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    size_t slash = path.find_last_of('/', end);
    if (slash == std::string::npos)
        return ".";
    size_t parentEnd = path.find_last_not_of('/', slash);
    return parentEnd == std::string::npos ? "/" : path.substr(0, parentEnd + 1);
}

} // namespace

uint32_t CErrnoMap::toSystemError(int err)
{
    for (const ErrnoEntry& e : kErrnoTable)
        if (e.err == err)
            return e.code;
    // An errno outside the table keeps its number, marked with kCustomerBit, instead of turning
    // into a general failure.
    return CSystemError::kCustomerBit | uint32_t(err);
}

uint32_t CErrnoMap::forPath(int err, const std::string& path)
{
    if (err != ENOENT)
        return toSystemError(err);
    // Empty is tested first because parentOf would answer "/" for it, which is a folder.
    if (path.empty() || !isFolder(parentOf(path)))
        return CSystemError::kPathNotFound;
    return CSystemError::kFileNotFound;
}

} // namespace zyn
