/*
 * Joins five class tables into one array on the first call; later calls return the same pointer,
 * which stays valid because the array is static.
 */
#include "Audio/VST/ModuleElementClasses.h"

#include "Audio/CAudioElementClassTable.h"
#include "Core/CElementClassTable.h"
#include "Other/COtherElementClassTable.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"

#include <vector>

namespace zyn {

const CElementClassRow* moduleElementClasses()
{
    static const std::vector<CElementClassRow> rows = [] {
        std::vector<CElementClassRow> all;
        for (const CElementClassRow* table :
             {CElementClassTable::rows(), COtherElementClassTable::rows(), CAudioElementClassTable::rows(),
              CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()}) {
            // Each table's end row stays behind, since copying it would end the joined list early.
            for (const CElementClassRow* row = table; row->factory; ++row)
                all.push_back(*row);
        }
        all.push_back({nullptr, nullptr, nullptr});
        return all;
    }();
    return rows.data();
}

} // namespace zyn
