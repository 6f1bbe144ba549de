#include "Platform/CUrlLauncher.h"

namespace zyn {

namespace {

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The scheme's length with its "://", or 0 when it is neither web scheme.
size_t webSchemeLength(const std::u16string& url)
{
    for (const std::u16string scheme : {u"http://", u"https://"}) {
        if (url.size() < scheme.size())
            continue;
        size_t i = 0;
        while (i < scheme.size() && lowerAscii(url[i]) == scheme[i])
            ++i;
        if (i == scheme.size())
            return i;
    }
    return 0;
}

// Characters that never stand unescaped in an address; several of them
// would also end or split a quoted argument of the browser's command line.
bool isRefusedUnit(char16_t c)
{
    if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return true;
    switch (c) {
    case u'"':
    case u'<':
    case u'>':
    case u'\\':
    case u'^':
    case u'`':
    case u'{':
    case u'|':
    case u'}': return true;
    default: return false;
    }
}

} // namespace

bool CUrlLauncher::isWebAddress(const std::u16string& url)
{
    if (url.size() > kMaxLength)
        return false;
    const size_t host = webSchemeLength(url);
    if (host == 0)
        return false;
    for (const char16_t c : url)
        if (isRefusedUnit(c))
            return false;
    // The host runs up to the path, query or fragment, and is not empty.
    const size_t hostEnd = url.find_first_of(u"/?#", host);
    return (hostEnd == std::u16string::npos ? url.size() : hostEnd) > host;
}

bool CUrlLauncher::open(const std::u16string& url)
{
    return isWebAddress(url) && launch(url);
}

} // namespace zyn
