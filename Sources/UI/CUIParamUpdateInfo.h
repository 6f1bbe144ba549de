#pragma once

#include <cstdint>

namespace zyn {

class CUIParam;

// One change a name-table control is told of: a run of consecutive changed
// elements of a listed ui-param, or first 0 with count 0 for the whole
// ui-param; index is the ui-param's entry in the control's name table.
struct CUIParamUpdateInfo
{
    int32_t first = 0;
    int32_t count = 0;
    CUIParam* param = nullptr;
    int32_t index = -1;
};

} // namespace zyn
