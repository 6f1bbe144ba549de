#pragma once

#include <string>

namespace zyn {

// The roots below which application data is kept: the user's own folder and
// the one shared by all users, without a trailing separator.
class CAppDataFolders
{
public:
    // False, with the text emptied, when the system does not know the folder.
    static bool user(std::u16string& folder);
    static bool common(std::u16string& folder);

    // For tests: answer with these folders instead of asking the system (a
    // null folder counts as unknown) until clearOverride(). Tests use it so
    // that they never touch the real folders.
    static void setOverride(const char16_t* user, const char16_t* common);
    static void clearOverride();

private:
    enum class EKind { User, Common };
    static bool query(EKind kind, std::u16string& folder); // backend
    static bool lookup(EKind kind, std::u16string& folder);
};

} // namespace zyn
