/*
 * Stores a spectrum's values and moves them to and from a stream. setValues and read both get
 * their room from takeStorage, which first releases the old values and then picks the inline array
 * or a heap block. m_values shows the state: null when empty, m_inline for a short run, otherwise
 * a heap block that the record owns.
 */
#include "Other/CAudioVizDataSpectrum.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

#include <climits>
#include <cstring>

namespace zyn {

namespace {

constexpr uint32_t kValueBytes = sizeof(double);
// The most values one stream operation can carry.
constexpr uint32_t kMaxValues = uint32_t(INT32_MAX) / kValueBytes;

} // namespace

CAudioVizDataSpectrum::~CAudioVizDataSpectrum()
{
    dropValues();
}

// usesHeap has to be asked before m_values is reset, as it compares that pointer with m_inline.
void CAudioVizDataSpectrum::dropValues()
{
    if (usesHeap())
        ::operator delete(m_values);
    m_values = nullptr;
    m_count = 0;
}

// Four values stay in m_inline, five take a heap block of 40 bytes. m_count is set last, so if the
// allocation throws, the record is left empty and consistent.
double* CAudioVizDataSpectrum::takeStorage(uint32_t count)
{
    dropValues();
    if (count == 0)
        return nullptr;
    m_values = count <= kInlineValues ? m_inline : static_cast<double*>(::operator new(size_t(count) * kValueBytes));
    m_count = count;
    return m_values;
}

// values must not point into this record's own heap block, which takeStorage frees before the
// copy.
void CAudioVizDataSpectrum::setValues(const double* values, uint32_t count)
{
    double* to = takeStorage(count);
    for (uint32_t i = 0; i < count; ++i)
        to[i] = values ? values[i] : 0.0;
}

// An empty record has a null m_values; the block write then gets m_inline with a length of 0, so
// the stream is not handed a null pointer.
CError* CAudioVizDataSpectrum::write(COutputStream& out) const
{
    if (CError* e = CAudioVizData::write(out))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(m_count))
        return CError::add(e, ZYN_HERE);
    // The stream form is little-endian like the machines this runs on.
    if (CError* e = out.write(m_values ? static_cast<const void*>(m_values) : static_cast<const void*>(m_inline),
                              int32_t(m_count * kValueBytes)))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(real0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(int0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeInt(int1))
        return CError::add(e, ZYN_HERE);
    if (CError* e = out.writeDouble(real1))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioVizDataSpectrum::read(CInputStream& in)
{
    dropValues();
    if (CError* e = CAudioVizData::read(in))
        return CError::add(e, ZYN_HERE);
    uint32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    // count x 8 must neither wrap nor claim more than the stream holds.
    if (count > kMaxValues)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioVizDataSpectrum_read_InvalidCount Invalid spectrum value count %1."),
                           CDecimalText::fromUnsigned(count));
    // The cap above keeps the product within int32_t: 268435455 values make 2147483640 bytes.
    if (CError* e = in.checkBlockCount(int32_t(count * kValueBytes)))
        return CError::add(e, ZYN_HERE);
    double* to = takeStorage(count);
    // With a count of 0 takeStorage returned null, so there is no buffer to read into.
    if (count > 0) {
        if (CError* e = in.read(to, int32_t(count * kValueBytes)))
            return CError::add(e, ZYN_HERE);
    }
    if (CError* e = in.readDouble(real0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(int0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readInt(int1))
        return CError::add(e, ZYN_HERE);
    if (CError* e = in.readDouble(real1))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
