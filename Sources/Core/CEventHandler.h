#pragma once

#include <cstdint>

namespace zyn {

class CAttrMap;
class CError;
class CObject;

using CEventThunk = CError* (*)(CObject* object);
using CEventDataThunk = CError* (*)(CObject* object, CAttrMap& attrs);

// One command or event handler of a class: exactly one of the two thunks is
// set, and takesData tells which.
struct CEventHandler
{
    CEventThunk handler = nullptr;
    CEventDataThunk dataHandler = nullptr;
    uint8_t takesData = 0;
};

} // namespace zyn
