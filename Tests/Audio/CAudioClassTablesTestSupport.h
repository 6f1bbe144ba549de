#pragma once

#include "Audio/CAudioElementClassTable.h"
#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CObject.h"
#include "Other/COtherElementClassTable.h"
#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {

// The core, shared and audio class tables, each registered once per test
// program: another fixture of the same program may have registered it first.
inline void registerAudioClassTables()
{
    CObject::Factory factory;
    CClassInfo* info;
    if (!CObject::findCreator("core:object", factory, info)) {
        ASSERT_EQ(takeMessage(CElementClassTable::registerAll()), "");
    }
    if (!CObject::findCreator("other:param-interface-base-connector-uni", factory, info)) {
        ASSERT_EQ(takeMessage(COtherElementClassTable::registerAll()), "");
    }
    if (!CObject::findCreator("audio:param", factory, info)) {
        ASSERT_EQ(takeMessage(CAudioElementClassTable::registerAll()), "");
    }
}

} // namespace zyn
