#pragma once

#include <cstddef>
#include <string>

namespace zyn {

// Test-side reader of one compressed data record occupying a whole byte
// range: checks the header checksum, inflates with zlib and requires the
// stream to end exactly at the last byte with exactly the stated size.
// Any fault throws std::runtime_error.
class CRecordInflater
{
public:
    struct Record
    {
        std::string tag;
        std::string content;
    };

    static Record inflate(const unsigned char* data, size_t size);
    static Record inflate(const std::string& bytes);
};

} // namespace zyn
