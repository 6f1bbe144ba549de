#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "UI/CDynList.h"

namespace zyn {

// An object of the editor tree that is a dynamic list; users reach it with a
// CTarget<CDynListObject*> and read it through its CDynList part.
class CDynListObject : public CObject, public CDynList
{
public:
    // Forgets every recorded item state, then "dynamic-list-updated".
    ZYN_MUST_CHECK CError* notifyListUpdated();
};

} // namespace zyn
