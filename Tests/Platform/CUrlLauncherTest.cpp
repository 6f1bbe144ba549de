#include "Platform/CUrlLauncher.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace zyn {
namespace {

// What the launcher hands to the system: web addresses only, since the
// system's "open" runs files, programs and other protocols' handlers too.
TEST(CUrlLauncherTest, OnlyPlainWebAddressesPass)
{
    const struct
    {
        const char16_t* url;
        bool accepted;
    } cases[] = {
        {u"https://example.invalid/check?product=BSQ&version=1.2.0", true},
        {u"http://example.invalid", true},
        {u"HTTPS://Example.Invalid/Path", true},
        {u"https://example.invalid/a%20b#part", true},
        {u"https://user@example.invalid:8080/", true},
        {u"https://example.invalid/\u00e9t\u00e9", true}, // beyond 8 bits, as typed
        {u"", false},
        {u"example.invalid", false},
        {u"www.example.invalid/page", false},
        {u"file:///c:/windows/system32/calc.exe", false},
        {u"C:\\Windows\\System32\\calc.exe", false},
        {u"\\\\server\\share\\setup.exe", false},
        {u"calc.exe", false},
        {u"javascript:alert(1)", false},
        {u"mailto:someone@example.invalid", false},
        {u"ftp://example.invalid/", false},
        {u"ms-settings:", false},
        {u"http:example.invalid", false},
        {u"http:/example.invalid", false},
        {u"https://", false},
        {u"https:///path", false},
        {u"https://?query", false},
        {u" https://example.invalid", false},
        {u"https://example.invalid/a b", false},
        {u"https://example.invalid/\" --flag", false},
        {u"https://example.invalid/<script>", false},
        {u"https://example.invalid\\..\\x", false},
        {u"https://example.invalid/\r\nline", false},
        {u"https://example.invalid/\tx", false},
        {u"https://example.invalid/\u0085", false},
        {u"https://example.invalid/a|b", false},
        {u"https://example.invalid/{x}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUrlLauncher::isWebAddress(c.url), c.accepted)
            << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));

    // A zero unit inside the text is refused, not taken as its end.
    const char16_t embedded[] = u"https://example.invalid/\0calc.exe";
    EXPECT_FALSE(CUrlLauncher::isWebAddress(std::u16string(embedded, std::size(embedded) - 1)));

    // The longest address browsers take, and one unit more.
    std::u16string longest = u"https://example.invalid/";
    longest.append(CUrlLauncher::kMaxLength - longest.size(), u'a');
    EXPECT_TRUE(CUrlLauncher::isWebAddress(longest));
    longest.push_back(u'a');
    EXPECT_FALSE(CUrlLauncher::isWebAddress(longest));

    // A refused address is never opened.
    EXPECT_FALSE(CUrlLauncher::open(u"file:///etc/passwd"));
}

} // namespace
} // namespace zyn
