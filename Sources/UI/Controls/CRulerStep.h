#pragma once

namespace zyn {

// One item of a ruler's stepping list: the value distance of its minor and
// of its major ticks.
struct CRulerStep
{
    double minor = 0.0;
    double major = 0.0;
};

} // namespace zyn
