/*
 * Loads and saves a list of brushes, handing the set's scale to each brush so that it can pick the
 * variant it keeps. The scale is taken when the set is built, so a different one must be set
 * before reading. Reading replaces the list, and writing emits the same fields in the same order.
 */
#include "Other/CBrushSet.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/LibraryStartup.h"
#include "Other/CStreamCheck.h"

#include <limits>
#include <memory>

namespace zyn {

namespace {

// Width, subpixel bits and the variant count.
constexpr uint32_t kMinBrushRecord = 8 + 4 + 4;

} // namespace

CBrushSet::CBrushSet() : m_scale(uiScale())
{
}

CError* CBrushSet::readStream(CInputStream& stream)
{
    m_brushes.clear();
    uint32_t version = 0;
    if (CError* e = stream.readInt(version))
        return CError::add(e, ZYN_HERE);
    // Stored before the check, so that a caller can tell an unsupported version from an empty set.
    m_readVersion = version;
    if (version != kVersion)
        return nullptr;
    uint32_t count = 0;
    if (CError* e = stream.readInt(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CStreamCheck::checkCount(stream, count, kMinBrushRecord, std::numeric_limits<uint32_t>::max(),
                                             "brush count"))
        return CError::add(e, ZYN_HERE);
    for (uint32_t i = 0; i < count; ++i) {
        // The pointer frees a brush whose read fails. With five brushes and a failure in the
        // third, the set keeps two.
        std::unique_ptr<CBrush> brush(new CBrush());
        if (CError* e = brush->read(stream, m_scale))
            return CError::add(e, ZYN_HERE);
        m_brushes.add(brush.release());
    }
    return nullptr;
}

CError* CBrushSet::writeStream(COutputStream& stream)
{
    if (CError* e = stream.writeInt(kVersion))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_brushes.count())))
        return CError::add(e, ZYN_HERE);
    for (const CBrush* brush : m_brushes) {
        if (CError* e = brush->write(stream))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
