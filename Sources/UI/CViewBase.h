#pragma once

#include "UI/CViewBaseCtlEvents.h"

namespace zyn {

// The link of the view chain between the control events and CView; it adds
// nothing.
class CViewBase : public CViewBaseCtlEvents
{
};

} // namespace zyn
