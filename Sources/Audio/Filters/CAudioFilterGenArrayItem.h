#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioFilterGen;

// The element "audio:fltgen-array-item": names one generator ("fltgen", an
// object path) for a slot ("index") of its parent generator array. Indexes
// below 0 take no slot; indexes above kMaxIndex are refused, so that a
// definition cannot make the table huge.
class CAudioFilterGenArrayItem : public CObject
{
public:
    static constexpr int32_t kMaxIndex = 1023;

    CAudioFilterGenArrayItem() = default;

    ZYN_MUST_CHECK CError* init() override;

    CAudioFilterGen* generator() const { return m_generator; }
    int32_t index() const { return m_index; }

private:
    CAudioFilterGen* m_generator = nullptr;
    int32_t m_index = -1;
};

} // namespace zyn
