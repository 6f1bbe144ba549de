#include "UI/Controls/CControlSurfaceSweep.h"

#include "UI/CValueList.h"
#include "UI/Controls/CControlSurfaceBase.h"

namespace zyn {

CError* CControlSurfaceSweep::init(CControlSurfaceBase* owner)
{
    surface = owner;
    filterMode = owner->getAttrInt("temp-point-filter-mode");
    if (filterMode != -1) {
        audioGroupList.init(owner, CString(), CString(), nullptr, CString("temp-point-audio-groups"));
        audioGroupList.isReportNotFound = true;
    }
    const CString& name = owner->getAttrString("temp-point-layer-name");
    const int32_t found = owner->findLayerByName(name);
    if (found >= 0)
        layerIndex = found;
    return nullptr;
}

} // namespace zyn
