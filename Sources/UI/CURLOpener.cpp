/*
 * Answers the "open-url" event: the address is read, its blanks are escaped, and it goes to the
 * platform launcher as UTF-16 units. Refusal and failure end in a trace line.
 */
#include "UI/CURLOpener.h"

#include "Core/CClassInfo.h"
#include "Core/CTrace.h"
#include "Platform/CUrlLauncher.h"

#include <string>

namespace zyn {

namespace {

std::u16string urlUnits(const CString& text)
{
    std::u16string units;
    units.reserve(size_t(text.length()));
    for (int32_t i = 0; i < text.length(); ++i)
        units.push_back(char16_t(text.at(i)));
    return units;
}

// A short 8-bit form of the address for the trace only.
CString urlForTrace(const CString& text)
{
    CString shown = text.length() > 200 ? text.mid(0, 200) : text;
    shown.narrow();
    return shown;
}

} // namespace

void CURLOpener::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("open-url", ZYN_EVENT_DATA_THUNK(CURLOpener, openUrl));
}

CString CURLOpener::escapeBlanks(const CString& text)
{
    CString escaped;
    if (text.isWide())
        escaped.widen();
    int32_t start = 0;
    for (int32_t at = text.find(' '); at >= 0; at = text.find(' ', start)) {
        // For "a b" the blank is at 1, so "a" and "%20" are appended and start becomes 2; the
        // append after the loop adds "b". Two blanks in a row give an empty piece between them and
        // so "%20%20".
        escaped.append(text.mid(start, at - start));
        escaped.append(CString("%20"));
        start = at + 1;
    }
    escaped.append(text.mid(start));
    return escaped;
}

CError* CURLOpener::openUrl(CAttrMap&)
{
    const CString url = escapeBlanks(getAttrString("url"));
    const std::u16string units = urlUnits(url);
    // The scheme test comes first in the chain, so a refused address never reaches open.
    if (!CUrlLauncher::isWebAddress(units))
        CTrace::write(getFullName(), "URL refused, not an http or https address: '%s'", urlForTrace(url).chars());
    else if (!CUrlLauncher::open(units))
        CTrace::write(getFullName(), "URL could not be opened: '%s'", urlForTrace(url).chars());
    return nullptr;
}

} // namespace zyn
