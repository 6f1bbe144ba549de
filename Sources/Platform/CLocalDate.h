#pragma once

#include <cstdint>

namespace zyn {

// Today's date in the user's local time. Tests set the date they need.
class CLocalDate
{
public:
    struct Date
    {
        int32_t year = 0;
        int32_t month = 0; // 1 (January) to 12
        int32_t day = 0;   // 1 to 31
    };

    // False, with the date cleared, when the system cannot tell.
    static bool today(Date& date);

    // For tests: answer with this date instead of asking the system until
    // clearOverride().
    static void setOverride(const Date& date);
    static void clearOverride();

private:
    static bool query(Date& date); // backend
};

} // namespace zyn
