#pragma once

#include "Core/CString.h"

namespace zyn {

// One entry of the plug-in information list, copied from its definition.
struct CPluginInfoEntry
{
    CString text;
    CString title;
    CString url;
};

} // namespace zyn
