#include "Core/CCounter.h"

namespace zyn {

unsigned g_start = CClock::now();

} // namespace zyn
