#pragma once

#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"

#include "Tests/Other/CGfxTestSupport.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace zyn {

// Enters the bytes into the process's resource map under the name, as the
// embedded directory would; the returned payload stays valid for the process.
inline const uint8_t* addTestResource(const std::string& name, const Bytes& payload)
{
    static std::list<Bytes> records;
    static std::list<std::string> names;
    CByteBuilder record;
    record.u32(uint32_t(payload.size())).raw(payload);
    records.push_back(record.bytes);
    names.push_back(name);
    const ResourceDirectoryEntry directory[] = {{records.back().data(), names.back().c_str()}, {nullptr, nullptr}};
    CError* e = CResourceMap::fill(directory);
    EXPECT_EQ(e, nullptr);
    delete e;
    return records.back().data() + 4;
}

} // namespace zyn
