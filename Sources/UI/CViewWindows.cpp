/*
 * Handles a view's side of closing windows and opening popups. A close goes to the window object,
 * while a pre-close question is answered straight back to the closer that sent it. onPopupToggle
 * closes the popup whose name onPopupCreated stored, or works out position and width and has the
 * window's shared data open a new one. onPopupResult runs the view's own command, passes the
 * result along "popup-result-target", then asks the window to close the popup.
 */
#include "UI/CView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Core/LibraryStartup.h"
#include "UI/CViewArea.h"
#include "UI/CWindowSharedData.h"

namespace zyn {

namespace {

// Keys of "popup-toggle" that steer the placement and stay out of the popup.
const char* const kPopupPlacementKeys[] = {"do-showerror", "is-manual-coords", "is-same-width", "shift-x",
                                           "shift-y",      "tag",              "width-modif"};

double popupDataDouble(CAttrMap& data, const char* key)
{
    // A missing key reads as 0, so a shift that was left out moves nothing.
    CAttrMap::Node* node = data.find(CString(key));
    return node ? node->value.toDouble() : 0.0;
}

bool popupDataBool(CAttrMap& data, const char* key)
{
    CAttrMap::Node* node = data.find(CString(key));
    return node && node->value.toBool();
}

CViewRect viewTotalRect(const CView* view)
{
    if (!view)
        return CViewRect{};
    return view->area() ? view->area()->totalRect() : view->lastTotalRect();
}

// Views handling a result right now, innermost last: a result that comes
// back to one of them went round a cycle of "popup-result-target" links.
CArray<const CView*>& resultChain()
{
    // One list for all views, because a cycle runs through several of them and no single view
    // could see it from its own state.
    static CArray<const CView*> chain;
    return chain;
}

} // namespace

CError* CView::onCloseWindow()
{
    CObject* window = findWindowObject();
    if (!window)
        return nullptr;
    if (CError* error = window->runEvent("close-window"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Accepts without asking anyone. The answer goes out inside the event, so the closer has it before
// its own runEvent call returns.
CError* CView::onPreCloseWindow(CAttrMap& attrs)
{
    if (CError* error = answerCloseWindow(attrs, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Reads the two keys that CWindowCloser::processQueue put into the question. The answer's "window"
// must equal the name held in the queue, since setAnswer matches by text.
CError* CView::answerCloseWindow(CAttrMap& attrs, bool accepted)
{
    CAttrMap::Node* queueId = attrs.find(CString("queue-id"));
    CAttrMap::Node* closerName = attrs.find(CString("window-closer"));
    CObject* closer = nullptr;
    if (CError* error = findObjectChecked(closer, closerName ? closerName->value.toText() : CString()))
        return CError::add(error, ZYN_HERE, getFullName());
    CAttrMap answer;
    answer.setInt("queue-id", queueId ? queueId->value.toInt() : 0);
    answer.findOrInsertCStr("window")->value = CAttrValue::fromVerbatimString(getFullName());
    if (CError* error =
            closer->runEvent(accepted ? CString("confirm-close-window") : CString("deny-close-window"), answer))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CView::onPopupClosed()
{
    return nullptr;
}

// Keeps the name and not a pointer, so onPopupToggle notices a window that is gone by a failed
// lookup.
CError* CView::onPopupCreated(CAttrMap& attrs)
{
    CAttrMap::Node* window = attrs.find(CString("window"));
    m_popupWindowName = window ? window->value.toText() : CString();
    m_isPopupOpen = popupDataBool(attrs, "is-popup");
    return nullptr;
}

CError* CView::onPopupToggle(CAttrMap& attrs)
{
    CString previousName;
    if (!m_popupWindowName.isEmpty()) {
        CObject* previous = findObject(m_popupWindowName);
        if (previous) {
            // Taken before the event, which may end the window; afterwards the pointer only serves
            // as a yes or no.
            previousName = previous->getFullName();
            if (CError* error = previous->runEvent("close-window"))
                return CError::add(error, ZYN_HERE, getFullName());
        }
        // A living popup is closed and that is all, unless the always-create flag asks for a
        // replacement. A stored name with no object behind it is forgotten, and a new popup opens.
        const bool reopen = previous && popupDataBool(attrs, "is-popup-toggle-always-create");
        if (!reopen) {
            m_popupWindowName = CString();
            m_isPopupOpen = false;
            if (previous)
                return nullptr;
        }
    }
    CAttrMap::Node* tagNode = attrs.find(CString("popup-tag"));
    const CString tag = tagNode ? tagNode->value.toText() : CString();
    if (tag.isEmpty())
        return nullptr;
    CObject* window = findWindowObject();
    if (!window)
        return nullptr;
    const double ax = window->getAttrDouble("actual-x");
    const double ay = window->getAttrDouble("actual-y");
    const bool showErrors = popupDataBool(attrs, "do-showerror");

    // The copy loses the placement keys while attrs keeps them, as the shifts and flags are still
    // read from attrs below.
    CAttrMap request = attrs;
    for (const char* key : kPopupPlacementKeys)
        request.erase(CString(key));
    request.findOrInsertCStr("opener")->value = CAttrValue::fromVerbatimString(getFullName());

    const double scale = uiScale();
    const double sx = popupDataDouble(attrs, "shift-x");
    const double sy = popupDataDouble(attrs, "shift-y");
    const double wm = popupDataDouble(attrs, "width-modif");
    const CViewRect r = viewTotalRect(this);
    const double rootHeight = viewTotalRect(rootAsView()).height;
    if (popupDataBool(attrs, "is-manual-coords")) {
        request.findOrInsertCStr("window-x")->value = CAttrValue::fromDouble(ax + sx * scale);
        request.findOrInsertCStr("window-y")->value = CAttrValue::fromDouble(ay + sy * scale);
    } else {
        request.findOrInsertCStr("window-x")->value = CAttrValue::fromDouble(ax + r.x + sx * scale);
        // With ay 50, r.y 30, height 20, shift-y 4 and scale 2 the popup starts at 50 + 30 + 20 +
        // 8 = 108. If the root is 60 high, the view's middle at 40 lies past 30, so "constrain-y"
        // is set as well.
        request.findOrInsertCStr("window-y")->value = CAttrValue::fromDouble(ay + r.y + r.height + sy * scale);
        // A view in the lower half opens its popup above itself when there
        // is no room below.
        if (r.y + r.height / 2 > rootHeight / 2)
            request.findOrInsertCStr("constrain-y")->value = CAttrValue::fromDouble(ay + r.y - 2 * sy * scale);
    }
    // The division undoes the scale for the view's width, while "width-modif" comes out as given:
    // width 200, modif 10 and scale 2 give (200 + 20) / 2 = 110.
    if (popupDataBool(attrs, "is-same-width"))
        request.findOrInsertCStr("popup-width")->value = CAttrValue::fromDouble((r.width + wm * scale) / scale);
    else
        request.setText("popup-width", "compact");

    auto* shared = dynamic_cast<CWindowSharedData*>(windowSharedData().get());
    if (!shared)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CView_onPopupToggle_NoSharedData Window shared data '%1' not found.",
                           windowSharedData().currentPath());
    CString windowName("popup-");
    windowName.append(CString::fromInt(shared->nextPopupNumber()));
    if (CError* error = shared->openWindow(getFullName(), tag, windowName, request, previousName, showErrors))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CView::onPopupResult(CAttrMap& attrs)
{
    CAttrMap::Node* source = attrs.find(CString("source"));
    CArray<const CView*>& chain = resultChain();
    bool inChain = false;
    for (const CView* view : chain)
        inChain = inChain || view == this;
    // A result that comes back to a view that sent it on: the links of
    // "popup-result-target" form a loop.
    if ((source && source->value.toText() == getFullName()) || inChain) {
        CTrace::write(getFullName(), "Infinite loop caused by popup-result-target");
        return nullptr;
    }
    chain.add(this);
    // Takes this view off on every way out, errors included. Nested calls have removed their own
    // entries by then, so the last entry is this one.
    struct ChainExit
    {
        CArray<const CView*>& chain;
        ~ChainExit() { chain.setCount(chain.count() - 1); }
    } chainExit{chain};

    if (CError* error = runCommand(CString("popup-result"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CObject* target = findObject(getAttrString("popup-result-target"))) {
        // A copy, so the caller's attributes keep their own source while the target sees this view
        // as the sender.
        CAttrMap forwarded = attrs;
        forwarded.findOrInsertCStr("source")->value = CAttrValue::fromVerbatimString(getFullName());
        if (CError* error = target->runEvent("popup-result", forwarded))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (CObject* window = findWindowObject())
        if (CError* error = window->runEvent("popup-close"))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
