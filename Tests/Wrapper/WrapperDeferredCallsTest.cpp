#include "Audio/CAudioWrapperDeferredCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn {
namespace {

// What a host asked from inside one process call (S suspend, R resume, 3
// and 6 the 32- and 64-bit precision) and what is carried out after it: the
// suspends and resumes in order, then the precision or '-' for none. The
// instance must end as the calls asked, whatever their number.
struct DeferredCase
{
    const char* asked;
    const char* mains;
    char precision;
};

constexpr DeferredCase kDeferredCases[] = {
    {"", "", '-'},
    {"S", "S", '-'},
    {"SR", "SR", '-'},
    {"RS", "RS", '-'},
    {"SS", "S", '-'},
    {"RRR", "R", '-'},
    {"SRS", "SRS", '-'},
    {"RSR", "RSR", '-'},
    {"SRSR", "SR", '-'},
    {"RSRS", "RS", '-'},
    {"SRSRS", "SRS", '-'},
    {"SRSRSRSR", "SR", '-'},
    {"SSRRSSRR", "SR", '-'},
    {"6", "", '6'},
    {"S6R", "SR", '6'},
    {"63", "", '3'},
    {"R6S3R", "RSR", '3'},
};

TEST(WrapperDeferredCallsTest, TheCallsCarriedOutEndAsTheCallsAsked)
{
    for (const DeferredCase& c : kDeferredCases) {
        SCOPED_TRACE(c.asked);
        CAudioWrapperDeferredCalls store;
        for (const char* at = c.asked; *at; ++at) {
            switch (*at) {
            case 'S': store.askSuspend(); break;
            case 'R': store.askResume(); break;
            default: store.askPrecision(*at == '6'); break;
            }
        }
        const CAudioWrapperDeferredCalls asked = store.take();
        EXPECT_TRUE(store.empty());
        EXPECT_EQ(asked.empty(), c.asked[0] == 0);
        std::string mains;
        for (int32_t i = 0; i < asked.mainsCount(); ++i)
            mains += asked.isResumeAt(i) ? 'R' : 'S';
        EXPECT_EQ(mains, c.mains);
        // A resume carried out announces the latency: the call then owes
        // its host no report.
        EXPECT_EQ(asked.hasResume(), mains.find('R') != std::string::npos);
        EXPECT_EQ(asked.hasPrecision() ? (asked.isDoublePrecision() ? '6' : '3') : '-', c.precision);
    }
}

} // namespace
} // namespace zyn
