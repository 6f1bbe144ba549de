#pragma once

#include <cstdint>

namespace zyn {

// System error codes in Win32 numbering. Both backends report these, so that
// an error message names the same number on every system. 0 is success.
class CSystemError
{
public:
    static constexpr uint32_t kSuccess = 0;
    static constexpr uint32_t kFileNotFound = 2;
    static constexpr uint32_t kPathNotFound = 3;
    static constexpr uint32_t kTooManyOpenFiles = 4;
    static constexpr uint32_t kAccessDenied = 5;
    static constexpr uint32_t kInvalidHandle = 6;
    static constexpr uint32_t kNotEnoughMemory = 8;
    static constexpr uint32_t kNotSameDevice = 17;
    static constexpr uint32_t kWriteProtect = 19;
    static constexpr uint32_t kSharingViolation = 32;
    static constexpr uint32_t kFileExists = 80;
    static constexpr uint32_t kInvalidParameter = 87;
    static constexpr uint32_t kDiskFull = 112;
    static constexpr uint32_t kNegativeSeek = 131;
    static constexpr uint32_t kDirNotEmpty = 145;
    static constexpr uint32_t kBusy = 170;
    static constexpr uint32_t kAlreadyExists = 183;
    static constexpr uint32_t kFilenameTooLong = 206;
    static constexpr uint32_t kFileTooLarge = 223;
    static constexpr uint32_t kDirectoryNameInvalid = 267;
    static constexpr uint32_t kIoDevice = 1117;
    static constexpr uint32_t kInvalidWindowHandle = 1400;
    static constexpr uint32_t kCannotFindWindowClass = 1407;
    static constexpr uint32_t kClassAlreadyExists = 1410;
    static constexpr uint32_t kNotEnoughQuota = 1816;
    static constexpr uint32_t kCantResolveFilename = 1921;
    // A Posix error without a Win32 counterpart keeps its errno under the
    // Win32 "customer" bit, so nothing is lost in the message.
    static constexpr uint32_t kCustomerBit = 0x20000000;
};

} // namespace zyn
