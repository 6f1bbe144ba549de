#include "Core/ResourceDirectory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zyn {
namespace {

// The module embeds the editor's document only where the editor has windows
// to show; without it the module announces no editor to a host.
TEST(ModuleEditorDocumentTest, TheDocumentIsEmbeddedOnlyWhereTheEditorHasWindows)
{
    bool embedded = false;
    for (const ResourceDirectoryEntry* entry = g_resourceDirectory; entry->record; ++entry)
        embedded = embedded || std::strcmp(entry->name, "UserInterface.xml") == 0;
    EXPECT_EQ(embedded, ZYN_MODULE_HAS_EDITOR != 0);
}

} // namespace
} // namespace zyn
