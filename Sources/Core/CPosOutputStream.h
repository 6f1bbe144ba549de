#pragma once

#include "Core/COutputStream.h"

namespace zyn {

// An output stream with a position and a size.
class CPosOutputStream : public COutputStream
{
public:
    virtual CError* getPosition(uint64_t& position) = 0;
    virtual CError* setPosition(uint64_t position) = 0;
    virtual CError* getSize(uint64_t& size) = 0;
};

} // namespace zyn
