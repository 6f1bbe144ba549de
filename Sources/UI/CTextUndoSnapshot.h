#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "UI/CTextPosition.h"

#include <cstdint>

namespace zyn {

// One step of a text engine's undo history: every paragraph's text and where
// the caret stood.
struct CTextUndoSnapshot
{
    CTextPosition caret;
    // Lines before the caret's line, over all paragraphs; -1 without one.
    int32_t lineNumber = -1;
    CPtrArray<CString> texts;
};

} // namespace zyn
