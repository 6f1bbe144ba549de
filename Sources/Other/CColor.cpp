/*
 * Manages where a colour's 768 ramp bytes live and moves colours to and from streams. An owned
 * buffer takes precedence over a borrowed pointer, so code that borrows must free the owned buffer
 * first. Borrowed memory is not freed here and must outlive the colours that share it.
 */
#include "Other/CColor.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

#include <cstring>

namespace zyn {

const uint8_t* CColor::neutralRamp()
{
    static const struct SNeutral
    {
        uint8_t bytes[kRampBytes];
        SNeutral()
        {
            // The mask restarts the shades for each component: byte 300 is green shade 44 and
            // holds 44.
            for (int32_t i = 0; i < kRampBytes; ++i)
                bytes[i] = uint8_t(i & 255);
        }
    } neutral;
    return neutral.bytes;
}

CColor::CColor(const CColor& other) : m_opacity(other.m_opacity), m_borrowed(other.m_borrowed)
{
    if (other.m_owned) {
        m_owned = new uint8_t[kRampBytes];
        std::memcpy(m_owned, other.m_owned, kRampBytes);
    }
}

CColor& CColor::operator=(const CColor& other)
{
    if (this == &other)
        return *this;
    m_opacity = other.m_opacity;
    m_borrowed = other.m_borrowed;
    // An existing buffer is reused; without an owned source it must go, or it would hide the
    // borrowed ramp.
    if (other.m_owned) {
        if (!m_owned)
            m_owned = new uint8_t[kRampBytes];
        std::memcpy(m_owned, other.m_owned, kRampBytes);
    } else {
        freeOwned();
    }
    return *this;
}

CColor::~CColor()
{
    freeOwned();
}

void CColor::freeOwned()
{
    delete[] m_owned;
    m_owned = nullptr;
}

const uint8_t* CColor::ramp() const
{
    if (m_owned)
        return m_owned;
    return m_borrowed ? m_borrowed : neutralRamp();
}

void CColor::setRamp(const uint8_t* ramp)
{
    if (!m_owned)
        m_owned = new uint8_t[kRampBytes];
    // The source may be this colour's own buffer, hence memmove.
    std::memmove(m_owned, ramp, kRampBytes);
    m_borrowed = nullptr;
}

CError* CColor::read(CInputStream& stream)
{
    if (CError* e = stream.readDouble(m_opacity))
        return CError::add(e, ZYN_HERE);
    if (const uint8_t* lent = stream.getDataPtr()) {
        freeOwned();
        m_borrowed = lent;
        // Moves past the bytes just borrowed; on failure the pointer is dropped and ramp() turns
        // neutral.
        if (CError* e = stream.consume(kRampBytes)) {
            m_borrowed = nullptr;
            return CError::add(e, ZYN_HERE);
        }
        return nullptr;
    }
    if (!m_owned)
        m_owned = new uint8_t[kRampBytes];
    m_borrowed = nullptr;
    if (CError* e = stream.read(m_owned, kRampBytes))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CColor::write(COutputStream& stream) const
{
    if (CError* e = stream.writeDouble(m_opacity))
        return CError::add(e, ZYN_HERE);
    // A colour without a ramp writes the neutral one, so the record keeps its fixed length.
    if (CError* e = stream.write(ramp(), kRampBytes))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
