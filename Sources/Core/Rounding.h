#pragma once

namespace zyn {

// Doubles become whole numbers one way in the whole program: rounded halves
// away from zero (2.5 gives 3, -2.5 gives -3). NaN and infinities come back as
// they are.
double roundHalfAway(double x) noexcept;

} // namespace zyn
