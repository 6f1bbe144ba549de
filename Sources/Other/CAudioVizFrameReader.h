#pragma once

#include "Core/CInputStream.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

// Reads the body of one framed record out of the enclosing stream and never
// past the frame: a read or a count beyond the bytes the frame has left
// fails, so a damaged body cannot take bytes of the next frame or make a
// reader allocate for data that is not there.
class CAudioVizFrameReader : public CInputStream
{
public:
    // size: the frame's body size, already checked against the inner stream.
    CAudioVizFrameReader(CInputStream& inner, int32_t size) : m_inner(inner), m_left(size) {}

    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override;
    ZYN_MUST_CHECK CError* consume(int32_t count) override;
    // Steps over what the body left unread, to the end of the frame.
    ZYN_MUST_CHECK CError* skipRest();

    int32_t left() const { return m_left; }

protected:
    ZYN_MUST_CHECK CError* getRemaining(uint64_t& remaining, bool& known) override;

private:
    ZYN_MUST_CHECK CError* checkCount(int32_t count, int32_t line, const char* what) const;

    CInputStream& m_inner;
    int32_t m_left;
};

} // namespace zyn
