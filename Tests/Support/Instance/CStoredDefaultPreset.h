#pragma once

#include "Audio/CAudioPreset.h"
#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn::test {

// The product's default preset as the user's store holds it.
class CStoredDefaultPreset
{
public:
    // Its name, "none" without one; a stored preset that does not read
    // fails the test.
    static std::string name()
    {
        CMemoryBlock bytes;
        CLocalData::instance().read(CString("default-preset"), bytes, CApplicationData::kTypePreset, false);
        if (bytes.isEmpty())
            return "none";
        CAudioPreset preset;
        CMemoryReader in(bytes.data(), bytes.size());
        if (CError* error = preset.read(in)) {
            CString text;
            CError::takeText(error, text, false);
            text.narrow();
            ADD_FAILURE() << "the stored default preset does not read: " << text.chars();
        }
        CString name = preset.name();
        name.narrow();
        return name.chars();
    }
};

} // namespace zyn::test
