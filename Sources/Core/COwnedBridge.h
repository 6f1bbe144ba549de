#pragma once

#include "Core/CBridge.h"

namespace zyn {

// A bridge held as a member by the object it reports to. The owner stores
// itself right after constructing the bridge; notify reaches it through owner.
template <class T>
class COwnedBridge : public CBridge
{
public:
    T* owner = nullptr;
};

} // namespace zyn
