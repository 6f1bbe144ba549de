#include "UI/CUIElementClassTable.h"

#include "Core/CError.h"
#include "UI/CView.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace zyn {

namespace {

const CElementClassRow kRows[] = {
    ZYN_ELEMENT("ui:view", CView, CView),
    ZYN_ELEMENT("ui:window-closer", CWindowCloser, CWindowCloser),
    ZYN_ELEMENT("ui:window-renderer", CWindowRenderer, CWindowRenderer),
    ZYN_ELEMENT("ui:window-shared-data", CWindowSharedData, CWindowSharedData),
    {nullptr, nullptr, nullptr},
};

} // namespace

const CElementClassRow* CUIElementClassTable::rows()
{
    return kRows;
}

CError* CUIElementClassTable::registerAll()
{
    if (CError* error = CElementClassTable::registerRows(kRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
