/*
 * Looks up a generator input by name, going from name to index to value.
 */
#include "Audio/Filters/CAudioFilterGen.h"

namespace zyn {

bool CAudioFilterGen::findNamedInput(const char* name, const CStringMap<int32_t>& names, const double* values,
                                     int32_t count, double& value)
{
    const auto* node = names.find(CString(name));
    if (!node || !values || node->value < 0 || node->value >= count)
        return false;
    // Written only on success, so a caller's preset default survives a missing input.
    value = values[node->value];
    return true;
}

} // namespace zyn
