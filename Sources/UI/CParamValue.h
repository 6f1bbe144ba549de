#pragma once

#include <cstdint>

namespace zyn {

// The value of one parameter element: up to four components, component 0
// first, normalised (0 to 1) or plain as the operation that takes or gives it
// says. Components beyond the parameter's element size are 0. A run of
// elements is passed as consecutive records, one per element.
struct CParamValue
{
    static constexpr int32_t kMaxComponents = 4;

    double v[kMaxComponents] = {0.0, 0.0, 0.0, 0.0};
};

} // namespace zyn
