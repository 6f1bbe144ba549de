#pragma once

#include "Core/CInputStream.h"

namespace zyn {

// An input stream with a position and a size.
class CPosInputStream : public CInputStream
{
public:
    virtual CError* getPosition(uint64_t& position) = 0;
    virtual CError* setPosition(uint64_t position) = 0;
    virtual CError* getSize(uint64_t& size) = 0;

protected:
    CError* getRemaining(uint64_t& remaining, bool& known) override;
};

} // namespace zyn
