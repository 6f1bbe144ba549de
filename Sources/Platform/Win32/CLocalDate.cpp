/*
 * Reads the local calendar date. GetLocalTime reports no failure, so a month within 1 to 12 serves
 * as the check.
 */
#include "Platform/CLocalDate.h"

#include <windows.h>

namespace zyn {

bool CLocalDate::query(Date& date)
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    date.year = local.wYear;
    date.month = local.wMonth;
    date.day = local.wDay;
    return local.wMonth >= 1 && local.wMonth <= 12;
}

} // namespace zyn
