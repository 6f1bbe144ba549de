/*
 * Tests whether a curve has flagged points and data, and refreshes the displays of the enabled
 * curve pairs.
 */
#include "UI/Controls/CSpectrumContainer.h"

#include <initializer_list>

namespace zyn {

bool CSpectrumContainer::checkFlagsAndCount(const Curve& curve)
{
    bool anySet = false;
    for (int32_t i = 0; i < curve.flagCount && curve.flags && !anySet; ++i)
        anySet = curve.flags[i] != 0;
    return anySet && curve.data && curve.data->count > 0;
}

CError* CSpectrumContainer::refreshLinkedViews(CSpectrumContainer& container)
{
    for (CurvePair& pair : container.pairs) {
        if (!pair.isEnabled)
            continue;
        // Either curve of a pair, or its display, may be null and is then skipped without
        // affecting the other one.
        for (Curve* curve : {pair.first, pair.second})
            if (curve && curve->display)
                curve->display->refreshDisplay();
    }
    return nullptr;
}

} // namespace zyn
