#pragma once

#include "Core/CAttrMap.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zyn {

// What a view asks of a file dialog. A value: copies own every text and both
// maps (attribute copies keep each value's name, type and conversions, but no
// slot state of the original).
struct CFileDialogRequest
{
    // 0 open a file, 1 save a file, 2 choose a folder; any other value fails
    // when the dialog is about to run.
    int32_t mode = 0;
    // Where the dialog starts; for the file dialogs empty or "." leaves it to
    // the system.
    CString initialFolder = CString(".");
    // The text first shown in the name box (open and save).
    CString defaultFileName;
    // Without the dot: picks the filter shown first and is appended to chosen
    // names that have no extension. Empty: the smallest filter extension.
    CString defaultExtension;
    // Extension (without the dot) -> description, shown in ascending order of
    // the extension.
    CStringMap<CString> filters;
    // Open mode: several files may be chosen. In every mode the result then
    // carries numbered names.
    bool multipleSelection = false;
    // The result event, raised in the requesting view's name.
    CString eventName;
    // Copied into the result event.
    CAttrMap attributes;
    // The application-data item that keeps the folder of the last choice;
    // empty keeps none.
    CString lastFolderItem;
};

} // namespace zyn
