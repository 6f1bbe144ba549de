/*
 * Turns magnitudes given at logarithmically spaced frequencies into FIR taps by integrating the
 * straight-line curve through them against cosines. create() checks the key and lets build()
 * prepare the frequencies, window, cache storage and, when small enough, the basis rows; after
 * that these tables are only read, so designs can run side by side without a lock. design() looks
 * in the cache first, otherwise runs designLinear() and, on request, designMinimumPhase() in a
 * scratch area, then stores the result. m_cacheLock covers the cache lists and the free scratch
 * list, not the computation itself.
 */
#include "Audio/Filters/CFirDesignPlan.h"

#include "Audio/Filters/CFirDesignScratch.h"
#include "Audio/Filters/RealDft.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace zyn {

namespace {

constexpr double kPi = 3.141592653589793;
// The sines and cosines along a row follow a rotation that is restarted from
// the exact values this often, so that rounding cannot build up over long
// filters.
constexpr int32_t kTrigRestart = 32;
// Spectrum magnitudes of the minimum-phase conversion are floored this far
// below the largest before their logarithm, so that a bin of exactly zero
// gives a finite phase.
constexpr double kLogFloor = 1e-20;

// Comparing bits keeps 0.0 and -0.0 apart and lets a NaN equal itself, unlike ==.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool CFirDesignPlan::Key::sameAs(const Key& other) const
{
    return pointCount == other.pointCount && sameBits(sampleRate, other.sampleRate) && sameBits(taps, other.taps) &&
           sameBits(minFreq, other.minFreq) && sameBits(maxFreq, other.maxFreq);
}

bool CFirDesignPlan::Key::isValid() const
{
    if (!std::isfinite(sampleRate) || !std::isfinite(taps) || !std::isfinite(minFreq) || !std::isfinite(maxFreq))
        return false;
    return sampleRate > 0.0 && taps > 0.0 && taps <= kMaxTaps && pointCount >= 2 && pointCount <= kMaxPointCount &&
           minFreq > 0.0 && minFreq < maxFreq && maxFreq <= sampleRate * 0.5;
}

CFirDesignPlan::CFirDesignPlan(const Key& key, uint64_t serial) : m_key(key), m_serial(serial) {}

CFirDesignPlan::~CFirDesignPlan()
{
    // Only scratch areas on the free list are deleted here, so no design may still be running: an
    // area lent to it would not be on the list.
    while (CFirDesignScratch* scratch = m_scratch) {
        m_scratch = scratch->next;
        delete scratch;
    }
    delete[] m_cacheStorage;
    delete[] m_basis;
    delete[] m_window;
    delete[] m_frequencies;
}

CFirDesignPlan* CFirDesignPlan::create(const Key& key, uint64_t serial)
{
    if (!key.isValid())
        return nullptr;
    auto* plan = new (std::nothrow) CFirDesignPlan(key, serial);
    if (plan && !plan->build()) {
        delete plan;
        plan = nullptr;
    }
    return plan;
}

int64_t CFirDesignPlan::scratchRowDoubles() const
{
    // A row, then the sines and cosines of its two edges.
    return m_basis ? 0 : 3 * int64_t(rowLength());
}

// The c design frequencies split 0 to 1 into c + 1 intervals; the last one runs from the highest
// frequency up to Nyquist.
double CFirDesignPlan::upperEdge(int32_t k) const
{
    return k == m_key.pointCount ? 1.0 : m_frequencies[k];
}

bool CFirDesignPlan::build()
{
    const double t = m_key.taps;
    const int32_t c = m_key.pointCount;
    // Rounding up the half makes the tap count odd, so that there is a centre tap: a length of 4.5
    // gives h = 3 and 5 taps, a length of 4.0 gives h = 2 and 3 taps.
    m_halfLength = int32_t(std::ceil(t * 0.5));
    const int32_t h = m_halfLength;
    const int32_t n = 2 * h;
    m_transformLength = 2;
    // For h = 3, n is 6 and the loop goes past 9 to 16, at least twice the 5 taps; the padding
    // limits the wrap-around of the cepstrum.
    while (m_transformLength <= 2 * n - 3)
        m_transformLength *= 2;

    m_frequencies = new (std::nothrow) double[size_t(c)];
    // Half a window is enough because the filter is symmetric. It reaches 1 at the centre tap, i =
    // h - 1, and as h - 1 is below t / 2 the angles stay under a quarter turn, so every weight is
    // positive.
    m_window = new (std::nothrow) double[size_t(h)];
    if (!m_frequencies || !m_window)
        return false;
    // The divisor is the unrounded length, not 2h.
    for (int32_t i = 0; i < h; ++i)
        m_window[i] = std::cos(double(h - 1 - i) * kPi / t);
    // A constant ratio spaces the points evenly in logarithm: 4 points from 20 to 20000 Hz give a
    // ratio of 10 and the frequencies 20, 200, 2000 and 20000.
    const double ratio = std::exp(std::log(m_key.maxFreq / m_key.minFreq) / double(c - 1));
    double f = m_key.minFreq;
    for (int32_t k = 0; k < c; ++k) {
        if (k > 0)
            f *= ratio;
        // The highest may land a rounding above Nyquist when it is Nyquist.
        const double normalised = 2.0 * f / m_key.sampleRate;
        m_frequencies[k] = normalised < 1.0 ? normalised : 1.0;
    }

    const int64_t entryDoubles = int64_t(c) + tapCount();
    int64_t capacity = kCacheBudget / entryDoubles;
    m_cacheCapacity = int32_t(capacity < 1 ? 1 : (capacity > kMaxCacheEntries ? kMaxCacheEntries : capacity));
    m_cacheStorage = new (std::nothrow) double[size_t(entryDoubles * m_cacheCapacity)];
    if (!m_cacheStorage)
        return false;
    for (int32_t i = 0; i < m_cacheCapacity; ++i) {
        CFirDesignCacheEntry& entry = m_entries[i];
        entry.magnitudes = m_cacheStorage + entryDoubles * i;
        entry.coefficients = entry.magnitudes + c;
        entry.next = i + 1 < m_cacheCapacity ? &m_entries[i + 1] : nullptr;
    }
    m_freeEntries = &m_entries[0];

    const int64_t basisDoubles = int64_t(c + 1) * n;
    if (basisDoubles <= kStoredBasisLimit) {
        m_basis = new (std::nothrow) double[size_t(basisDoubles)];
        auto* trig = new (std::nothrow) double[size_t(4) * size_t(h)];
        if (!m_basis || !trig) {
            delete[] trig;
            return false;
        }
        double *sinG = trig, *cosG = trig + h, *sinF = trig + 2 * h, *cosF = trig + 3 * h;
        trigRow(0.0, sinG, cosG);
        for (int32_t k = 0; k <= c; ++k) {
            trigRow(upperEdge(k), sinF, cosF);
            fillRow(k, m_basis + int64_t(k) * n, sinG, cosG, sinF, cosF);
            // The upper edge of this row is the lower edge of the next, so swapping the pointers
            // saves computing it twice.
            std::swap(sinG, sinF);
            std::swap(cosG, cosF);
        }
        delete[] trig;
    }
    // Made last because scratchRowDoubles() looks at m_basis: earlier, it would reserve rows that
    // a stored basis makes needless.
    m_scratch = makeScratch();
    return m_scratch != nullptr;
}

CFirDesignScratch* CFirDesignPlan::makeScratch() const
{
    return CFirDesignScratch::create(m_transformLength, scratchRowDoubles());
}

bool CFirDesignPlan::fitsScratch(const CFirDesignScratch& scratch) const
{
    return scratch.fits(m_transformLength, scratchRowDoubles());
}

void CFirDesignPlan::trigRow(double f, double* sines, double* cosines) const
{
    const int32_t h = m_halfLength;
    const double step = kPi * f;
    const double stepCos = std::cos(step), stepSin = std::sin(step);
    for (int32_t i = 0; i + 1 < h; ++i) {
        // The restart at i = 0 also gives the recurrence its first value, since the other branch
        // reads i - 1. That branch turns the previous angle by one step with the addition
        // formulas.
        if (i % kTrigRestart == 0) {
            const double angle = double(i + 1 - h) * step;
            sines[i] = std::sin(angle);
            cosines[i] = std::cos(angle);
        } else {
            sines[i] = sines[i - 1] * stepCos + cosines[i - 1] * stepSin;
            cosines[i] = cosines[i - 1] * stepCos - sines[i - 1] * stepSin;
        }
    }
}

// Row k covers [G, F] of normalised frequency. For tap l (distance h - l from
// the centre) its two entries are w / (G - F) times the integrals of
// f cos(Qf) and of cos(Qf) over [G, F], Q = (l - h) pi; the last two serve
// the centre tap.
void CFirDesignPlan::fillRow(int32_t k, double* row, const double* sinG, const double* cosG, const double* sinF,
                             const double* cosF) const
{
    const int32_t h = m_halfLength;
    const double g = k == 0 ? 0.0 : m_frequencies[k - 1];
    const double f = upperEdge(k);
    // Happens in the last row when the highest design frequency is already 1; the code below would
    // then divide by g - f = 0.
    if (!(g < f)) {
        // An empty interval contributes nothing.
        for (int32_t i = 0; i < 2 * h; ++i)
            row[i] = 0.0;
        return;
    }
    for (int32_t l = 1; l < h; ++l) {
        const int32_t i = l - 1;
        const double q = double(l - h) * kPi;
        const double r = m_window[i] / ((g - f) * q);
        row[2 * i] = r * (f * sinF[i] - g * sinG[i] + (cosF[i] - cosG[i]) / q);
        row[2 * i + 1] = r * (sinF[i] - sinG[i]);
    }
    // Q is zero at the centre, so the plain integrals stand here: (f * f - g * g) / 2 and f - g,
    // each over g - f. The window is 1 there and drops out.
    row[2 * h - 2] = (f * f - g * g) / (g - f) * 0.5;
    row[2 * h - 1] = -1.0;
}

void CFirDesignPlan::designLinear(const double* m, double* out, CFirDesignScratch& scratch) const
{
    const int32_t h = m_halfLength;
    const int32_t c = m_key.pointCount;
    const double* freq = m_frequencies;
    for (int32_t j = 0; j < h; ++j)
        out[j] = 0.0;
    double *row = scratch.rows(), *sinG = nullptr, *cosG = nullptr, *sinF = nullptr, *cosF = nullptr;
    if (!m_basis) {
        sinG = row + 2 * h;
        cosG = sinG + h;
        sinF = cosG + h;
        cosF = sinF + h;
        trigRow(0.0, sinG, cosG);
    }
    for (int32_t k = 0; k <= c; ++k) {
        if (m_basis) {
            row = m_basis + int64_t(k) * 2 * h;
        } else {
            trigRow(upperEdge(k), sinF, cosF);
            fillRow(k, row, sinG, cosG, sinF, cosF);
            std::swap(sinG, sinF);
            std::swap(cosG, cosF);
        }
        if (k == 0) {
            // Below the lowest design frequency the magnitude is held at m[0]. With G = 0 the row
            // is already divided by -F, so b = -m[0] F leaves m[0].
            const double b = -m[0] * freq[0];
            for (int32_t j = 0; j < h; ++j)
                out[j] += b * row[2 * j + 1];
        } else if (k < c) {
            // a f + b, divided by the row's G - F, is the straight line from m[k - 1] at G to m[k]
            // at F. With all magnitudes 1, a is 0 and each interval adds F - G to the centre tap,
            // 1 in total.
            const double a = m[k - 1] - m[k];
            const double b = freq[k - 1] * m[k] - m[k - 1] * freq[k];
            for (int32_t j = 0; j < h; ++j)
                out[j] += a * row[2 * j] + b * row[2 * j + 1];
        } else {
            const double b = m[c - 1] * freq[c - 1] - m[c - 1];
            for (int32_t j = 0; j < h; ++j)
                out[j] += b * row[2 * j + 1];
        }
    }
    // Symmetric about the centre tap h - 1.
    for (int32_t d = 1; d < h; ++d)
        out[h - 1 + d] = out[h - 1 - d];
}

// Through the real cepstrum: the log magnitude spectrum is folded into a
// phase, and the magnitudes of the linear-phase filter get that phase.
void CFirDesignPlan::designMinimumPhase(double* out, CFirDesignScratch& scratch) const
{
    const int32_t n = m_transformLength;
    const int32_t half = n / 2;
    const int32_t taps = tapCount();
    double* x = scratch.data();
    double* mag = scratch.magnitudes();
    int32_t* state = scratch.tableState();
    double* table = scratch.table();
    for (int32_t i = 0; i < n; ++i)
        x[i] = i < taps ? out[i] : 0.0;
    realDft(n, 1, x, state, table);
    // The transform packs its two purely real bins into x[0] and x[1]; bin k has its real part at
    // 2k and its imaginary part at 2k + 1.
    const double dc = x[0], nyquist = x[1];
    double peak = std::fabs(dc) > std::fabs(nyquist) ? std::fabs(dc) : std::fabs(nyquist);
    for (int32_t k = 1; k < half; ++k) {
        // Kept apart because x is overwritten by the logarithms, while the magnitudes are needed
        // again with the new phase.
        mag[k] = std::sqrt(x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]);
        if (mag[k] > peak)
            peak = mag[k];
    }
    // With a peak of 1 the floor is 1e-20; with a peak of 0 it is DBL_MIN, so even an all-zero
    // filter avoids log(0).
    const double floor = peak * kLogFloor > DBL_MIN ? peak * kLogFloor : DBL_MIN;
    auto logOf = [floor](double v) { return std::log(v > floor ? v : floor); };
    x[0] = logOf(std::fabs(dc));
    x[1] = logOf(std::fabs(nyquist));
    for (int32_t k = 1; k < half; ++k) {
        x[2 * k] = logOf(mag[k]);
        x[2 * k + 1] = 0.0;
    }
    realDft(n, -1, x, state, table);
    const double scale = 2.0 / double(n);
    for (int32_t i = 0; i < half; ++i)
        x[i] *= scale;
    // Negating the upper half makes the even cepstrum odd, so its transform carries the phase in
    // the imaginary part. Elements 0 and half only touch the real part, which is not read.
    for (int32_t i = half; i < n; ++i)
        x[i] *= -scale;
    realDft(n, 1, x, state, table);
    x[0] = dc;
    x[1] = nyquist;
    for (int32_t k = 1; k < half; ++k) {
        const double phase = x[2 * k + 1];
        x[2 * k] = mag[k] * std::cos(phase);
        x[2 * k + 1] = mag[k] * std::sin(phase);
    }
    realDft(n, -1, x, state, table);
    for (int32_t i = 0; i < taps; ++i)
        out[i] = x[i] * scale;
}

CFirDesignCacheEntry* CFirDesignPlan::findCached(const double* magnitudes, bool minimumPhase, bool refresh)
{
    const int32_t c = m_key.pointCount;
    CFirDesignCacheEntry* previous = nullptr;
    for (CFirDesignCacheEntry* entry = m_cache; entry; previous = entry, entry = entry->next) {
        if (entry->minimumPhase != minimumPhase)
            continue;
        int32_t k = 0;
        // Values are compared with ==, so 0.0 matches -0.0 here, and a NaN matches nothing.
        while (k < c && entry->magnitudes[k] == magnitudes[k])
            ++k;
        if (k < c)
            continue;
        // Moving a hit to the front keeps the last entry the least recently used, which
        // insertCached() relies on.
        if (previous && refresh) {
            previous->next = entry->next;
            entry->next = m_cache;
            m_cache = entry;
        }
        return entry;
    }
    return nullptr;
}

void CFirDesignPlan::insertCached(const double* magnitudes, const double* coefficients, bool minimumPhase)
{
    CFirDesignCacheEntry* entry = m_freeEntries;
    if (entry) {
        m_freeEntries = entry->next;
        ++m_cacheCount;
    } else {
        // Full: the least recently used entry is the last one.
        CFirDesignCacheEntry** link = &m_cache;
        while ((*link)->next)
            link = &(*link)->next;
        entry = *link;
        *link = nullptr;
    }
    std::memcpy(entry->magnitudes, magnitudes, sizeof(double) * size_t(m_key.pointCount));
    std::memcpy(entry->coefficients, coefficients, sizeof(double) * size_t(tapCount()));
    entry->minimumPhase = minimumPhase;
    entry->next = m_cache;
    m_cache = entry;
}

int32_t CFirDesignPlan::cacheCount()
{
    CCriticalSectionLock lock(m_cacheLock);
    return m_cacheCount;
}

bool CFirDesignPlan::hasCached(const double* magnitudes, bool minimumPhase)
{
    CCriticalSectionLock lock(m_cacheLock);
    return magnitudes && findCached(magnitudes, minimumPhase, false);
}

bool CFirDesignPlan::design(const double* magnitudes, double* out, bool minimumPhase, int32_t trailingZeros,
                            CFirDesignScratch* callerScratch)
{
    if (!out)
        return false;
    const int32_t taps = tapCount();
    const int32_t zeros = trailingZeros > 0 ? trailingZeros : 0;
    // Each return after the check of out goes through here, so the trailing zeros are written on
    // success as well as on failure.
    auto finish = [&](bool ok) {
        if (!ok) {
            for (int32_t i = 0; i < taps; ++i)
                out[i] = 0.0;
        }
        for (int32_t i = 0; i < zeros; ++i)
            out[taps + i] = 0.0;
        return ok;
    };
    if (!magnitudes)
        return finish(false);
    for (int32_t k = 0; k < m_key.pointCount; ++k) {
        if (!std::isfinite(magnitudes[k]))
            return finish(false);
    }

    // The caller's own scratch is never lent, so that threads designing with
    // this plan at once (instances on their own audio threads) need no more.
    const bool own = callerScratch && fitsScratch(*callerScratch);
    CFirDesignScratch* scratch = own ? callerScratch : nullptr;
    {
        CCriticalSectionLock lock(m_cacheLock);
        if (const CFirDesignCacheEntry* entry = findCached(magnitudes, minimumPhase, true)) {
            // Copied while the lock is held, because another thread's insertCached() could reuse
            // this entry right after.
            std::memcpy(out, entry->coefficients, sizeof(double) * size_t(taps));
            return finish(true);
        }
        if (!own) {
            scratch = m_scratch;
            if (scratch) {
                m_scratch = scratch->next;
                scratch->next = nullptr;
            }
        }
    }
    // Another thread designs with this plan right now: it has the scratch.
    if (!scratch)
        scratch = makeScratch();
    if (!scratch)
        return finish(false);

    designLinear(magnitudes, out, *scratch);
    if (minimumPhase)
        designMinimumPhase(out, *scratch);
    // Finite magnitudes can still overflow in the sums; such a result must not enter the cache.
    bool ok = true;
    for (int32_t i = 0; i < taps && ok; ++i)
        ok = std::isfinite(out[i]);

    CCriticalSectionLock lock(m_cacheLock);
    if (ok)
        insertCached(magnitudes, out, minimumPhase);
    if (!own) {
        // An area made for a concurrent design joins the list too, so the plan keeps as many as it
        // has needed at once.
        scratch->next = m_scratch;
        m_scratch = scratch;
    }
    return finish(ok);
}

} // namespace zyn
