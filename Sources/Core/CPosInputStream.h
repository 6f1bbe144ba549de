#pragma once

#include "Core/CInputStream.h"
#include "Core/MustCheck.h"

namespace zyn {

// An input stream with a position and a size.
class CPosInputStream : public CInputStream
{
public:
    ZYN_MUST_CHECK virtual CError* getPosition(uint64_t& position) = 0;
    ZYN_MUST_CHECK virtual CError* setPosition(uint64_t position) = 0;
    ZYN_MUST_CHECK virtual CError* getSize(uint64_t& size) = 0;

protected:
    ZYN_MUST_CHECK CError* getRemaining(uint64_t& remaining, bool& known) override;
};

} // namespace zyn
