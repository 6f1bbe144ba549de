#pragma once

#include "Core/CPosInputStream.h"
#include "Core/MustCheck.h"

namespace zyn {

// Reads borrowed memory in place; the memory must outlive the reader. A
// failed operation leaves the position where it was.
class CMemoryReader : public CPosInputStream
{
public:
    // A negative size counts as no data.
    CMemoryReader(const void* data, int32_t size);

    const uint8_t* getDataPtr() override;
    ZYN_MUST_CHECK CError* consume(int32_t count) override;
    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override;
    // Clips the count to what is left; never fails for a valid count.
    ZYN_MUST_CHECK CError* readStreamed(void* buffer, int32_t& count) override;
    ZYN_MUST_CHECK CError* getPosition(uint64_t& position) override;
    // Any position up to the size, the size included.
    ZYN_MUST_CHECK CError* setPosition(uint64_t position) override;
    ZYN_MUST_CHECK CError* getSize(uint64_t& size) override;

private:
    // Compared without wrap-around: count is not negative here.
    bool fits(int32_t count) const { return count <= m_size - m_position; }

    const uint8_t* m_data;
    int32_t m_size;
    int32_t m_position = 0;
};

} // namespace zyn
