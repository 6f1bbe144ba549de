#pragma once

#include <cstddef>
#include <string>

namespace zyn {

// Opens web addresses in the user's default browser. Only plain web
// addresses go out: the system's "open" runs whatever it is handed (a file, a
// program, another protocol's handler), so everything else is refused here,
// in one place, whoever the caller is. The headless backend opens nothing: it
// records each address it would open, for tests (Posix/CHeadlessUrls.h).
class CUrlLauncher
{
public:
    // Longer addresses are refused: browsers do not take them either.
    static constexpr size_t kMaxLength = 2048;

    // Whether the text is a web address this layer opens: "http://" or
    // "https://" (the scheme in any case), a host, and no blank, control
    // character, quote, angle bracket, backslash or other character that no
    // address holds unescaped; at most kMaxLength units.
    static bool isWebAddress(const std::u16string& url);

    // Opens the address; false when it is refused or the system failed.
    static bool open(const std::u16string& url);

private:
    static bool launch(const std::u16string& url); // backend
};

} // namespace zyn
