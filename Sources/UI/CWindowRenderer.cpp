#include "UI/CWindowRenderer.h"

#include "Core/CClassInfo.h"

#include <cmath>

namespace zyn {

CError* CWindowRenderer::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_contentView = dynamic_cast<CView*>(getParent());
    // The root view finds its window through this.
    if (m_contentView)
        if (CError* error = m_contentView->setAttrVerbatim("window", getFullName(), true))
            return CError::add(error, ZYN_HERE, getFullName());
    if (m_contentView)
        m_isHelperWindow = m_contentView->getAttrBool("is-helper-window");
    m_sharedData.init(this, CString(kSharedDataPath));
    if (CWindowSharedData* shared = m_sharedData.get()) {
        shared->addOpenWindow(getFullName());
        m_isListed = true;
    }
    return nullptr;
}

void CWindowRenderer::detach()
{
    if (m_isListed) {
        if (CWindowSharedData* shared = m_sharedData.get())
            shared->removeOpenWindow(getFullName());
        m_isListed = false;
    }
    CObject::detach();
}

void CWindowRenderer::getRootViewSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (!m_contentView)
        return;
    // Clip sizes for the system: a size beyond its coordinate range, or not
    // a number, must not become an arbitrary integer.
    const auto toPixels = [](double size) {
        if (!(size > 0.0))
            return int32_t(0);
        return size >= 32767.0 ? int32_t(32767) : int32_t(std::lround(size));
    };
    const CViewRect& rect = m_contentView->lastTotalRect();
    width = toPixels(rect.width);
    height = toPixels(rect.height);
}

CError* CWindowRenderer::onCloseWindow()
{
    CWindowSharedData* shared = m_sharedData.getChecked();
    if (!shared)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CWindowRenderer_onCloseWindow_NoSharedData Window shared data '%1' not found.",
                           m_sharedData.currentPath());
    if (CError* error = shared->closeWindowTree(this))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onContentReady()
{
    return nullptr;
}

CError* CWindowRenderer::onUpdateWindowBounds()
{
    return nullptr;
}

void CWindowRenderer::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("close-window", ZYN_EVENT_THUNK(CWindowRenderer, onCloseWindow));
    info.setEventHandler("content-ready", ZYN_EVENT_THUNK(CWindowRenderer, onContentReady));
    info.setEventHandler("update-window-bounds", ZYN_EVENT_THUNK(CWindowRenderer, onUpdateWindowBounds));
}

} // namespace zyn
