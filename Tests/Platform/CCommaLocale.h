#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zyn::test {

// Sets the process's numeric locale to one whose decimal mark is a comma, as
// hosts may, for the life of the object, and restores the one before. The
// names are those of a Debian system with the German locale generated
// ("locale-gen de_DE.UTF-8") and those the Windows C runtime knows.
class CCommaLocale
{
public:
    CCommaLocale()
    {
        const char* before = std::setlocale(LC_NUMERIC, nullptr);
        m_before = before ? before : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE", "German"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                m_name = name;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, m_before.c_str());
    }
    ~CCommaLocale() { std::setlocale(LC_NUMERIC, m_before.c_str()); }
    CCommaLocale(const CCommaLocale&) = delete;
    CCommaLocale& operator=(const CCommaLocale&) = delete;

    bool active() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }

    // A machine that generated the locale for the tests says so with
    // ZYN_REQUIRE_COMMA_LOCALE: there a missing locale fails the test
    // instead of skipping it.
    static bool required() { return std::getenv("ZYN_REQUIRE_COMMA_LOCALE") != nullptr; }

private:
    std::string m_before;
    std::string m_name;
};

} // namespace zyn::test

// Ends the test when the locale could not be set: a skip that says why, or a
// failure where the locale is required.
#define ZYN_NEED_COMMA_LOCALE(locale)                                                                                  \
    do {                                                                                                               \
        if (!(locale).active()) {                                                                                      \
            if (::zyn::test::CCommaLocale::required())                                                                 \
                FAIL() << "ZYN_REQUIRE_COMMA_LOCALE is set but no comma-decimal locale could be set";                  \
            GTEST_SKIP() << "no comma-decimal locale on this system (generate de_DE.UTF-8 to run this test)";          \
        }                                                                                                              \
    } while (false)
