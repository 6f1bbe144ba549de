#pragma once

#include "Core/CObject.h"
#include "Core/CTargetBase.h"

#include <type_traits>

namespace zyn {

// A typed, non-owning reference to the object of class *T that a path names
// from an owner, e.g. CTarget<CView*>. get looks the object up on every call
// and checks its class; getChecked also reports a missing object to the
// trace. T may be an interface mixed into an object class: wherever the
// target is treated as an object, its object part is taken by a run-time
// cast. For T = CObject* whatever object the path names is the target.
template <class T>
class CTarget : public CTargetBase
{
    static_assert(std::is_pointer_v<T>, "CTarget takes a pointer type");
    using Class = std::remove_pointer_t<T>;

public:
    CTarget() : CTargetBase(&castObject, &objectPart) {}

    T get() { return static_cast<T>(lookup()); }
    T getChecked() { return static_cast<T>(lookupChecked()); }

private:
    static void* castObject(CObject* object)
    {
        if constexpr (std::is_same_v<Class, CObject>)
            return object;
        else
            return object ? dynamic_cast<Class*>(object) : nullptr;
    }

    static CObject* objectPart(void* target)
    {
        if constexpr (std::is_same_v<Class, CObject>)
            return static_cast<CObject*>(target);
        else
            return target ? dynamic_cast<CObject*>(static_cast<Class*>(target)) : nullptr;
    }
};

} // namespace zyn
