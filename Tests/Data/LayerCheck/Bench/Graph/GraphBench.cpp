#include "Tests/Support/Audio/CAudioPassChain.h"

#include <benchmark/benchmark.h>
