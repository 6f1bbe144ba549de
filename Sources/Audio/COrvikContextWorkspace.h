#pragma once

#include "Core/CCheckedObject.h"

namespace zyn {

// Base of the per-context workspaces that users keep in their context under a
// key of their own; the context deletes them when it is destroyed.
class COrvikContextWorkspace : public CCheckedObject
{
};

} // namespace zyn
