#pragma once

// Marks a function whose result the caller owns and must look at: above all
// every function returning a CError* (null is success), so that an error that
// is silently dropped fails the build instead of leaking and vanishing.
#define ZYN_MUST_CHECK [[nodiscard]]
