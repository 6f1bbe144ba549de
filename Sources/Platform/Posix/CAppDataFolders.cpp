/*
 * Finds the folder for configuration files from the environment, with the password database as a
 * fallback for the home folder, and hands it back as UTF-16 without trailing slashes.
 */
#include "Platform/CAppDataFolders.h"

#include "Platform/Posix/CUtf8Text.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zyn {

namespace {

std::string homeFolder()
{
    const char* home = getenv("HOME");
    if (home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    // pw_dir points into buffer; the returned string copies it before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

} // namespace

// The XDG base-directory rules: the user's configuration folder, and the
// first system-wide one.
bool CAppDataFolders::query(EKind kind, std::u16string& folder)
{
    std::string found;
    if (kind == EKind::Common) {
        found = "/etc/xdg";
    } else {
        const char* config = getenv("XDG_CONFIG_HOME");
        // A relative setting is invalid and ignored.
        if (config && config[0] == '/') {
            found = config;
        } else {
            std::string home = homeFolder();
            // With no home folder, found stays empty and query returns false.
            if (!home.empty())
                found = home + "/.config";
        }
    }
    // Stops at one character so that the root folder "/" survives.
    while (found.size() > 1 && found.back() == '/')
        found.pop_back();
    folder = CUtf8Text::toUtf16(found.c_str());
    return !folder.empty();
}

} // namespace zyn
