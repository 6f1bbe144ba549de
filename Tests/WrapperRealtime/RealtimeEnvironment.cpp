// The library, started once for every test of this program.

#include "Tests/WrapperRealtime/CRealtimeInstance.h"

#include <gtest/gtest.h>

namespace {

const ::testing::Environment* const g_realtimeEnvironment =
    ::testing::AddGlobalTestEnvironment(new zyn::test::CRealtimeEnvironment());

} // namespace
