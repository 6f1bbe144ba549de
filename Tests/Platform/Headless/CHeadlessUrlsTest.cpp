/*
 * Checks that addresses given to CUrlLauncher::open() are recorded in order, that a refused or
 * failed one returns false and leaves no record, and that take() empties the record it returns.
 */
#include "Platform/Posix/CHeadlessUrls.h"
#include "Platform/CUrlLauncher.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(CHeadlessUrlsTest, OpenedAddressesAreRecordedInOrderAndFailuresReported)
{
    (void)CHeadlessUrls::take();
    EXPECT_TRUE(CUrlLauncher::open(u"https://example.invalid/one"));
    EXPECT_FALSE(CUrlLauncher::open(u"calc.exe"));
    EXPECT_TRUE(CUrlLauncher::open(u"http://example.invalid/\u0416"));
    EXPECT_EQ(CHeadlessUrls::take(),
              (std::vector<std::u16string>{u"https://example.invalid/one", u"http://example.invalid/\u0416"}));
    EXPECT_TRUE(CHeadlessUrls::take().empty());

    // A system without a browser: nothing opens, and the caller hears so.
    CHeadlessUrls::setFailing(true);
    EXPECT_FALSE(CUrlLauncher::open(u"https://example.invalid/two"));
    // The switch is static, so it goes off again before another test can open an address.
    CHeadlessUrls::setFailing(false);
    EXPECT_TRUE(CHeadlessUrls::take().empty());
}

} // namespace
} // namespace zyn
