/*
 * Gives today's local date with the full year and months from 1; on failure the date stays
 * untouched.
 */
#include "Platform/CLocalDate.h"

#include <ctime>

namespace zyn {

bool CLocalDate::query(Date& date)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return false;
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    return true;
}

} // namespace zyn
