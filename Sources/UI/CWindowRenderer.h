#pragma once

#include "Core/CObject.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CView.h"
#include "UI/CWindowSharedData.h"

namespace zyn {

class CClassInfo;

// Element "ui:window-renderer": the window object of a window's root view,
// created as a child of that view (its content view). Enters itself in the
// tree's window shared data while it exists. The native window and the
// rendering belong to the window subsystem.
class CWindowRenderer : public CObject
{
public:
    static constexpr const char* kSharedDataPath = "ui.window-shared-data";

    ZYN_MUST_CHECK CError* init() override;
    void detach() override;

    // Handler of "close-window": closes this window and those it owns.
    ZYN_MUST_CHECK virtual CError* onCloseWindow();
    // "content-ready": the root view's tree exists and is laid out.
    // "update-window-bounds": the root view has new rectangles. Showing and
    // sizing the native window come with the window placement; until then
    // both only succeed.
    ZYN_MUST_CHECK virtual CError* onContentReady();
    ZYN_MUST_CHECK virtual CError* onUpdateWindowBounds();

    CView* contentView() const { return m_contentView; }
    CTarget<CWindowSharedData*>& sharedData() { return m_sharedData; }

    static void registerHandlers(CClassInfo& info);

private:
    CView* m_contentView = nullptr;
    CTarget<CWindowSharedData*> m_sharedData;
    bool m_isListed = false;
};

} // namespace zyn
