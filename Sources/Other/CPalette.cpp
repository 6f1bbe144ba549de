/*
 * Finds colours by name, picks members of a series by position, and reads and writes both as a
 * stream. findColor lets resolve walk the two maps and falls back to m_default. readStream empties
 * everything, fills the colours, takes the default from them and adds the series last. Pointers
 * handed out lead into the maps or to m_default, so they must not be used across a new read.
 */
#include "Other/CPalette.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CTrace.h"
#include "Core/Rounding.h"
#include "Other/CStreamCheck.h"

#include <cmath>
#include <limits>

namespace zyn {

namespace {

// Name count, opacity and ramp: the least a colour record takes.
constexpr uint32_t kMinColorRecord = 4 + 8 + CColor::kRampBytes;
// Name count and member count.
constexpr uint32_t kMinSeriesRecord = 4 + 4;

void traceNotFound(const CString& name)
{
    // A copy, because narrow() changes the string it is called on.
    CString narrow = name;
    narrow.narrow();
    CTrace::write(CString(), "Color not found: '%s'", narrow.chars());
}

} // namespace

CColor CPalette::neutralColor()
{
    CColor color;
    color.setOpacity(1.0);
    color.setRamp(CColor::neutralRamp());
    return color;
}

CPalette::CPalette() : m_default(neutralColor())
{
}

const CColor* CPalette::findPlainColor(const CString& name) const
{
    const auto* node = m_colors.find(name);
    return node ? &node->value : nullptr;
}

bool CPalette::findSeries(const CString& name, uint32_t& count) const
{
    const auto* node = m_series.find(name);
    // Zero for a missing name too, so only the return value tells an absent series from an empty
    // one.
    count = node ? node->value : 0;
    return node != nullptr;
}

const CColor* CPalette::resolve(const CString& name, double position, CString& failedName) const
{
    CString current = name;
    // A member name may itself name a series; every turn makes the name
    // longer, so the walk ends within the series map's size.
    for (;;) {
        if (const CColor* color = findPlainColor(current))
            return color;
        uint32_t count = 0;
        if (!findSeries(current, count))
            break;
        // An empty series has no member to round to.
        if (count == 0)
            break;
        const double index = roundHalfAway(position * (double(count) - 1.0));
        // Put as a negated range test so that a NaN position fails as well. Converting a double
        // outside the int32_t range would be undefined.
        if (!(index >= double(std::numeric_limits<int32_t>::min())
              && index <= double(std::numeric_limits<int32_t>::max())))
            break;
        current.append(CString("|"));
        current.append(CString::fromInt(int32_t(index)));
        // The position chooses in the first series only. If "Alarm|2" is a series itself, its
        // first member "Alarm|2|0" is taken.
        position = 0.0;
    }
    failedName = current;
    return nullptr;
}

const CColor* CPalette::findColor(const CString& name, double position) const
{
    CString failedName;
    if (const CColor* color = resolve(name, position, failedName))
        return color;
    traceNotFound(failedName);
    return &m_default;
}

// Leaves m_default alone: a colour set here as "Default" becomes the default colour only when a
// stream holding it is read.
void CPalette::setColor(const CString& name, const CColor& color)
{
    m_colors.findOrInsert(name)->value = color;
}

void CPalette::setSeries(const CString& name, uint32_t count)
{
    m_series.findOrInsert(name)->value = count;
}

CError* CPalette::readStream(CInputStream& stream)
{
    // Nothing of an earlier read stays: a palette read again is the one the
    // stream holds.
    m_colors.clear();
    m_series.clear();
    m_default = neutralColor();
    uint32_t version = 0;
    if (CError* e = stream.readInt(version))
        return CError::add(e, ZYN_HERE);
    // Kept before the test, so a caller can see which version left the palette empty.
    m_readVersion = version;
    if (version != kVersion)
        return nullptr;

    uint32_t colorCount = 0;
    if (CError* e = stream.readInt(colorCount))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CStreamCheck::checkCount(stream, colorCount, kMinColorRecord, CStreamCheck::kNoCap, "colour count"))
        return CError::add(e, ZYN_HERE);
    CColor scratch;
    CString name;
    for (uint32_t i = 0; i < colorCount; ++i) {
        if (CError* e = stream.readString(name))
            return CError::add(e, ZYN_HERE);
        if (CError* e = scratch.read(stream))
            return CError::add(e, ZYN_HERE);
        // A later record of the same name replaces the earlier one.
        m_colors.findOrInsert(name)->value = scratch;
    }

    CString failedName;
    // The series are still empty at this point, so only a plain colour named "Default" can be
    // found; a series of that name never supplies the default. A read that fails earlier leaves
    // the neutral colour in place.
    if (const CColor* found = resolve(CString("Default"), 0.0, failedName)) {
        m_default = *found;
    } else {
        traceNotFound(failedName);
        m_default = neutralColor();
    }

    uint32_t seriesCount = 0;
    if (CError* e = stream.readInt(seriesCount))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CStreamCheck::checkCount(stream, seriesCount, kMinSeriesRecord, CStreamCheck::kNoCap,
                                             "series count"))
        return CError::add(e, ZYN_HERE);
    for (uint32_t i = 0; i < seriesCount; ++i) {
        uint32_t count = 0;
        if (CError* e = stream.readString(name))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.readInt(count))
            return CError::add(e, ZYN_HERE);
        // As with the colours, the last record of a name counts. Whether the member colours exist
        // is not checked here; a missing one shows up in findColor, which traces it.
        m_series.findOrInsert(name)->value = count;
    }
    return nullptr;
}

// The default colour has no field of its own: a reader gets it back from the colour named
// "Default". An error ends the writing at once, and what was written before it stays in the
// stream.
CError* CPalette::writeStream(COutputStream& stream)
{
    if (CError* e = stream.writeInt(kVersion))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_colors.count())))
        return CError::add(e, ZYN_HERE);
    for (auto* node = m_colors.begin(); node; node = m_colors.next(node)) {
        if (CError* e = stream.writeString(node->key))
            return CError::add(e, ZYN_HERE);
        if (CError* e = node->value.write(stream))
            return CError::add(e, ZYN_HERE);
    }
    if (CError* e = stream.writeInt(uint32_t(m_series.count())))
        return CError::add(e, ZYN_HERE);
    for (auto* node = m_series.begin(); node; node = m_series.next(node)) {
        if (CError* e = stream.writeString(node->key))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeInt(node->value))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
