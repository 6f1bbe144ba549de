/*
 * Answers from a process-wide override while one is set, otherwise from query. Both getters go
 * through lookup, and one mutex guards the override.
 */
#include "Platform/CAppDataFolders.h"

#include <mutex>
#include <optional>

namespace zyn {

namespace {

struct Override
{
    std::optional<std::u16string> user;
    std::optional<std::u16string> common;
};

std::mutex g_overrideMutex;
std::optional<Override> g_override;

} // namespace

bool CAppDataFolders::user(std::u16string& folder)
{
    return lookup(EKind::User, folder);
}

bool CAppDataFolders::common(std::u16string& folder)
{
    return lookup(EKind::Common, folder);
}

void CAppDataFolders::setOverride(const char16_t* user, const char16_t* common)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    // Starts from an empty override, so a null folder becomes unknown and does not keep an earlier
    // call's value.
    g_override.emplace();
    if (user)
        g_override->user = user;
    if (common)
        g_override->common = common;
}

void CAppDataFolders::clearOverride()
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_override.reset();
}

bool CAppDataFolders::lookup(EKind kind, std::u16string& folder)
{
    {
        // The lock ends with this block, so query runs without it.
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (g_override) {
            const auto& chosen = kind == EKind::User ? g_override->user : g_override->common;
            folder = chosen.value_or(std::u16string());
            // Returns even for an unknown folder, so an override never falls through to the
            // system.
            return chosen.has_value();
        }
    }
    folder.clear();
    if (query(kind, folder))
        return true;
    folder.clear();
    return false;
}

} // namespace zyn
