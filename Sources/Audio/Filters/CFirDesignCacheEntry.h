#pragma once

namespace zyn {

// One recent design of a plan: the magnitudes it was made from, its taps and
// its phase mode. The arrays point into storage that the plan prepared for
// all its entries.
struct CFirDesignCacheEntry
{
    double* magnitudes = nullptr;   // the plan's point count
    double* coefficients = nullptr; // the plan's tap count
    bool minimumPhase = false;
    CFirDesignCacheEntry* next = nullptr;
};

} // namespace zyn
