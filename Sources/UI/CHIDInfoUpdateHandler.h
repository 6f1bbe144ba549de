#pragma once

#include "Core/CCheckedObject.h"

namespace zyn {

// Told when the program itself moves the pointer (not on the user's moves),
// so that a drag does not count that move as the user's.
class CHIDInfoUpdateHandler : public CCheckedObject
{
public:
    virtual void handleHIDInfoUpdate() = 0;
};

} // namespace zyn
