/*
 * Turns the attributes and ui-param children of one layer element into settings of a record that
 * the parent surface holds. init() gets the surface and a layer index, and nearly all later work
 * goes through that pair. Settings that shape the points are kept in the layer's own members, and
 * rebuildPoints() turns them into a list of point templates for the surface; the other attributes
 * are passed on to the surface or written into the record. Ui-params are matched to record fields
 * by name, and their reports go to the surface, with the count parameter first causing a rebuild.
 * Most methods do nothing while there is no surface or record.
 */
#include "UI/Controls/CControlSurfaceLayer.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CColorSwatch.h"
#include "UI/CMinMax.h"
#include "UI/CUIParam.h"
#include "UI/Controls/CControlSurface.h"

namespace zyn {

// Maps attribute names to handler methods. "point-count" gets no entry here: rebuildPoints() reads
// it when it runs, so code that sets it must also call rebuildPoints(), as onHandleUIParam() does.
void CControlSurfaceLayer::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("base-point-num", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrBasePointNum));
    info.setAttrHandler("color", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrColor));
    info.setAttrHandler("color-swatch", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrColorSwatch));
    info.setAttrHandler("freeform-drawing-distance-threshold",
                        ZYN_ATTR_THUNK(CControlSurfaceLayer, attrFreeformDrawingDistanceThreshold));
    info.setAttrHandler("freeform-drawing-point-count",
                        ZYN_ATTR_THUNK(CControlSurfaceLayer, attrFreeformDrawingPointCount));
    info.setAttrHandler("is-balanced", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsBalanced));
    info.setAttrHandler("is-drag-segments", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsDragSegments));
    info.setAttrHandler("is-editable", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsEditable));
    info.setAttrHandler("is-fixed-x", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsFixedX));
    info.setAttrHandler("is-fixed-y", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsFixedY));
    info.setAttrHandler("is-sorted", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsSorted));
    info.setAttrHandler("is-vertical", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsVertical));
    info.setAttrHandler("is-hidden", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrIsHidden));
    info.setAttrHandler("linked-layer", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrLinkedLayer));
    info.setAttrHandler("kind", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrKind));
    info.setAttrHandler("min-distance", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrMinDistance));
    info.setAttrHandler("min-max-x", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrMinMaxX));
    info.setAttrHandler("min-max-y", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrMinMaxY));
    info.setAttrHandler("min-max-y-alt", ZYN_ATTR_THUNK(CControlSurfaceLayer, attrMinMaxYAlt));
}

// Must succeed before the layer can reach a record: it stores the surface and the index that the
// other methods use for their lookups.
CError* CControlSurfaceLayer::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    CControlSurface* surface = nullptr;
    if (CError* error = findObjectChecked(surface, CString("^")))
        return CError::add(error, ZYN_HERE, getFullName());
    m_surface = surface;
    m_layerIndex = surface->addLayer(getAttrString("name"));
    CControlSurfaceLayerState* state = surface->layerAt(m_layerIndex);
    // "filter-mode-value-list" has no handler in the table above, so this class reads it only
    // here, and the record keeps the resolved name.
    state->filterModeValueList = resolveObjectName(getAttrString("filter-mode-value-list"));
    return nullptr;
}

// The base call comes first because rebuildPoints() may count and read the child elements. This is
// the first build that does not depend on an attribute change.
CError* CControlSurfaceLayer::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = rebuildPoints())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// The null argument drops all the parameter references at once, before the base class tears the
// object down.
void CControlSurfaceLayer::deinit()
{
    forgetParam(nullptr);
    CObject::deinit();
}

// Receives any kind of child; one that is not a bound ui-param matches no field in forgetParam(),
// so nothing changes for it.
void CControlSurfaceLayer::onChildRemoved(CObject* child)
{
    forgetParam(child);
    CObject::onChildRemoved(child);
}

void CControlSurfaceLayer::forgetParam(const CObject* param)
{
    CControlSurfaceLayerState* state = m_surface ? m_surface->layerAt(m_layerIndex) : nullptr;
    if (!state)
        return;
    // These are the same twelve fields that the role table in onRegisterUIParam() can set. A role
    // added there must be added here too, or the record would keep a pointer to a parameter that
    // has been removed.
    CUIParam** const fields[] = {&state->uiParamCount,
                                 &state->uiParamXY,
                                 &state->uiParamX,
                                 &state->uiParamY,
                                 &state->uiParamBW,
                                 &state->uiParamDyn,
                                 &state->uiParamFilterMode,
                                 &state->uiParamPrevFilterMode,
                                 &state->uiParamSel,
                                 &state->uiParamReset,
                                 &state->uiParamFreeformDrawing,
                                 &state->uiParamHidePoints};
    // Only addresses are compared, as CObject pointers, and the parameter itself is not read. The
    // loop does not stop at the first match, so a parameter held in several fields is cleared from
    // each.
    for (CUIParam** field : fields)
        if (*field && (!param || static_cast<const CObject*>(*field) == param))
            *field = nullptr;
    // The layer keeps its own copy of the count parameter for the test in onHandleUIParam(), so it
    // has to be cleared along with the record's field.
    if (!param || static_cast<const CObject*>(m_uiParamCount) == param)
        m_uiParamCount = nullptr;
}

// Works in two passes: first settle the number of points, since the spacing depends on it, then
// fill one template per point from the layer's settings or from the children. The surface receives
// the finished list only at the end.
CError* CControlSurfaceLayer::rebuildPoints()
{
    CControlSurfaceLayerState* state = m_surface ? m_surface->layerAt(m_layerIndex) : nullptr;
    if (!state)
        return nullptr;
    int32_t n = getAttrInt("point-count");
    // Taken before clamping, so zero and negative counts differ: 0 means the points come from the
    // children, while -3 counts as given and yields no points at all.
    const bool isCounted = n != 0;
    if (n < 0)
        n = 0;
    if (n > CControlSurfaceLayerState::kMaxPoints)
        n = CControlSurfaceLayerState::kMaxPoints;
    if (!isCounted) {
        for (int32_t i = 0; i < getChildCount(); ++i)
            if (getChild(i)->getTag() == CString("ui:cs-point"))
                ++n;
    }
    // Spreads the default positions over 0 to 1 with both ends included. Five points give a step
    // of 0.25 and the positions 0, 0.25, 0.5, 0.75 and 1. A single point sits at 0.5, and the
    // separate case also avoids dividing by zero.
    double position = n <= 1 ? 0.5 : 0.0;
    const double step = n <= 1 ? 0.0 : 1.0 / double(n - 1);
    // The spread position is used only on a balanced layer, and on one axis: x when vertical, y
    // otherwise. With three points on a balanced layer that is not vertical, y becomes 0, 0.5 and
    // 1 while x stays 0. An unbalanced layer starts its points at 0 on both axes.
    auto balancedX = [this](double at) { return m_isVertical && m_isBalanced ? at : 0.0; };
    auto balancedY = [this](double at) { return m_isBalanced && !m_isVertical ? at : 0.0; };
    CArray<CControlSurfacePoint> templates;
    if (isCounted) {
        for (int32_t i = 0; i < n; ++i) {
            CControlSurfacePoint p;
            p.numBase = m_basePointNum;
            p.color = m_color;
            p.kind = m_kind;
            p.isFixedX = m_isFixedX;
            p.isFixedY = m_isFixedY;
            p.x = balancedX(position);
            p.y = balancedY(position);
            templates.add(p);
            position += step;
        }
    } else {
        for (int32_t i = 0; i < getChildCount(); ++i) {
            CObject* child = getChild(i);
            if (child->getTag() != CString("ui:cs-point"))
                continue;
            // Stops at the same limit that the counted branch applies, so the list never holds
            // more than kMaxPoints templates.
            if (templates.count() >= CControlSurfaceLayerState::kMaxPoints)
                break;
            CControlSurfacePoint p;
            p.numBase = m_basePointNum;
            // A child colour of -1 stands for "not set" and takes the layer's colour, so -1 cannot
            // be chosen as a point's own colour.
            const int32_t color = child->getAttrInt("color");
            p.color = color == -1 ? m_color : color;
            // The text is tested for emptiness first so that an explicit false on the child can
            // override a true on the layer; reading the bool alone could not tell it from a
            // missing attribute.
            p.isFixedX = child->getAttrString("is-fixed-x").isEmpty() ? m_isFixedX : child->getAttrBool("is-fixed-x");
            p.isFixedY = child->getAttrString("is-fixed-y").isEmpty() ? m_isFixedY : child->getAttrBool("is-fixed-y");
            const CString& kind = child->getAttrString("kind");
            // Any other text, including an empty one, falls back to the layer's kind.
            p.kind = kind == CString("anchor") ? CControlSurfacePoint::kKindAnchor
                                               : (kind == CString("point") ? CControlSurfacePoint::kKindPoint : m_kind);
            // A coordinate given on the child replaces the default for that axis only.
            p.x = child->getAttrString("x").isEmpty() ? balancedX(position) : child->getAttrDouble("x");
            p.y = child->getAttrString("y").isEmpty() ? balancedY(position) : child->getAttrDouble("y");
            templates.add(p);
            // The position advances even when the child gave its own coordinates, so the others
            // keep their places. With three children on a balanced layer that is not vertical, a
            // middle y of 0.9 gives 0, 0.9 and 1.
            position += step;
        }
    }
    // The record's template point gets the layer's current defaults, with bandwidth and position
    // at zero, before the count changes, so the surface call below finds it up to date.
    CControlSurfacePoint& base = state->templatePoint;
    base.numBase = m_basePointNum;
    base.color = m_color;
    base.kind = m_kind;
    base.isFixedX = m_isFixedX;
    base.isFixedY = m_isFixedY;
    base.bandwidth = 0.0;
    base.x = 0.0;
    base.y = 0.0;
    // The count is set before the templates are applied, so that the points exist when their
    // values arrive. It comes from the list, which is what the next call hands over.
    if (CError* error = m_surface->setPointCount(m_layerIndex, templates.count()))
        return CError::add(error, ZYN_HERE, getFullName());
    m_surface->applyPointTemplates(m_layerIndex, templates);
    return nullptr;
}

// Callers store the new value in its member first, because rebuildPoints() reads the members.
// Without a surface the value simply stays there until initChilds() builds the points. An
// unchanged value skips the rebuild, which would apply the templates to the points again.
CError* CControlSurfaceLayer::rebuildIfChanged(bool changed)
{
    if (!changed || !m_surface)
        return nullptr;
    if (CError* error = rebuildPoints())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Keeps the character code of the first character, not a parsed number: "1" gives 49, "A" gives
// 65, and "12" gives the same as "1". An empty text leaves the current base as it is.
CError* CControlSurfaceLayer::attrBasePointNum(CAttrValue& value)
{
    const CString& text = value.toText();
    if (text.isEmpty())
        return nullptr;
    const int32_t first = text.at(0);
    const bool changed = first != m_basePointNum;
    m_basePointNum = first;
    return rebuildIfChanged(changed);
}

CError* CControlSurfaceLayer::attrColor(CAttrValue& value)
{
    const int32_t color = value.toInt();
    const bool changed = color != m_color;
    m_color = color;
    return rebuildIfChanged(changed);
}

CError* CControlSurfaceLayer::attrColorSwatch(CAttrValue&)
{
    CColorSwatch* swatch = nullptr;
    if (CError* error = findObjectByAttr(swatch, CString("color-swatch"), false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_surface)
        m_surface->setLayerColorSwatch(m_layerIndex, swatch);
    return nullptr;
}

// The layer keeps no copy of this value; it goes straight to the surface under the layer's index,
// as with the other attributes that do not shape the templates.
CError* CControlSurfaceLayer::attrFreeformDrawingDistanceThreshold(CAttrValue& value)
{
    if (m_surface)
        m_surface->setLayerFreeformDistanceThreshold(m_layerIndex, value.toDouble());
    return nullptr;
}

CError* CControlSurfaceLayer::attrFreeformDrawingPointCount(CAttrValue& value)
{
    if (m_surface)
        m_surface->setLayerFreeformPointCount(m_layerIndex, value.toInt());
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsBalanced(CAttrValue& value)
{
    const bool balanced = value.toBool();
    const bool changed = balanced != m_isBalanced;
    m_isBalanced = balanced;
    return rebuildIfChanged(changed);
}

CError* CControlSurfaceLayer::attrIsDragSegments(CAttrValue& value)
{
    if (m_surface)
        m_surface->setLayerDragSegments(m_layerIndex, value.toBool());
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsEditable(CAttrValue& value)
{
    if (m_surface)
        m_surface->setLayerEditable(m_layerIndex, value.toBool());
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsFixedX(CAttrValue& value)
{
    const bool fixed = value.toBool();
    const bool changed = fixed != m_isFixedX;
    m_isFixedX = fixed;
    return rebuildIfChanged(changed);
}

CError* CControlSurfaceLayer::attrIsFixedY(CAttrValue& value)
{
    const bool fixed = value.toBool();
    const bool changed = fixed != m_isFixedY;
    m_isFixedY = fixed;
    return rebuildIfChanged(changed);
}

CError* CControlSurfaceLayer::attrIsSorted(CAttrValue& value)
{
    if (m_surface)
        m_surface->setLayerSorted(m_layerIndex, value.toBool());
    return nullptr;
}

// The orientation is kept here as well as in the surface because rebuildPoints() uses it to choose
// the axis for balanced positions.
CError* CControlSurfaceLayer::attrIsVertical(CAttrValue& value)
{
    m_isVertical = value.toBool();
    if (m_surface)
        m_surface->setLayerVertical(m_layerIndex, m_isVertical);
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsHidden(CAttrValue& value)
{
    // The attribute says hidden while the surface takes visible, hence the negation.
    if (m_surface)
        m_surface->setLayerVisible(m_layerIndex, !value.toBool());
    return nullptr;
}

CError* CControlSurfaceLayer::attrLinkedLayer(CAttrValue& value)
{
    // Only the name is stored; this class does not look up the layer it refers to.
    if (CControlSurfaceLayerState* state = m_surface ? m_surface->layerAt(m_layerIndex) : nullptr)
        state->linkedLayerName = value.toText();
    return nullptr;
}

// An unknown text keeps the current kind and so causes no rebuild.
CError* CControlSurfaceLayer::attrKind(CAttrValue& value)
{
    const CString& text = value.toText();
    int32_t kind = m_kind;
    if (text == CString("anchor"))
        kind = CControlSurfacePoint::kKindAnchor;
    else if (text == CString("point"))
        kind = CControlSurfacePoint::kKindPoint;
    const bool changed = kind != m_kind;
    m_kind = kind;
    return rebuildIfChanged(changed);
}

CError* CControlSurfaceLayer::attrMinDistance(CAttrValue& value)
{
    if (CControlSurfaceLayerState* state = m_surface ? m_surface->layerAt(m_layerIndex) : nullptr)
        state->minDistance = value.toDouble();
    return nullptr;
}

// The object is looked up through the attribute's name, so the value argument is not used. Here 0
// selects the x range, 1 the y range and any other number the alternative y range.
CError* CControlSurfaceLayer::bindRange(int32_t which, CAttrValue&, const char* attrName, bool follow)
{
    CControlSurfaceLayerState* state = m_surface ? m_surface->layerAt(m_layerIndex) : nullptr;
    if (!state)
        return nullptr;
    CMinMax* range = nullptr;
    if (CError* error = findObjectByAttr(range, CString(attrName), false))
        return CError::add(error, ZYN_HERE, getFullName());
    CTarget<CMinMax*>& target = which == 0 ? state->minMaxX : (which == 1 ? state->minMaxY : state->minMaxYAlt);
    // An empty path unbinds the reference.
    target.unlistenTargets();
    // The target is set up with the surface rather than this layer. The old listening ends first,
    // so a rebound reference does not go on following its former range.
    target.init(m_surface, range ? range->getFullName() : CString());
    if (range && follow)
        target.connectEvent(CString("min-max-update"), CString("min-max-update"));
    return nullptr;
}

CError* CControlSurfaceLayer::attrMinMaxX(CAttrValue& value)
{
    return bindRange(0, value, "min-max-x", true);
}

CError* CControlSurfaceLayer::attrMinMaxY(CAttrValue& value)
{
    return bindRange(1, value, "min-max-y", true);
}

// Unlike the x and y ranges, this one is bound without connecting to "min-max-update", so its
// changes are not followed through this target.
CError* CControlSurfaceLayer::attrMinMaxYAlt(CAttrValue& value)
{
    return bindRange(2, value, "min-max-y-alt", false);
}

// Finds the role whose name equals the parameter's "name" and stores the pointer in that field. An
// unknown name is ignored, and a later parameter with the same name replaces the earlier one.
void CControlSurfaceLayer::onRegisterUIParam(CUIParam* param)
{
    CControlSurfaceLayerState* state = m_surface ? m_surface->layerAt(m_layerIndex) : nullptr;
    if (!state)
        return;
    const CString& name = param->getAttrString("name");
    struct Role
    {
        const char* name;
        CUIParam* CControlSurfaceLayerState::*field;
    };
    // Each entry pairs a name with a pointer to a member of the record, so one loop can fill any
    // of the fields.
    static const Role kRoles[] = {
        {"ui-param-xy", &CControlSurfaceLayerState::uiParamXY},
        {"ui-param-x", &CControlSurfaceLayerState::uiParamX},
        {"ui-param-y", &CControlSurfaceLayerState::uiParamY},
        {"ui-param-bw", &CControlSurfaceLayerState::uiParamBW},
        {"ui-param-dyn", &CControlSurfaceLayerState::uiParamDyn},
        {"ui-param-filter-mode", &CControlSurfaceLayerState::uiParamFilterMode},
        {"ui-param-prev-filter-mode", &CControlSurfaceLayerState::uiParamPrevFilterMode},
        {"ui-param-count", &CControlSurfaceLayerState::uiParamCount},
        {"ui-param-sel", &CControlSurfaceLayerState::uiParamSel},
        {"ui-param-reset", &CControlSurfaceLayerState::uiParamReset},
        {"ui-param-freeform-drawing", &CControlSurfaceLayerState::uiParamFreeformDrawing},
        {"ui-param-hide-points", &CControlSurfaceLayerState::uiParamHidePoints},
    };
    for (const Role& role : kRoles) {
        if (name == CString(role.name)) {
            state->*role.field = param;
            if (role.field == &CControlSurfaceLayerState::uiParamCount)
                m_uiParamCount = param;
            return;
        }
    }
}

// The argument is ignored: activating one parameter asks the surface to activate the parameters of
// the whole layer.
void CControlSurfaceLayer::onActivateUIParam(CUIParam*)
{
    if (m_surface)
        m_surface->activateLayerParams(m_layerIndex);
}

void CControlSurfaceLayer::onDeactivateUIParam(CUIParam*)
{
    if (m_surface)
        m_surface->deactivateLayerParams(m_layerIndex);
}

CError* CControlSurfaceLayer::onHandleUIParam(CUIParam* param, int32_t first, int32_t count)
{
    if (!m_surface)
        return nullptr;
    // A new count is written to the attribute first, since rebuildPoints() takes it from there. A
    // reported 0 therefore switches to the points described by the children.
    if (param == m_uiParamCount) {
        if (CError* error = setAttrReal(CString("point-count"), param->getPlainValue(0, -1).v[0], true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = rebuildPoints())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // The count parameter is forwarded as well, and only after the rebuild, so the surface handles
    // its report with the new points in place.
    if (CError* error = m_surface->onLayerParamChanged(m_layerIndex, param, first, count))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
