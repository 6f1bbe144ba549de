/*
 * Carries a view through its life: init binds shared data, colours, root and parent, applyAttrs
 * settles the compact size, initChilds finishes the tree, and detach takes the view out of the
 * root's sector map. Colours flow down from the root, which is tied to a palette, while each other
 * view either sources its own set from the root's or borrows the set of a named view. Layout
 * starts at the root once its children are initialised, and performLayout can later repeat it for
 * a single view. The view's attribute and event names are bound to their methods at the end.
 */
#include "UI/CView.h"

#include "Core/CClassInfo.h"
#include "Core/CPtrArray.h"
#include "UI/CDynamicPalette.h"
#include "UI/CSectorMap.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"
#include "UI/CViewSharedData.h"

namespace zyn {

CView::CView() = default;

CView::~CView()
{
    // The colour set went with detach; a view whose detach never ran (a
    // failed creation) still frees its own.
    if (!m_isColorShared)
        delete m_colorSet;
    m_colorSet = nullptr;
}

// The steps build on each other: the colour set must exist before a root ties it to a palette, and
// the root must be found before its colours become a source. A failure part way leaves m_colorSet
// null, owned or flagged as shared, and the destructor copes with each of these.
CError* CView::init()
{
    if (CError* error = CViewBaseCtlEvents::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_redirect.init(this, CString(), CString(), nullptr, CString("redirect-get-view-at"));
    m_windowSharedData.init(this, CString("ui.window-shared-data"));
    m_windowSharedData.isReportNotFound = true;
    m_isAutoRatio = getAttrBool("is-auto-ratio");
    m_debugArea = getAttrBool("debug-area");
    // Without the window shared data there are no scratch layers: drawing
    // then skips opacity layers and cross-fades.
    if (CViewSharedData* shared = m_windowSharedData.getChecked())
        for (int32_t i = 0; i < 3; ++i)
            m_scratch[i] = &shared->scratchBitmap(i);
    m_tileWidth = kTileSize;
    m_tileHeight = kTileSize;
    m_drawImageRange = baseImageRange();

    const CString sharedColor = getAttrString("shared-color");
    // Borrowing needs a parent, so a root ignores "shared-color" and always creates a set of its
    // own.
    if (parentView() && !sharedColor.isEmpty()) {
        auto* owner = dynamic_cast<CView*>(findObject(sharedColor));
        // The owner must already have run this part of its own init, otherwise its set is still
        // null and the lookup counts as failed.
        if (!owner || !owner->m_colorSet)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CView_init_NoSharedColor Unable to find shared color.");
        m_colorSet = owner->m_colorSet;
        // From here on the flag keeps both detach and the destructor from deleting the set, which
        // stays the property of the other view.
        m_isColorShared = true;
    } else {
        m_colorSet = new CViewColorSet();
        m_colorSet->setTraceName(getFullName());
    }

    m_rootAsView = dynamic_cast<CView*>(rootView());
    if (!m_rootAsView)
        return CError::add(nullptr, ZYN_HERE, getFullName(), "@zynstr_CView_init_NoRootView Unable to find root view.");
    if (parentView()) {
        m_parentAsView = dynamic_cast<CView*>(getParent());
        if (!m_parentAsView)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CView_init_NoSectorMap Unable to find sector map.");
    } else {
        // A root that names a palette binds to it through updatePalette. Without a name it takes
        // the common "ui.palette" object and listens to it, so that a palette change arrives as
        // "dynamic-palette-updated" and reaches onDynamicPaletteUpdated.
        if (!getAttrString("palette").isEmpty()) {
            if (CError* error = updatePalette())
                return CError::add(error, ZYN_HERE, getFullName());
        } else {
            CDynamicPalette* palette = nullptr;
            if (CError* error = findObjectChecked(palette, CString("ui.palette")))
                return CError::add(error, ZYN_HERE, getFullName());
            m_colorSet->setDynamicPalette(palette);
            listenObject(palette->getFullName(), "dynamic-palette-updated", "dynamic-palette-updated");
        }
        m_isWindowDraggable = getAttrBool("is-window-draggable");
        m_parentAsView = nullptr;
    }

    // Two standard slots come first. With no slot added earlier they are 0 and 1, so
    // m_lastStandardSlot becomes 1 and slots added by derived views start at 2.
    addColorSlotRecord();
    addColorSlotRecord();
    m_lastStandardSlot = m_slots.count() - 1;
    // The steps below write source, prefix, state and slot names into the set, which on a borrowed
    // one would change the colours of its owner.
    if (m_isColorShared)
        return nullptr;

    m_colorSet->setSource(m_rootAsView->m_colorSet);
    m_colorSet->setPrefix("Panel");
    m_colorSet->selectState(baseColorState());
    // The position in the list is the slot index, and a lone dot holds a place with an empty name:
    // "A|.|B" names slot 0 "A", slot 1 nothing and slot 2 "B".
    const CString slots = getAttrString("color-slots");
    if (!slots.isEmpty()) {
        CPtrArray<CString> pieces;
        slots.split(pieces, u'|', true);
        for (int32_t j = 0; j < pieces.count(); ++j)
            m_colorSet->setSlotColorName(j, *pieces[j] == "." ? CString() : *pieces[j]);
    }
    return nullptr;
}

CError* CView::applyAttrs()
{
    if (CError* error = CObject::applyAttrs())
        return CError::add(error, ZYN_HERE, getFullName());
    // The compact size comes last so that it is worked out from attributes that are already
    // applied.
    if (CError* error = updateCompactSize())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// The base class handles the children first, so the layout and the events below meet a complete
// tree. "view-ready" goes out last, and any earlier error keeps it from being sent.
CError* CView::initChilds()
{
    if (CError* error = CViewBaseState::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (isScrollable()) {
        m_scrollerH.init(this, CString(".scroller-h.bar"));
        m_scrollerV.init(this, CString(".scroller-v.bar"));
    }
    // Only a root with an area starts the first layout. Its window, if it names one, gets
    // "content-ready" after that layout has succeeded and can therefore rely on the rectangles.
    if (!parentView() && area()) {
        if (CError* error = area()->updateLayout())
            return CError::add(CError::add(error, ZYN_HERE, getFullName()), ZYN_HERE, getFullName());
        if (CObject* window = findWindowObject())
            if (CError* error = window->runEvent("content-ready"))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    if (CError* error = sendEvent("view-ready"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CView::performLayout()
{
    if (!area())
        return nullptr;
    if (CError* error = area()->updateLayout())
        return CError::add(CError::add(error, ZYN_HERE, getFullName()), ZYN_HERE, getFullName());
    CViewSharedData* shared = m_windowSharedData.get();
    // A layout can move the content under a pointer that stands still, so the hover state is
    // refreshed without waiting for a mouse move, but only when this view is the one found at the
    // pointer.
    if (shared && shared->findViewAtPoint(shared->mouseX(), shared->mouseY(), 0) == this)
        if (CError* error = shared->updateHoverView(this))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CView::detach()
{
    if (!m_isColorShared)
        delete m_colorSet;
    // Cleared so that the destructor, which also deletes an unshared set, finds null and does not
    // free it twice.
    m_colorSet = nullptr;
    // The root is null when init failed before finding it. This part must precede CObject::detach,
    // because it still needs the area and the link to the root.
    if (m_rootAsView && m_rootAsView->sectorMap()) {
        if (area())
            m_rootAsView->sectorMap()->invalidateViewRect(this, area()->clipRect());
        // No tile may keep a view that is gone, whatever rectangle it was
        // registered under.
        m_rootAsView->sectorMap()->forgetView(this);
    }
    CObject::detach();
}

CObject* CView::findWindowObject() const
{
    const CString path = windowObjectName();
    return path.isEmpty() ? nullptr : findObject(path);
}

// Empty until init has found the root, and also when the root names no window; findWindowObject
// turns both cases into null.
CString CView::windowObjectName() const
{
    return m_rootAsView ? m_rootAsView->getAttrString("window") : CString();
}

bool CView::isDisabledInTree() const
{
    // The walk begins with the view itself, so one disabled ancestor at any height is enough to
    // disable everything below it.
    for (const CViewBasePlacement* v = this; v; v = v->parentView())
        if (v->isDisabled())
            return true;
    return false;
}

CError* CView::setDisabled(bool disabled)
{
    // The placement part's handler, not the virtual slot: controls that
    // override "is-disabled" call this from their override.
    CAttrValue value = CAttrValue::fromBool(disabled);
    if (CError* error = CViewBasePlacement::attrIsDisabled(value))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CView::onRequestViewAreaUpdates()
{
    // Only records the request, which others read through areaUpdatesRequested(); no update is
    // raised from here.
    m_areaUpdatesRequested = true;
    return nullptr;
}

void CView::draw()
{
}

bool CView::checkDrawable(int32_t)
{
    // A view that does not override this counts as drawable in every frame, whatever the frame
    // number.
    return true;
}

void CView::registerHandlers(CClassInfo& info)
{
    // Handlers that take a CAttrMap are registered with the DATA form of the event macro and those
    // without arguments with the plain form, so a changed signature needs the matching macro here.
    // The names are matched as text: "dynamic-palette-updated" has to stay equal to the event that
    // init listens for.
    CViewBaseCtlEvents::registerHandlers(info);
    info.setAttrHandler("brush-set", ZYN_ATTR_THUNK(CView, attrBrushSet));
    info.setAttrHandler("color", ZYN_ATTR_THUNK(CView, attrColor));
    info.setAttrHandler("image-set", ZYN_ATTR_THUNK(CView, attrImageSet));
    info.setAttrHandler("image-set-range", ZYN_ATTR_THUNK(CView, attrImageSetRange));
    info.setAttrHandler("is-gradient-animated", ZYN_ATTR_THUNK(CView, attrIsGradientAnimated));
    info.setAttrHandler("palette", ZYN_ATTR_THUNK(CView, attrPalette));
    info.setEventHandler("close-window", ZYN_EVENT_THUNK(CView, onCloseWindow));
    info.setEventHandler("dynamic-palette-updated", ZYN_EVENT_THUNK(CView, onDynamicPaletteUpdated));
    info.setEventHandler("gradient-timer", ZYN_EVENT_THUNK(CView, onGradientTimer));
    info.setEventHandler("pre-close-window", ZYN_EVENT_DATA_THUNK(CView, onPreCloseWindow));
    info.setEventHandler("popup-closed", ZYN_EVENT_THUNK(CView, onPopupClosed));
    info.setEventHandler("popup-created", ZYN_EVENT_DATA_THUNK(CView, onPopupCreated));
    info.setEventHandler("popup-toggle", ZYN_EVENT_DATA_THUNK(CView, onPopupToggle));
    info.setEventHandler("popup-result", ZYN_EVENT_DATA_THUNK(CView, onPopupResult));
    info.setEventHandler("request-view-area-updates", ZYN_EVENT_THUNK(CView, onRequestViewAreaUpdates));
}

} // namespace zyn
