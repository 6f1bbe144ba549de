/*
 * Searches the linked directory linearly and returns a view into the record itself, without
 * copying.
 */
#include "Tests/GraphicsData/CEmbeddedResource.h"

#include "Core/ResourceDirectory.h"

#include <cstdint>

namespace zyn {

bool CEmbeddedResource::find(const std::string& name, std::string_view& payload)
{
    for (const ResourceDirectoryEntry* entry = g_resourceDirectory; entry->record; ++entry)
    {
        if (name != entry->name)
            continue;
        const unsigned char* record = entry->record;
        // The record opens with its payload size, low byte first: 10 01 00 00 (hex) means 0x110 =
        // 272 bytes, starting at record + 4.
        const uint32_t size = static_cast<uint32_t>(record[0]) | (static_cast<uint32_t>(record[1]) << 8) |
                              (static_cast<uint32_t>(record[2]) << 16) | (static_cast<uint32_t>(record[3]) << 24);
        payload = std::string_view(reinterpret_cast<const char*>(record + 4), size);
        return true;
    }
    return false;
}

} // namespace zyn
