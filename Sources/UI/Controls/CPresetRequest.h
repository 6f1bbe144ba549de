#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// A preset or bank the preset manager asked the audio side for, kept under
// its request id until the answer comes, with what to do with the answer
// and what the user's choice was when the request went: an answer is used
// only while that choice still stands.
struct CPresetRequest
{
    // Write the answered preset to the preset file filePath.
    bool isSavePresetFile = false;
    // Write the answered bank to the bank file filePath.
    bool isSaveBankFile = false;
    // Store the answered preset in user bank bankIndex.
    bool isStoreInBank = false;
    // Store it before the preset selected at the request (presetIndex).
    bool isInsertAtSelection = false;
    // Overwrite the preset selected at the request (presetIndex, presetName).
    bool isReplaceSelected = false;
    // Store the answered preset as the product's default preset.
    bool isSetDefault = false;
    CString filePath;
    int32_t bankIndex = -1;
    // The user bank's name at the request: a bank renamed, deleted or moved
    // meanwhile takes nothing.
    CString bankName;
    // The selected preset at the request, -1 for none, and its full name.
    int32_t presetIndex = -1;
    CString presetName;
};

} // namespace zyn
