#pragma once

#include "Core/CCheckedObject.h"

namespace zyn {

class CAudioVizData;
class CString;

// An editor object that takes the visualisation records of one source from
// the viz exchange (CVizExchange::subscribe). Both calls come on the editor's
// thread, from inside the exchange's handling of a reply or a tick.
class CVizSubscriber : public CCheckedObject
{
public:
    // What the subscriber shows is stale: no record came for a while, or the
    // audio side dropped what it had. Called once per change to stale.
    virtual void onVizCleared() = 0;
    // A record of the source, due now. The record stays the exchange's and is
    // deleted when the call returns.
    virtual void onVizRecord(const CString& source, const CAudioVizData& record) = 0;
};

} // namespace zyn
