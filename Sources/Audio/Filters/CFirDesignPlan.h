#pragma once

#include "Audio/Filters/CFirDesignCacheEntry.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CFirDesignScratch;

// Everything of a FIR design that depends only on the configuration (sample
// rate, length in taps, number of design frequencies, frequency range): the
// design frequencies, the window and the basis that maps magnitudes to taps,
// a cache of the 16 most recent designs, and the temporary memory a design
// needs. Plans are shared process-wide through CFirDesignPlanList; a design
// with an existing plan allocates nothing, also while other threads design
// with it, when each thread brings a scratch of its own.
//
// Sizes are bounded: a basis beyond kStoredBasisLimit doubles is not kept
// (each design then computes its rows, giving the same taps more slowly) and
// the cache holds fewer entries when one entry is very long.
class CFirDesignPlan
{
public:
    // The five values that select a plan, compared bit for bit.
    struct Key
    {
        double sampleRate = 0.0;
        double taps = 0.0; // length in samples, not rounded
        int32_t pointCount = 0;
        double minFreq = 0.0;
        double maxFreq = 0.0;

        bool sameAs(const Key& other) const;
        // Finite values with a sample rate above 0, 0 < taps <= kMaxTaps,
        // 2 <= point count <= kMaxPointCount and 0 < minFreq < maxFreq <=
        // half the sample rate.
        bool isValid() const;
    };

    static constexpr double kMaxTaps = 262144.0;
    static constexpr int32_t kMaxPointCount = 8192;
    static constexpr int32_t kMaxCacheEntries = 16;
    static constexpr int64_t kStoredBasisLimit = int64_t(1) << 21; // doubles
    static constexpr int64_t kCacheBudget = int64_t(1) << 20;      // doubles over all entries

    // A built plan, or null when the key is invalid or memory is short.
    static CFirDesignPlan* create(const Key& key, uint64_t serial);
    ~CFirDesignPlan();
    CFirDesignPlan(const CFirDesignPlan&) = delete;
    CFirDesignPlan& operator=(const CFirDesignPlan&) = delete;

    // Writes tapCount() coefficients to out, then trailingZeros zeros: the
    // linear-phase filter for the magnitudes (pointCount() linear values at
    // the design frequencies), or its minimum-phase counterpart. Repeated
    // designs come from the cache. A design works in the caller's scratch
    // when it fits this plan (fitsScratch), else in the plan's own, of
    // which a thread that finds it lent to another makes one more. False,
    // with out cleared, for a magnitude that is not finite, a result that
    // would not be finite, or missing memory.
    bool design(const double* magnitudes, double* out, bool minimumPhase, int32_t trailingZeros,
                CFirDesignScratch* scratch = nullptr);
    // Whether a caller's scratch has room for this plan's designs: one made
    // (CFirDesignScratch::create) for at least transformLength() and
    // scratchRowDoubles().
    bool fitsScratch(const CFirDesignScratch& scratch) const;
    // Rows a design computes for itself: 0 when the plan keeps its basis.
    int64_t scratchRowDoubles() const;

    const Key& key() const { return m_key; }
    double sampleRate() const { return m_key.sampleRate; }
    double taps() const { return m_key.taps; }
    int32_t pointCount() const { return m_key.pointCount; }
    double minFreq() const { return m_key.minFreq; }
    double maxFreq() const { return m_key.maxFreq; }
    int32_t halfLength() const { return m_halfLength; }
    int32_t rowLength() const { return 2 * m_halfLength; }
    int32_t tapCount() const { return 2 * m_halfLength - 1; }
    // Length of the minimum-phase transform: the smallest power of two above
    // 2 x rowLength() - 3.
    int32_t transformLength() const { return m_transformLength; }
    // Design frequencies normalised to Nyquist, lowest first.
    const double* frequencies() const { return m_frequencies; }
    const double* window() const { return m_window; }
    bool keepsBasis() const { return m_basis != nullptr; }
    int32_t cacheCapacity() const { return m_cacheCapacity; }
    int32_t cacheCount();
    // Whether that design is cached, without refreshing its place.
    bool hasCached(const double* magnitudes, bool minimumPhase);
    // Tells plans apart even when one is freed and another takes its memory.
    uint64_t serial() const { return m_serial; }

private:
    friend class CFirDesignPlanList;

    CFirDesignPlan(const Key& key, uint64_t serial);
    bool build();
    CFirDesignScratch* makeScratch() const;
    // sin and cos of (l - h) pi f for the taps l = 1 .. h - 1.
    void trigRow(double f, double* sines, double* cosines) const;
    // Row k of the basis from the sines and cosines of its lower edge G and
    // upper edge F.
    void fillRow(int32_t k, double* row, const double* sinG, const double* cosG, const double* sinF,
                 const double* cosF) const;
    double upperEdge(int32_t k) const;
    void designLinear(const double* magnitudes, double* out, CFirDesignScratch& scratch) const;
    void designMinimumPhase(double* out, CFirDesignScratch& scratch) const;
    // Under the cache lock.
    CFirDesignCacheEntry* findCached(const double* magnitudes, bool minimumPhase, bool refresh);
    void insertCached(const double* magnitudes, const double* coefficients, bool minimumPhase);

    Key m_key;
    uint64_t m_serial = 0;
    int32_t m_halfLength = 0;
    int32_t m_transformLength = 0;
    double* m_frequencies = nullptr;
    double* m_window = nullptr;
    double* m_basis = nullptr; // (point count + 1) rows of rowLength(), or null

    CCriticalSection m_cacheLock{4000};
    CFirDesignCacheEntry m_entries[kMaxCacheEntries];
    double* m_cacheStorage = nullptr;
    int32_t m_cacheCapacity = 0;
    CFirDesignCacheEntry* m_cache = nullptr; // most recently used first
    CFirDesignCacheEntry* m_freeEntries = nullptr;
    int32_t m_cacheCount = 0;
    CFirDesignScratch* m_scratch = nullptr; // free scratch areas

    // Kept by the plan list, under its lock.
    CFirDesignPlan* m_next = nullptr;
    int32_t m_uses = 0;
};

} // namespace zyn
