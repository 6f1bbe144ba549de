#pragma once

#include "Core/CCheckedObject.h"

namespace zyn {

// A run-time template: a subtree of a compiled definition kept unbuilt, held
// by a template holder object. Its body and string table arrive with the
// definition loader.
class CTemplateDef : public CCheckedObject
{
};

} // namespace zyn
