#pragma once

#include "Core/CDataSet.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Other/CColor.h"

#include <cstdint>

namespace zyn {

// Named colours, named colour series and a default colour, read from a
// ".pal" stream: version 1, the colours (name, opacity, ramp) and the series
// (name, member count), both in ascending name order. A series "Alarm" of
// count n stands for the colours "Alarm|0" to "Alarm|<n-1>".
class CPalette : public CDataSet
{
public:
    static constexpr uint32_t kTypeTag = 'p' | 'l' << 8 | 't' << 16 | uint32_t('e') << 24;
    static constexpr uint32_t kVersion = 1;

    // Holds the neutral default colour until a read finds "Default".
    CPalette();

    uint32_t typeTag() const override { return kTypeTag; }
    // Empties the colours and series and makes the default colour neutral;
    // a version other than 1 then ends the read with success. The default
    // colour becomes a copy of "Default" (sharing a borrowed ramp), or stays
    // neutral when there is none.
    ZYN_MUST_CHECK CError* readStream(CInputStream& stream) override;
    ZYN_MUST_CHECK CError* writeStream(COutputStream& stream) override;

    // The colour of the name; for a series the member at the position (0 the
    // first member, 1 the last, rounded half away from zero, not clamped).
    // A name that resolves to nothing is traced and gives the default colour:
    // never null.
    const CColor* findColor(const CString& name, double position) const;
    const CColor& defaultColor() const { return m_default; }

    // A colour or series entry of the map itself, without series resolution.
    const CColor* findPlainColor(const CString& name) const;
    bool findSeries(const CString& name, uint32_t& count) const;
    int32_t colorCount() const { return m_colors.count(); }
    int32_t seriesCount() const { return m_series.count(); }

    // For the tools and tests that build palettes.
    void setColor(const CString& name, const CColor& color);
    void setSeries(const CString& name, uint32_t count);

    // The version field of the last read; 0 before any.
    uint32_t readVersion() const { return m_readVersion; }

private:
    // Null when the name resolves to nothing; failedName is then the name
    // that was looked for last (a series member's name).
    const CColor* resolve(const CString& name, double position, CString& failedName) const;
    static CColor neutralColor();

    CStringMap<CColor> m_colors;
    CStringMap<uint32_t> m_series;
    CColor m_default;
    uint32_t m_readVersion = 0;
};

} // namespace zyn
