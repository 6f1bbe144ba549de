#pragma once

#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CString.h"
#include "Platform/CAppDataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zyn::test {

// Items of the application-data stores as the preset tests set them up
// before and after each test.
class CStoreItems
{
public:
    // The item written whole; a failed write fails the test.
    static void write(CApplicationData& store, const char* item, const CMemoryBlock& bytes,
                      uint32_t type = CApplicationData::kTypeList)
    {
        if (CError* error = store.write(CString(item), bytes, nullptr, type)) {
            CString text;
            CError::takeText(error, text, false);
            text.narrow();
            ADD_FAILURE() << "the item " << item << " was not written: " << text.chars();
        }
    }
    // The routing presets as shipped: no file of the user's, so the next
    // forced read (a routing window's opening) takes the embedded default.
    static void forgetRoutingPresets()
    {
        write(CGlobalData::instance(), "routing-presets", CMemoryBlock());
        std::u16string user;
        ASSERT_TRUE(CAppDataFolders::user(user));
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(user) / "Zynthar" / "Audio Plug-Ins" / "routing-presets",
                                ignored);
    }
};

} // namespace zyn::test
