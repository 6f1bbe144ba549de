#pragma once

#include "Core/CString.h"

namespace zyn {

// Receives every trace line; may be called from any thread.
class CTraceListener
{
public:
    virtual ~CTraceListener() = default;
    virtual void onTraceLine(const CString& line) = 0;
};

} // namespace zyn
