#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CHIDInfo;
class CLinearBitmap;
class CString;
class CView;

// What a view asks of the windows of its editor, answered by the data they
// share ("ui.window-shared-data", CWindowSharedData): the scratch layers it
// draws through, the pointer, the view under a point with the hover chain
// and hint, the pressed view, and which windows are open. Views reach the
// window layer through this alone, so the view framework builds on nothing
// above it.
class CViewSharedData : public CCheckedObject
{
public:
    // The three layers views draw through: opacity, old state, new state.
    virtual CLinearBitmap& scratchBitmap(int32_t index) = 0;

    // The pointer, button and modifier state of this editor's windows.
    virtual CHIDInfo& hidInfo() = 0;
    // The pointer position in screen pixels, as the last mouse event or
    // program move left it.
    virtual double mouseX() const = 0;
    virtual double mouseY() const = 0;
    // Moves the system pointer for the program (screen pixels); with
    // skipMove the mouse move that the system reports for it is ignored.
    virtual void moveMousePointer(double x, double y, bool skipMove) = 0;
    // Shows or hides the system pointer once per change of the wanted state.
    virtual void showCursor(bool show) = 0;

    // The topmost view under a screen point across the open windows, or
    // null; wantHint also finds decorative views that carry a hint.
    virtual CView* findViewAtPoint(double x, double y, bool wantHint) = 0;
    // Makes the view (null for none) the innermost of the hover chain.
    ZYN_MUST_CHECK virtual CError* updateHoverView(CView* view) = 0;
    // Shows the current hint view's text again after it changed.
    ZYN_MUST_CHECK virtual CError* updateHintView() = 0;
    // The view that took the last press; null forgets it.
    virtual void setPressedView(CView* view) = 0;

    // The renderers of the open windows, by full name in the order they
    // opened.
    virtual const CPtrArray<CString>& openWindows() const = 0;
};

} // namespace zyn
