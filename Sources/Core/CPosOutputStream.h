#pragma once

#include "Core/COutputStream.h"
#include "Core/MustCheck.h"

namespace zyn {

// An output stream with a position and a size.
class CPosOutputStream : public COutputStream
{
public:
    ZYN_MUST_CHECK virtual CError* getPosition(uint64_t& position) = 0;
    ZYN_MUST_CHECK virtual CError* setPosition(uint64_t position) = 0;
    ZYN_MUST_CHECK virtual CError* getSize(uint64_t& size) = 0;
};

} // namespace zyn
