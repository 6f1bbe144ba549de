#pragma once

#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

using Bytes = std::vector<uint8_t>;

inline std::string narrowText(const CString& s)
{
    CString n = s;
    n.narrow();
    return n.chars();
}

// Every line of the error, which is deleted; empty for success.
inline std::vector<std::string> takeLines(CError* e)
{
    std::vector<std::string> lines;
    if (!e)
        return lines;
    for (int32_t i = 0; i < e->lineCount(); ++i)
        lines.push_back(narrowText(e->line(i)));
    delete e;
    return lines;
}

// The message line of the error, which is deleted; empty for success.
inline std::string takeMessage(CError* e)
{
    std::vector<std::string> lines = takeLines(e);
    return lines.empty() ? std::string() : lines.front();
}

// Collects what is written; with a limit, a write that would pass it fails
// and writes nothing.
class CCollectingStream : public COutputStream
{
public:
    explicit CCollectingStream(int64_t limit = -1) : m_limit(limit) {}

    ZYN_MUST_CHECK CError* write(const void* data, int32_t count) override
    {
        ++writes;
        if (m_limit >= 0 && int64_t(bytes.size()) + count > m_limit)
            return CError::add(nullptr, ZYN_HERE, CString(), CString("@zynstr_Test_write_Full Test stream full."));
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return nullptr;
    }

    Bytes bytes;
    int32_t writes = 0;

private:
    int64_t m_limit;
};

// The content of a write buffer.
inline Bytes bytesOf(const CMemoryWriteBuffer& buffer)
{
    CCollectingStream out;
    CError* e = buffer.copyTo(out);
    EXPECT_EQ(e, nullptr);
    delete e;
    return out.bytes;
}

} // namespace zyn
