/*
 * Holds the one default class info, built on first use and shared by every caller.
 */
#include "Core/CClassInfo.h"

namespace zyn {

CClassInfo& CClassInfo::defaultInfo()
{
    static CClassInfo info;
    return info;
}

} // namespace zyn
