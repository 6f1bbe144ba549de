#pragma once

#include "Audio/CAudioElementClassTable.h"
#include "Core/CElementClassTable.h"
#include "Other/COtherElementClassTable.h"
#include "UI/CUIElementClassTable.h"
#include "UI/Controls/CUIControlsElementClassTable.h"

#include <vector>

namespace zyn {

// Every element class of the libraries, joined in the module's order: the
// core's rows, the shared part's, the audio side's, the user interface's and
// the controls', ended by a row without a factory.
class CAllElementClasses
{
public:
    static const CElementClassRow* rows()
    {
        static const std::vector<CElementClassRow> all = [] {
            std::vector<CElementClassRow> joined;
            for (const CElementClassRow* table :
                 {CElementClassTable::rows(), COtherElementClassTable::rows(), CAudioElementClassTable::rows(),
                  CUIElementClassTable::rows(), CUIControlsElementClassTable::rows()})
                for (const CElementClassRow* row = table; row->factory; ++row)
                    joined.push_back(*row);
            joined.push_back({nullptr, nullptr, nullptr});
            return joined;
        }();
        return all.data();
    }
};

} // namespace zyn
