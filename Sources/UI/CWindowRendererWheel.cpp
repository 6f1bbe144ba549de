/*
 * Passes a wheel step from the host on as a "mouse-wheel" event, with the pointer, button and
 * modifier values of the shared input state.
 */
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/CHIDInfo.h"
#include "UI/CWindowRenderer.h"

namespace zyn {

bool CWindowRenderer::onHostWheel(bool down)
{
    CHIDInfo* hid = nullptr;
    if (CWindowSharedData* shared = m_sharedData.get())
        hid = &shared->hidInfo();
    // Used when the shared data does not resolve, so that the event still goes out.
    CHIDInfo none;
    CHIDInfo& state = hid ? *hid : none;
    state.updateFromKeyState();
    CAttrMap event;
    event.setInt(CString("delta"), down ? -1 : 1);
    event.findOrInsertCStr("x")->value.setDouble(state.x);
    event.findOrInsertCStr("y")->value.setDouble(state.y);
    event.setInt(CString("is-button-l"), state.leftButton ? 1 : 0);
    event.setInt(CString("is-button-r"), state.rightButton ? 1 : 0);
    event.setInt(CString("is-alt"), state.alt ? 1 : 0);
    event.setInt(CString("is-ctrl"), state.ctrl ? 1 : 0);
    event.setInt(CString("is-shift"), state.shift ? 1 : 0);
    // The bool result cannot carry an error, so it ends in the log.
    CError::logAndDelete(runEvent(CString("mouse-wheel"), event));
    return true;
}

} // namespace zyn
