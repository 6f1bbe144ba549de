#pragma once

#include "Core/CDataSet.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "Other/CBrush.h"

#include <cstdint>

namespace zyn {

// The brushes of a ".bs" stream in file order: version 1, the brush count,
// then the brushes. Brushes keep the variant nearest the set's scale, which
// is the user-interface scale unless a tool sets another.
class CBrushSet : public CDataSet
{
public:
    static constexpr uint32_t kTypeTag = 'b' | 'r' << 8 | 's' << 16 | uint32_t('h') << 24;
    static constexpr uint32_t kVersion = 1;

    CBrushSet();

    uint32_t typeTag() const override { return kTypeTag; }
    // Deletes the brushes; a version other than 1 leaves the set empty with
    // success. A brush that fails ends the read and is not kept; the ones
    // before it stay.
    ZYN_MUST_CHECK CError* readStream(CInputStream& stream) override;
    ZYN_MUST_CHECK CError* writeStream(COutputStream& stream) override;

    int32_t brushCount() const { return m_brushes.count(); }
    const CBrush* brush(int32_t index) const { return m_brushes[index]; }
    // Takes ownership.
    void addBrush(CBrush* brush) { m_brushes.add(brush); }

    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    // The version field of the last read; 0 before any.
    uint32_t readVersion() const { return m_readVersion; }

private:
    CPtrArray<CBrush> m_brushes;
    double m_scale;
    uint32_t m_readVersion = 0;
};

} // namespace zyn
