#pragma once

#include "Core/COwnedBridge.h"

namespace zyn {

// An owned bridge that follows one item of an application-data store; the
// owner keeps the store and the item name.
template <class T>
class CApplicationDataBridge : public COwnedBridge<T>
{
};

} // namespace zyn
