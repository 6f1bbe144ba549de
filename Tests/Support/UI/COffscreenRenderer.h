#pragma once

#include "UI/CWindowRenderer.h"

namespace zyn {

// A window renderer that leaves its window unshown when its content is
// ready: the tests lay out and draw its tree with render passes of their own
// and create its window themselves when they need one. Fixtures give it to
// windows that could not be shown at load: a window whose root hangs under
// the tree root without being the main window, or one built inside a window
// that has not been shown yet.
class COffscreenRenderer : public CWindowRenderer
{
public:
    ZYN_MUST_CHECK CError* onContentReady() override { return nullptr; }
};

} // namespace zyn
