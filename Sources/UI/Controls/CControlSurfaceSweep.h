#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/Controls/CControlSurfaceStructs.h"

#include <cstdint>

namespace zyn {

class CControlSurfaceBase;
class CError;
class CValueList;

// The temporary point a sweep adds while the button is held, mirrored
// across the audio groups. A sweep runs exactly while groupElements is not
// empty.
class CControlSurfaceSweep
{
public:
    CControlSurfaceSweep() = default;
    CControlSurfaceSweep(const CControlSurfaceSweep&) = delete;
    CControlSurfaceSweep& operator=(const CControlSurfaceSweep&) = delete;

    // Takes "temp-point-filter-mode", "temp-point-audio-groups" and
    // "temp-point-layer-name" of the owner.
    ZYN_MUST_CHECK CError* init(CControlSurfaceBase* owner);

    bool isRunning() const { return !groupElements.isEmpty(); }

    double bandwidth = 0.5;
    int32_t filterMode = -1;
    int32_t layerIndex = 0;
    CIntMap<CControlSurfacePointRef> groupElements;
    CControlSurfacePointRef pointRef;
    CArray<int32_t> audioGroups;
    CTarget<CValueList*> audioGroupList;
    int32_t savedCurrentLayer = -1;
    CString savedLabelTitleX;
    CString savedLabelTitleY;
    CControlSurfaceBase* surface = nullptr;
};

} // namespace zyn
