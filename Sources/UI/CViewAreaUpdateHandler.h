#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CViewRect.h"

namespace zyn {

class CError;

// What a layout area tells its owner, the view: the new total and clip
// rectangles after a layout pass, and the request to measure its content
// again. Every view mixes it in as its second base; the view's placement
// initialisation fills the debug flag and the name.
class CViewAreaUpdateHandler : public CCheckedObject
{
public:
    // With the debug flag set, writes the new rectangles to the trace.
    ZYN_MUST_CHECK virtual CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip);
    // Views whose size follows their content set "compact-width" and
    // "compact-height" here.
    ZYN_MUST_CHECK virtual CError* updateCompactSize();

    bool isAreaDebug() const { return m_isAreaDebug; }
    void setAreaDebug(bool debug) { m_isAreaDebug = debug; }
    const CString& handlerName() const { return m_handlerName; }
    void setHandlerName(const CString& name) { m_handlerName = name; }

private:
    bool m_isAreaDebug = false;
    CString m_handlerName;
};

} // namespace zyn
