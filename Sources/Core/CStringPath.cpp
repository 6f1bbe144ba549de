#include "Core/CString.h"

#include "Platform/CFolder.h"
#include "Platform/CSystemError.h"

namespace zyn {

namespace {

bool isSeparator(uint16_t unit)
{
    return unit == '\\' || unit == '/';
}

// Whether the folder is there, creating it when it is not. Another thread or
// process may create it between the test and the creation: only a name that
// is still no folder afterwards (a file, say) fails.
bool ensureFolder(const char16_t* path)
{
    return CFolder::exists(path) || CFolder::create(path) == CSystemError::kSuccess || CFolder::exists(path);
}

} // namespace

// Every part of the path, the last one included, is a folder; each is tested
// and created from the left, with '/' as separator. A drive prefix ("C:")
// tests as a folder and passes. The test never enters the folder, so the
// process's current directory stays what other threads rely on.
bool CString::createPath() const
{
    if (isEmpty())
        return false;
    CString sofar;
    sofar.widen();
    int32_t run = 0;
    int32_t i = 0;
    const int32_t n = length();
    while (i < n) {
        if (isSeparator(at(i))) {
            // A run of separators after a part keeps two: the one added after
            // the part and this one. Harmless to the file system.
            if (run == 0)
                sofar.appendUnit('/');
            ++run;
            ++i;
            continue;
        }
        for (; i < n && !isSeparator(at(i)); ++i)
            sofar.appendUnit(at(i));
        if (!ensureFolder(sofar.wchars()))
            return false;
        sofar.appendUnit('/');
        run = 0;
        ++i; // past the separator that ended the part
    }
    return true;
}

} // namespace zyn
