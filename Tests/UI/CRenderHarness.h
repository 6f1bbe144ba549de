#pragma once

// The harness moved to the view test support library, which the view
// benchmark shares; this name stays for tests written against it.
#include "Tests/Support/UI/CRenderHarness.h"
