#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "UI/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zyn {

class CClassInfo;
class CControlSurface;
class CUIParam;

// The element "ui:control-surface-layer": one set of control points of its
// parent surface. It finds the surface, asks it for a record and forwards
// its attributes and its ui-params' reports there; the points are built as
// "point-count" evenly spread points, else from "ui:cs-point" children.
// Each "ui:ui-param" child binds one role by its name ("ui-param-y",
// "ui-param-count" ...).
class CControlSurfaceLayer : public CObject, public CUIParamUpdateHandler
{
public:
    CControlSurfaceLayer() = default;
    ~CControlSurfaceLayer() override = default;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    // The record keeps no reference to a ui-param that goes.
    void deinit() override;
    void onChildRemoved(CObject* child) override;

    // Builds the point templates and applies them to the record.
    ZYN_MUST_CHECK CError* rebuildPoints();

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrBasePointNum(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrColor(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrColorSwatch(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrFreeformDrawingDistanceThreshold(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrFreeformDrawingPointCount(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsBalanced(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsDragSegments(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsEditable(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsFixedX(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsFixedY(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsSorted(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsVertical(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrIsHidden(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrLinkedLayer(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrKind(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrMinDistance(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrMinMaxX(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrMinMaxY(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrMinMaxYAlt(CAttrValue& value);

    CControlSurface* surface() const { return m_surface; }
    int32_t layerIndex() const { return m_layerIndex; }
    int32_t basePointNum() const { return m_basePointNum; }
    int32_t color() const { return m_color; }
    int32_t kind() const { return m_kind; }

    static void registerHandlers(CClassInfo& info);

protected:
    void onRegisterUIParam(CUIParam* param) override;
    void onActivateUIParam(CUIParam* param) override;
    void onDeactivateUIParam(CUIParam* param) override;
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;

private:
    // Drops the record's references to the ui-param, or to every one.
    void forgetParam(const CObject* param);
    // Rebuilds when a setting of the templates changed, once the layer has
    // its record.
    ZYN_MUST_CHECK CError* rebuildIfChanged(bool changed);
    // Binds one of the record's range references to the object the value
    // names, and follows its range changes when follow is set.
    ZYN_MUST_CHECK CError* bindRange(int32_t which, CAttrValue& value, const char* attrName, bool follow);

    int32_t m_basePointNum = '1';
    int32_t m_color = 0;
    int32_t m_kind = 0;
    bool m_isFixedX = false;
    bool m_isFixedY = false;
    CControlSurface* m_surface = nullptr;
    bool m_isBalanced = false;
    bool m_isVertical = false;
    int32_t m_layerIndex = -1;
    CUIParam* m_uiParamCount = nullptr;
};

} // namespace zyn
