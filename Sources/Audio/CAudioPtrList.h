#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

// Operations on the plain pointer lists of the audio side.
class CAudioPtrList
{
public:
    // Removes the first occurrence of the item, keeping the order of the
    // others; false when it is not listed.
    template <class T, int N>
    static bool removeFirst(CArray<T*, N>& list, const T* item)
    {
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list[i] == item) {
                list.removeAt(i);
                return true;
            }
        }
        return false;
    }
};

} // namespace zyn
