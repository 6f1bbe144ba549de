#include "Tests/Audio/CAudioTestSupport.h"
#include "Tests/Support/Audio/CAudioPassChain.h"

#include <gtest/gtest.h>
