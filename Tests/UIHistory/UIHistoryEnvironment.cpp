// The library started once for the program, as the module starts it.
#include "Tests/Wrapper/CWrapperTestInstance.h"

#include <gtest/gtest.h>

namespace zyn::test {
namespace {

::testing::Environment* const kUIHistoryLibrary = ::testing::AddGlobalTestEnvironment(new CWrapperTestEnvironment());

} // namespace
} // namespace zyn::test
