#pragma once

#include "Core/CDataSet.h"
#include "Core/CPtrArray.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Other/CImage.h"
#include "Other/CImageSetRange.h"

#include <cstdint>

namespace zyn {

// Images addressed by index (holes allowed) and named ranges of indexes,
// read from an ".is" stream: version 1, the ranges (name, first, last), then
// the images (index, layers). Layers keep the variant nearest the set's
// scale, which is the user-interface scale unless a tool sets another.
class CImageSet : public CDataSet
{
public:
    static constexpr uint32_t kTypeTag = 'i' | 'm' << 8 | 'g' << 16 | uint32_t('s') << 24;
    static constexpr uint32_t kVersion = 1;
    // Image indexes are UTF-16 code units in fonts; no set needs more.
    static constexpr uint32_t kMaxImageIndex = 65535;

    CImageSet();

    uint32_t typeTag() const override { return kTypeTag; }
    // Clears the set; a version other than 1 leaves it empty with success.
    // An image that fails to read ends the read and is not kept.
    ZYN_MUST_CHECK CError* readStream(CInputStream& stream) override;
    ZYN_MUST_CHECK CError* writeStream(COutputStream& stream) override;
    // Deletes the images, last index first, and the ranges.
    void clear();

    // One more than the highest index.
    int32_t imageCount() const { return m_images.count(); }
    // Null for a hole or an index outside the set.
    CImage* image(int32_t index) const;
    // Null when no range has exactly this name.
    const CImageSetRange* findRange(const CString& name) const;
    const CStringMap<CImageSetRange>& ranges() const { return m_ranges; }

    // For the tools and tests that build sets. setImage takes ownership and
    // replaces (deletes) an image already at the index.
    void setRange(const CString& name, uint32_t first, uint32_t last);
    void setImage(int32_t index, CImage* image);

    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    // The version field of the last read; 0 before any.
    uint32_t readVersion() const { return m_readVersion; }

private:
    CStringMap<CImageSetRange> m_ranges;
    CPtrArray<CImage> m_images;
    double m_scale;
    uint32_t m_readVersion = 0;
};

} // namespace zyn
