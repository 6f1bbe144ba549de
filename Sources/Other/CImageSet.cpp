/*
 * Holds images by index and named ranges of indexes, and carries both to and from a stream.
 * Reading takes the version, the ranges and then the images, handing each finished image to
 * setImage, which grows the array and owns the pointer. Writing keeps that order but leaves out
 * holes, so each image record carries its own index. The scale is passed on to every image that is
 * read, so it has to be set before readStream.
 */
#include "Other/CImageSet.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Core/LibraryStartup.h"
#include "Other/CStreamCheck.h"

#include <limits>
#include <memory>

namespace zyn {

namespace {

// Name count, first and last.
constexpr uint32_t kMinRangeRecord = 12;
// Index and layer count.
constexpr uint32_t kMinImageRecord = 8;

} // namespace

CImageSet::CImageSet() : m_scale(uiScale())
{
}

void CImageSet::clear()
{
    m_images.clear();
    m_ranges.clear();
}

CImage* CImageSet::image(int32_t index) const
{
    return index >= 0 && index < m_images.count() ? m_images[index] : nullptr;
}

// The result points into the map's own node, so it must not be kept across clear() or a new read.
const CImageSetRange* CImageSet::findRange(const CString& name) const
{
    const auto* node = m_ranges.find(name);
    return node ? &node->value : nullptr;
}

void CImageSet::setRange(const CString& name, uint32_t first, uint32_t last)
{
    // A name that is already there gets the new range in place of the old one.
    m_ranges.findOrInsert(name)->value = CImageSetRange{first, last};
}

// Needs an index of 0 or more, since only the upper end is handled, by growing. A null image turns
// the place into a hole.
void CImageSet::setImage(int32_t index, CImage* image)
{
    // Index 7 in a set of 3 grows the count to 8 and leaves 3 to 6 as holes. The delete below
    // relies on new places being null.
    if (index >= m_images.count())
        m_images.setCount(index + 1);
    delete m_images[index];
    m_images[index] = image;
}

CError* CImageSet::readStream(CInputStream& stream)
{
    clear();
    uint32_t version = 0;
    if (CError* e = stream.readInt(version))
        return CError::add(e, ZYN_HERE);
    // Kept before the test, so that readVersion() can tell an unsupported version from a set that
    // is really empty.
    m_readVersion = version;
    if (version != kVersion)
        return nullptr;

    uint32_t rangeCount = 0;
    if (CError* e = stream.readInt(rangeCount))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CStreamCheck::checkCount(stream, rangeCount, kMinRangeRecord, CStreamCheck::kNoCap, "range count"))
        return CError::add(e, ZYN_HERE);
    CString name;
    for (uint32_t i = 0; i < rangeCount; ++i) {
        CImageSetRange range;
        if (CError* e = stream.readString(name))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.readInt(range.first))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.readInt(range.last))
            return CError::add(e, ZYN_HERE);
        m_ranges.findOrInsert(name)->value = range;
    }

    uint32_t imageCount = 0;
    if (CError* e = stream.readInt(imageCount))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CStreamCheck::checkCount(stream, imageCount, kMinImageRecord, CStreamCheck::kNoCap, "image count"))
        return CError::add(e, ZYN_HERE);
    for (uint32_t i = 0; i < imageCount; ++i) {
        uint32_t index = 0;
        if (CError* e = stream.readInt(index))
            return CError::add(e, ZYN_HERE);
        // The array grows to index + 1 places.
        if (index > kMaxImageIndex)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CImageSet_readStream_IndexTooLarge Image index %1 is beyond the limit %2.",
                               CDecimalText::fromUnsigned(index), CDecimalText::fromUnsigned(kMaxImageIndex));
        // Owned here until the read has worked: an early return deletes the half-read image, and
        // the set never sees it.
        std::unique_ptr<CImage> image(new CImage());
        if (CError* e = image->read(stream, m_scale))
            return CError::add(e, ZYN_HERE);
        // The cast loses nothing, as the index is at most 65535 here. A second record with the
        // same index replaces the first image.
        setImage(int32_t(index), image.release());
    }
    return nullptr;
}

CError* CImageSet::writeStream(COutputStream& stream)
{
    if (CError* e = stream.writeInt(kVersion))
        return CError::add(e, ZYN_HERE);
    if (CError* e = stream.writeInt(uint32_t(m_ranges.count())))
        return CError::add(e, ZYN_HERE);
    for (auto* node = m_ranges.begin(); node; node = m_ranges.next(node)) {
        if (CError* e = stream.writeString(node->key))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeInt(node->value.first))
            return CError::add(e, ZYN_HERE);
        if (CError* e = stream.writeInt(node->value.last))
            return CError::add(e, ZYN_HERE);
    }
    // The reader takes this number as the count of records, so holes must not be in it: with
    // images at 0 and 4 only, imageCount() is 5 but 2 is written.
    uint32_t present = 0;
    for (const CImage* image : m_images)
        present += image ? 1 : 0;
    if (CError* e = stream.writeInt(present))
        return CError::add(e, ZYN_HERE);
    for (int32_t index = 0; index < m_images.count(); ++index) {
        const CImage* image = m_images[index];
        if (!image)
            continue;
        if (CError* e = stream.writeInt(uint32_t(index)))
            return CError::add(e, ZYN_HERE);
        if (CError* e = image->write(stream))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
