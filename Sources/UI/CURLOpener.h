#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CAttrMap;
class CClassInfo;

// Element "ui:url-opener": an invisible object that opens the web address
// of its "url" attribute in the default browser on the command "open-url".
// The address is read when the command arrives, so a "url" linked to
// another object's attribute opens what that attribute holds then. Blanks
// become "%20"; the text keeps its full width. Only http and https
// addresses are opened (the platform's launcher refuses the rest): the
// definitions are the only source, but an address must never run a file or
// a command. A refused or failed address is traced; the command itself
// always succeeds, so whatever ran it carries on.
class CURLOpener : public CObject
{
public:
    ZYN_MUST_CHECK virtual CError* openUrl(CAttrMap& attrs);

    // The text with every blank written "%20", nothing else touched.
    static CString escapeBlanks(const CString& text);

    static void registerHandlers(CClassInfo& info);
};

} // namespace zyn
