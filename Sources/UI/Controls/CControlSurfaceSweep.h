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
class CObject;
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

    // The channel groups named by the group list's texts (a one-based
    // number after the last ";"), each once, then the current layer's.
    void collectAudioGroups();
    // Adds the temporary point at the press position (view pixels) in every
    // group, the current group's last and selected. The unit labels read
    // "Hz" and "dB" only once a point was added; a sweep that adds none
    // leaves the current layer as it found it.
    ZYN_MUST_CHECK CError* begin(double x, double y);
    // Removes the points again and keeps the bandwidth of the selected one
    // for the next sweep. The unit labels and the current layer come back
    // also when a removal fails.
    ZYN_MUST_CHECK CError* end();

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
    // The unit labels show the sweep's units until the end restores them.
    bool isLabelsChanged = false;

private:
    void restoreLayer();
    void restoreLayerIfIdle();
    ZYN_MUST_CHECK CError* findLabels(CObject*& labelX, CObject*& labelY);
    ZYN_MUST_CHECK CError* storeTitles(CObject* labelX, CObject* labelY, const CString& titleX, const CString& titleY);
};

} // namespace zyn
