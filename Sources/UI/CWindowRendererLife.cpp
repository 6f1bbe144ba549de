/*
 * Shows the window once its root view has a size, ties the timers to their handlers, and keeps the
 * window's place relative to its parent window. The first showing aligns the window, lets a stored
 * offset override that, sizes the tile grid, creates the system window and only then starts the
 * timers. A timer later writes the offset divided by the UI scale, and the next showing multiplies
 * it back, so the place survives a change of scale.
 */
#include "UI/CWindowRenderer.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CTrace.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "UI/CSectorMap.h"
#include "UI/CViewArea.h"

#include <algorithm>
#include <string>

namespace zyn {

namespace {

// The scale that position offsets are divided by and multiplied with: a
// scale outside the sane range would make offsets meaningless or infinite.
double positionOffsetScale()
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
    // minimum.
    const double scale = uiScale();
    if (!(scale >= kMinUiScale))
        return kMinUiScale;
    return std::min(scale, kMaxUiScale);
}

// An id as it may appear in an item name, which becomes a file name: only
// letters, digits, '-' and '_' are kept, anything else becomes '_'.
CString fileSafeId(const CString& id)
{
    std::string safe;
    for (int32_t i = 0; i < id.length(); ++i) {
        const uint16_t c = id.at(i);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        // One character in gives one character out: "eq 1.b" becomes "eq_1_b". The kept characters
        // are all ASCII, so the narrowing cast loses nothing.
        safe.push_back(ok ? char(c) : '_');
    }
    return CString(safe.c_str());
}

// The renderer's child timer of that name, or null.
CObject* rendererTimer(const CObject* renderer, const char* name)
{
    return renderer->findChild(CString(name));
}

} // namespace

// Reading and writing both choose the store here, so a position is looked for where it was written
// as long as the attribute keeps its value.
CApplicationData& CWindowRenderer::positionStore() const
{
    if (m_contentView && m_contentView->getAttrBool("is-window-position-stored-globally"))
        return CGlobalData::instance();
    return CLocalData::instance();
}

void CWindowRenderer::listenTimers()
{
    m_renderTimer = rendererTimer(this, "render-timer");
    m_deactivateTimer = rendererTimer(this, "deactivate-timer");
    m_autoClickTimer = nullptr;
    // The two optional timers are chosen by attributes read now; a later change of these
    // attributes takes effect at the next call.
    if (m_contentView && m_contentView->getAttrDouble("auto-click-timeout") > 0.0)
        m_autoClickTimer = rendererTimer(this, "auto-click-timer");
    m_winposStoreTimer = nullptr;
    if (m_contentView && m_contentView->getAttrBool("is-window-position-stored"))
        m_winposStoreTimer = rendererTimer(this, "winpos-store-timer");
    const struct
    {
        CObject* timer;
        const char* handler;
    } bindings[] = {{m_autoClickTimer, "auto-click-timer"},
                    {m_deactivateTimer, "deactivate-timer"},
                    {m_renderTimer, "render-timer"},
                    {m_winposStoreTimer, "winpos-store-timer"}};
    for (const auto& binding : bindings)
        if (binding.timer)
            listenObject(binding.timer->getFullName(), "tick", binding.handler);
}

void CWindowRenderer::unlistenTimers()
{
    // Works on the addresses of the members so that each can be set to null; a second call then
    // finds nothing to stop.
    for (CObject** timer : {&m_autoClickTimer, &m_deactivateTimer, &m_renderTimer, &m_winposStoreTimer}) {
        if (*timer)
            unlistenObject((*timer)->getFullName(), "tick");
        *timer = nullptr;
    }
}

CError* CWindowRenderer::showWindow()
{
    // Too early or too small is no error: the call returns quietly with m_isWindowCreated still
    // false, and a later call tries again.
    if (getLifeState() < kChildsInitialized || !m_contentView || !m_contentView->area())
        return nullptr;
    const CViewRect& size = m_contentView->area()->totalRect();
    if (!(size.width >= 1.0) || !(size.height >= 1.0))
        return nullptr;
    if (m_isWindowCreated) {
        // False leaves the move of the system window to the next render pass.
        if (CError* error = applyWindowBounds(false))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    if (m_isPopupWindow)
        if (CWindowSharedData* shared = m_sharedData.get())
            if (CError* error = shared->setKeyFocusView(nullptr, nullptr, false))
                return CError::add(error, ZYN_HERE, getFullName());
    // The order matters: alignment gives the default place, a stored offset then replaces it, and
    // createWindow uses whichever stands.
    if (CError* error = alignWindow())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = restoreWindowPosition())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CSectorMap* grid = m_contentView->sectorMap())
        if (CError* error = grid->resize(m_contentView, size.width, size.height))
            return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = createWindow(size.width, size.height))
        return CError::add(error, ZYN_HERE, getFullName());
    listenTimers();
    // Set only after every step has succeeded, so a showing that failed midway is repeated in full
    // by the next call.
    m_isWindowCreated = true;
    return nullptr;
}

CError* CWindowRenderer::onContentReady()
{
    if (CError* error = showWindow())
        return CError::add(error, ZYN_HERE, getFullName());
    // A window that could not be shown yet is rendered by whoever shows it.
    if (!m_isWindowCreated)
        return nullptr;
    if (CError* error = renderPass())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = clampToMonitor())
        return CError::add(error, ZYN_HERE, getFullName());
    // Hover state and cursor are right at once, without waiting for the
    // user's next move.
    CWindowSharedData* shared = m_sharedData.get();
    CClassInfo* info = getClassInfo();
    // Without a handler for the move there is nothing to replay. The position is the last one
    // recorded in the shared input state, in screen coordinates.
    if (shared && info && info->eventHandlers.find(CString("mouse-move"))) {
        CAttrMap event;
        event.findOrInsertCStr("x")->value = CAttrValue::fromDouble(shared->hidInfo().x);
        event.findOrInsertCStr("y")->value = CAttrValue::fromDouble(shared->hidInfo().y);
        if (CError* error = runEvent("mouse-move", event))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

bool CWindowRenderer::windowPositionItemName(CString& name) const
{
    name = CString();
    const CWindowRenderer* parent = findParentWindow();
    if (!parent || !parent->contentView() || !m_contentView)
        return false;
    // The name joins both ids, so one window can have a different place for each parent: parent
    // "main" and own id "eq 1" give "winpos-main-eq_1".
    const CString parentId = parent->contentView()->getAttrString("window-position-id");
    const CString ownId = m_contentView->getAttrString("window-position-id");
    name = CString("winpos-");
    name.append(fileSafeId(parentId));
    name.append(CString("-"));
    name.append(fileSafeId(ownId));
    return true;
}

CError* CWindowRenderer::restoreWindowPosition()
{
    if (!m_contentView || !m_contentView->getAttrBool("is-window-position-stored") ||
        !m_contentView->getAttrBool("is-window-position-storing-enabled"))
        return nullptr;
    // A window without a parent window has nothing to measure from.
    CWindowRenderer* parent = findParentWindow();
    if (!parent || !parent->contentView())
        return nullptr;
    if (parent->contentView()->getAttrString("window-position-id").isEmpty()) {
        CTrace::write(getFullName(), "Parent window position ID is empty.");
        return nullptr;
    }
    // Unlike the parent's empty id above, which is only traced, an empty id of this window is an
    // error, and it stops the showing.
    if (m_contentView->getAttrString("window-position-id").isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindowRenderer_restoreWindowPosition_NoWinPosId Window position ID is empty.");
    CString item;
    // The result can be ignored: the parent, its content view and this content view were all
    // checked above.
    windowPositionItemName(item);
    const CString text = CApplicationData::readString(positionStore(), item, CString());
    // Nothing stored yet, so the aligned place stays.
    if (text.isEmpty())
        return nullptr;
    CPtrArray<CString> parts;
    text.split(parts, u' ', false);
    if (parts.count() != 2)
        return nullptr;
    // The parent may have moved since its position was last read. A failure is only logged, and
    // its old position is used.
    CError::logAndDelete(parent->updateActualPosition());
    const double scale = positionOffsetScale();
    // With the parent at 100, 200, a scale of 1.5 and the stored text "20 -10", the window goes to
    // 130, 185.
    const double x = parent->m_actualX + parts[0]->toInt(0) * scale;
    const double y = parent->m_actualY + parts[1]->toInt(0) * scale;
    if (CError* error = setAttrReal("x", x, false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrReal("y", y, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onWinposStoreTimer()
{
    if (!m_isPositionChanged)
        return nullptr;
    // Cleared before the tests that follow, so a move that cannot be stored is dropped and not
    // tried again at every tick.
    m_isPositionChanged = false;
    if (!m_contentView || !m_contentView->getAttrBool("is-window-position-stored"))
        return nullptr;
    CString item;
    // Success also proves that a parent window exists, which the lines below rely on.
    if (!windowPositionItemName(item))
        return nullptr;
    CWindowRenderer* parent = findParentWindow();
    CError::logAndDelete(parent->updateActualPosition());
    CError::logAndDelete(updateActualPosition());
    const double scale = positionOffsetScale();
    // The reverse of restoreWindowPosition, in whole units: a distance of 30 at scale 1.5 is
    // stored as 20 and comes back as 30, while 31 is stored as 21 and comes back as 31.5.
    const double dx = roundHalfAway((m_actualX - parent->m_actualX) / scale);
    const double dy = roundHalfAway((m_actualY - parent->m_actualY) / scale);
    CString text = CString::fromInt(int32_t(dx));
    text.append(CString(" "));
    text.append(CString::fromInt(int32_t(dy)));
    CMemoryWriteBuffer buffer;
    if (CError* error = buffer.writeString(text)) {
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        return nullptr;
    }
    CMemoryBlock value;
    buffer.getData(value, true);
    // The position is a convenience: a store that cannot be written only
    // costs the user the remembered place.
    CError::logAndDelete(positionStore().write(item, value, this, CApplicationData::kTypeString));
    return nullptr;
}

} // namespace zyn
