#pragma once

#include "Core/CObjectEventBridge.h"

namespace zyn {

// Events on the tree's own thread run at once; nothing is ever posted.
class CSameThreadBridge : public CObjectEventBridge
{
public:
    CError* post(const CAttrMap&) override { return nullptr; }
};

} // namespace zyn
