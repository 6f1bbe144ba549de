/*
 * Prepares what both file streams pass to CFile: a separate 16-bit name and an options record.
 */
#include "Core/CFilePath.h"

namespace zyn {

CString CFilePath::systemName(const CString& name)
{
    CString copy(name);
    copy.widen();
    char16_t* units = copy.wchars();
    for (int32_t i = 0; i < copy.length(); ++i)
        if (units[i] == u'\\')
            units[i] = u'/';
    return copy;
}

CFile::SOpenOptions CFilePath::options(int32_t flags, CFile::EAccess access, CFile::ECreate create, bool sequential)
{
    CFile::SOpenOptions o;
    o.access = access;
    o.create = create;
    // Either low bit is enough: flags 1, 2 and 3 give exclusive, 4 does not.
    o.exclusive = (flags & 3) != 0;
    o.sequential = sequential;
    return o;
}

} // namespace zyn
