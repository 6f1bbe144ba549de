/*
 * Adds temporary points to the collected audio groups when a press starts a sweep, and takes them
 * out again when it ends. begin gathers the groups, adds the points through the surface, selects
 * the one in the current group and switches the unit labels; end walks the same group map to undo
 * this. The map of added points ties the two together: while it holds an entry, the sweep counts
 * as running. The surface pointer is set by init, which therefore has to come first.
 */
#include "UI/Controls/CControlSurfaceSweep.h"

#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CUIParam.h"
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
    // A name that matches no layer leaves layerIndex as it was, 0 by default.
    if (found >= 0)
        layerIndex = found;
    return nullptr;
}

void CControlSurfaceSweep::collectAudioGroups()
{
    audioGroups.clear();
    auto addOnce = [this](int32_t group) {
        for (int32_t known : audioGroups)
            if (known == group)
                return;
        audioGroups.add(group);
    };
    if (CValueList* list = audioGroupList.get()) {
        for (const CString* text : list->values()) {
            // Only the text after the last ";" counts: "A;B;3" gives group 2, as the texts count
            // from one and the groups from zero. A text without ";" is skipped; one whose number
            // does not parse adds -1, which begin passes over.
            int32_t last = -1;
            for (int32_t i = 0; i < text->length(); ++i)
                if (text->at(i) == u';')
                    last = i;
            if (last < 0)
                continue;
            int32_t number = 0;
            addOnce(CIntegerText::parse(text->mid(last + 1), number) ? number - 1 : -1);
        }
    }
    // The current layer's group is added even when no list names it, so a sweep without a group
    // list still has a target.
    const CControlSurfaceLayerState* state = surface->layerAt(surface->m_currentLayer);
    if (state && state->uiParamCount)
        addOnce(state->uiParamCount->groupIndex());
}

CError* CControlSurfaceSweep::begin(double x, double y)
{
    // The switch comes before collectAudioGroups and the group lookup, as both depend on the
    // current layer.
    if (surface->m_isSimpleXyParamMode) {
        savedCurrentLayer = surface->m_currentLayer;
        surface->m_currentLayer = layerIndex;
    }
    groupElements.clear();
    pointRef = CControlSurfacePointRef();
    collectAudioGroups();
    const int32_t layer = surface->m_currentLayer;
    const int32_t current = surface->getLayerGroup(layer);
    // The other groups first, the current group's point last: that one is
    // selected and dragged.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t group : audioGroups) {
            // A text that names no group gives -1, which the add would take
            // for the current group: a second point there.
            if (group < 0 || (group == current) != (pass == 1))
                continue;
            if (CError* error = surface->addPoint(layer, x, y, true, group)) {
                // Points added before the failure stay in the map, so the layer goes back here
                // only if there are none; otherwise end removes them and restores it.
                restoreLayerIfIdle();
                return CError::add(error, ZYN_HERE, surface->getFullName());
            }
            const CControlSurfacePointRef added = surface->addedPoint();
            // An add can succeed without giving a point; such a group gets no entry to remove
            // later.
            if (!added.isSet())
                continue;
            groupElements.findOrInsert(group)->value = added;
            if (pass == 1) {
                pointRef = added;
                surface->clearSelection(true);
                surface->addToSelection(added, false);
            }
        }
    }
    // Nothing to audition: the labels keep their titles and the layer
    // returns at once, as no release will end this sweep.
    if (!isRunning()) {
        restoreLayerIfIdle();
        return nullptr;
    }
    CObject* labelX = nullptr;
    CObject* labelY = nullptr;
    if (CError* error = findLabels(labelX, labelY))
        return CError::add(error, ZYN_HERE, surface->getFullName());
    savedLabelTitleX = labelX ? labelX->getAttrString("title") : CString();
    savedLabelTitleY = labelY ? labelY->getAttrString("title") : CString();
    // Set before the titles are stored: if the second store fails, end still puts the first title
    // back.
    isLabelsChanged = true;
    if (CError* error = storeTitles(labelX, labelY, CString("Hz"), CString("dB")))
        return CError::add(error, ZYN_HERE, surface->getFullName());
    return nullptr;
}

CError* CControlSurfaceSweep::end()
{
    CError* failure = nullptr;
    // In ascending group order; a point that went is forgotten at once, so
    // a failure leaves exactly the points still present.
    while (!failure && !groupElements.isEmpty()) {
        auto* node = groupElements.begin();
        const CControlSurfacePointRef ref = node->value;
        const int32_t group = node->key;
        const CControlSurfaceLayerState* state = surface->layerAt(ref.layer);
        // A layer that no longer exists has nothing to remove; its entry is just erased, so the
        // loop moves on.
        if (state) {
            // The bandwidth has to be read while the point still exists.
            if (ref == pointRef && state->uiParamBW)
                bandwidth = state->uiParamBW->getPlainValue(ref.point, -1).v[0];
            failure = surface->removePoint(ref, true, group);
        }
        if (!failure)
            groupElements.erase(node);
    }
    if (!failure) {
        groupElements.clear();
        pointRef = CControlSurfacePointRef();
    }
    // The labels and the layer come back whatever became of the points.
    if (isLabelsChanged) {
        CObject* labelX = nullptr;
        CObject* labelY = nullptr;
        CError* labels = findLabels(labelX, labelY);
        if (!labels)
            labels = storeTitles(labelX, labelY, savedLabelTitleX, savedLabelTitleY);
        isLabelsChanged = false;
        // Only one error can be returned: a removal's goes first, and a label error beside it is
        // logged.
        if (labels && !failure)
            failure = labels;
        else if (labels)
            CError::logAndDelete(labels);
    }
    restoreLayer();
    if (failure)
        return CError::add(failure, ZYN_HERE, surface->getFullName());
    return nullptr;
}

void CControlSurfaceSweep::restoreLayer()
{
    // The saved index is used once: setting it to -1 makes a further call do nothing, so a later
    // change of layer is not overwritten.
    if (surface->m_isSimpleXyParamMode && savedCurrentLayer >= 0) {
        surface->m_currentLayer = savedCurrentLayer;
        savedCurrentLayer = -1;
    }
}

void CControlSurfaceSweep::restoreLayerIfIdle()
{
    if (!isRunning())
        restoreLayer();
}

CError* CControlSurfaceSweep::findLabels(CObject*& labelX, CObject*& labelY)
{
    // Both outputs start as null, which begin and storeTitles take as a label that is not there.
    labelX = nullptr;
    labelY = nullptr;
    if (CError* error = surface->findObjectByAttr(labelX, CString("label-units-x"), false))
        return CError::add(error, ZYN_HERE, surface->getFullName());
    if (CError* error = surface->findObjectByAttr(labelY, CString("label-units-y"), false))
        return CError::add(error, ZYN_HERE, surface->getFullName());
    return nullptr;
}

CError* CControlSurfaceSweep::storeTitles(CObject* labelX, CObject* labelY, const CString& titleX,
                                          const CString& titleY)
{
    if (labelX)
        if (CError* error = labelX->storeAttr(CString("title"), titleX, true))
            return CError::add(error, ZYN_HERE, surface->getFullName());
    if (labelY)
        if (CError* error = labelY->storeAttr(CString("title"), titleY, true))
            return CError::add(error, ZYN_HERE, surface->getFullName());
    return nullptr;
}

} // namespace zyn
