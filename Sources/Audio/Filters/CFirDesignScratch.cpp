/*
 * Carves the temporary arrays of one design out of a single block of doubles, in the order data,
 * magnitudes, table, rows, so that one allocation provides them and one delete frees them.
 */
#include "Audio/Filters/CFirDesignScratch.h"

#include "Audio/Filters/RealDft.h"

#include <cstddef>
#include <new>

namespace zyn {

CFirDesignScratch* CFirDesignScratch::create(int32_t transformLength, int64_t rowDoubles)
{
    if (transformLength < 2 || rowDoubles < 0)
        return nullptr;
    const int64_t dataDoubles = transformLength;
    const int64_t magnitudeDoubles = transformLength / 2 + 1;
    const int64_t tableDoubles = realDftTableCount(transformLength);
    auto* scratch = new (std::nothrow) CFirDesignScratch();
    if (!scratch)
        return nullptr;
    // A transform length of 8 takes 8 + 5 doubles plus the table and rows; the contents start
    // uninitialised.
    scratch->m_block = new (std::nothrow) double[size_t(dataDoubles + magnitudeDoubles + tableDoubles + rowDoubles)];
    if (!scratch->m_block) {
        // The block is still null here, which the destructor's delete[] accepts.
        delete scratch;
        return nullptr;
    }
    scratch->m_data = scratch->m_block;
    scratch->m_magnitudes = scratch->m_data + dataDoubles;
    scratch->m_table = scratch->m_magnitudes + magnitudeDoubles;
    scratch->m_rows = rowDoubles > 0 ? scratch->m_table + tableDoubles : nullptr;
    scratch->m_transformLength = transformLength;
    scratch->m_rowDoubles = rowDoubles;
    return scratch;
}

CFirDesignScratch::~CFirDesignScratch()
{
    delete[] m_block;
}

} // namespace zyn
