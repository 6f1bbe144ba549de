/*
 * Lists the visualisation element classes in a static table and hands it to the shared
 * registration, adding this location to an error.
 */
#include "UI/Viz/CUIVizElementClassTable.h"

#include "Core/CError.h"
#include "UI/Viz/CVizExchange.h"

namespace zyn {

namespace {

// New rows go before the null row, which ends the table.
const CElementClassRow kUIVizRows[] = {
    ZYN_ELEMENT("ui:viz-exchange", CVizExchange, CVizExchange),
    {nullptr, nullptr, nullptr},
};

} // namespace

const CElementClassRow* CUIVizElementClassTable::rows()
{
    return kUIVizRows;
}

CError* CUIVizElementClassTable::registerAll()
{
    if (CError* error = CElementClassTable::registerRows(kUIVizRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
