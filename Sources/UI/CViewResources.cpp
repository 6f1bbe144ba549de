// The resource attributes of CView: brush set, colour, image set and range,
// gradient animation and palette, and the commands that keep them current.
#include "UI/CView.h"

#include "Other/CBrushSet.h"
#include "UI/CUIClock.h"
#include "UI/CViewColorSet.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"

#include <cmath>

namespace zyn {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSamePosition = 2.220446049250313e-16;

} // namespace

// Resolves the attribute text to an object of the wanted type. Empty text is no error and yields
// null, which lets attrBrushSet and attrImageSet clear their resource. An unknown name or an
// object of another type is an error, with object null as well.
template <class TObject>
CError* CView::findResource(CAttrValue& value, const char* attrName, TObject*& object)
{
    object = nullptr;
    const CString path = value.toText();
    if (path.isEmpty())
        return nullptr;
    CObject* found = findObject(path);
    if (!found)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CObject_findObjectByAttr_FindError Name attribute '%1' refers to a "
                           "non-existent object '%2' ('%3')",
                           CString(attrName), path, resolveObjectName(path));
    object = dynamic_cast<TObject*>(found);
    if (!object)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CObject_findObjectByAttr_CastError Name attribute '%1' refers to object '%2' "
                           "('%3') of incompatible type.",
                           CString(attrName), path, resolveObjectName(path));
    return nullptr;
}

// Takes the brush whose width lies nearest to m_brushWidth; an empty set leaves m_brush null. The
// comparison is strict, so the first of equally near brushes wins: with a wanted width of 3 and
// brushes of 2 and 4, both 1 away, whichever comes first in the set stays.
void CView::pickBrush()
{
    m_brush = nullptr;
    if (!m_brushSet)
        return;
    double best = 99999.0;
    for (int32_t i = 0; i < m_brushSet->brushCount(); ++i) {
        const CBrush* candidate = m_brushSet->brush(i);
        const double distance = std::fabs(candidate->width() - m_brushWidth);
        if (distance < best) {
            best = distance;
            m_brush = candidate;
        }
    }
}

CError* CView::attrBrushSet(CAttrValue& value)
{
    CBrushSetObject* object = nullptr;
    if (CError* error = findResource(value, "brush-set", object))
        return CError::add(error, ZYN_HERE, getFullName());
    m_brushSet = object ? object->brushSet() : nullptr;
    // m_brush still refers to the previous set here, so it must be picked again whenever
    // m_brushSet changes.
    pickBrush();
    invalidate();
    return nullptr;
}

CError* CView::attrImageSet(CAttrValue& value)
{
    CImageSetObject* object = nullptr;
    if (CError* error = findResource(value, "image-set", object))
        return CError::add(error, ZYN_HERE, getFullName());
    m_imageSet = object ? object->imageSet() : nullptr;
    invalidate();
    return nullptr;
}

CError* CView::attrColor(CAttrValue& value)
{
    if (m_isColorShared || !m_colorSet)
        return nullptr;
    m_colorSet->setPrefix(value.toText());
    invalidate();
    return nullptr;
}

CError* CView::attrImageSetRange(CAttrValue& value)
{
    m_imageRangeName = value.toText();
    if (CError* error = updateCompactSize())
        return CError::add(error, ZYN_HERE, getFullName());
    invalidate();
    return nullptr;
}

CError* CView::attrIsGradientAnimated(CAttrValue& value)
{
    const bool animated = value.toBool();
    // An unchanged value must not restart the wave by setting m_gradientStart again.
    if (animated == m_isGradientAnimated)
        return nullptr;
    m_isGradientAnimated = animated;
    // Only the start is handled here. After switching off, the listening goes on until
    // onGradientTimer has put the series position back to 0.
    if (animated) {
        m_gradientStart = CUIClock::now();
        listenObject(windowObjectName(), "render", "gradient-timer");
    }
    // The value goes to direct children that are views. The first failure ends the loop, with this
    // view already switched.
    for (int32_t i = 0; i < getChildCount(); ++i) {
        if (auto* child = dynamic_cast<CView*>(getChild(i))) {
            if (CError* error = child->setAttrValue("is-gradient-animated", CAttrValue::fromBool(animated), true))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    return nullptr;
}

CError* CView::onGradientTimer()
{
    if (m_colorSet && !m_isColorShared) {
        if (m_isGradientAnimated) {
            // A sine wave moved into the range 0 to 1, starting at its lowest point: at elapsed
            // time 0 the sine is -1 and p is 0, at pi * pi / 20, about 0.49, the sine is 1 and p
            // is 1, and at about 0.99 p is back at 0.
            const double p = 0.5 * std::sin((CUIClock::now() - m_gradientStart) * 20.0 / kPi - kPi / 2.0) + 0.5;
            if (std::fabs(m_colorSet->seriesPosition() - p) > kSamePosition)
                m_colorSet->setSeriesPosition(p);
        } else {
            if (std::fabs(m_colorSet->seriesPosition()) > kSamePosition)
                m_colorSet->setSeriesPosition(0.0);
        }
    }
    // Must follow the reset above, which needs this one last tick after the animation is switched
    // off.
    if (!m_isGradientAnimated)
        unlistenObject(windowObjectName(), "render");
    invalidate();
    return nullptr;
}

CError* CView::attrPalette(CAttrValue&)
{
    if (parentView())
        return nullptr;
    if (CError* error = updatePalette())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CView::updatePalette()
{
    if (parentView())
        return nullptr;
    // An empty name keeps the palette in use rather than clearing it.
    const CString name = getAttrString("palette");
    if (name.isEmpty())
        return nullptr;
    CString path("pal.");
    path.append(name);
    // The lookup starts at the shared object, not at this view: the name "dark" is searched as
    // "pal.dark". A missing shared object ends in the same error as an unknown name.
    CObject* shared = CObject::sharedObject();
    auto* object = shared ? dynamic_cast<CPaletteObject*>(shared->findObject(path)) : nullptr;
    if (!object)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CView_updatePalette_NoPaletteObj Unable to find palette object '%1'.", name);
    if (!object->palette())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CView_updatePalette_NoPalette Unable to find palette in palette object '%1'.",
                           name);
    if (m_colorSet)
        m_colorSet->setPalette(object->palette());
    invalidate();
    return nullptr;
}

CError* CView::onDynamicPaletteUpdated()
{
    if (m_colorSet)
        m_colorSet->markChanged();
    invalidate();
    return nullptr;
}

} // namespace zyn
