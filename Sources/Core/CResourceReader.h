#pragma once

#include "Core/CPosInputStream.h"
#include "Core/MustCheck.h"

#include <memory>

namespace zyn {

class CString;

// Opens data by name: a name in the resource map reads the embedded payload in
// place (getDataPtr lends the library's own bytes), any other name is opened
// as a file. So one call reads a compiled definition from the library or a
// preset from the user's folder. Belongs to one thread.
class CResourceReader : public CPosInputStream
{
public:
    CResourceReader() = default;
    ~CResourceReader() override;
    CResourceReader(const CResourceReader&) = delete;
    CResourceReader& operator=(const CResourceReader&) = delete;

    // Replaces the current stream. A name that is neither a resource nor a
    // file that opens fails with the file reader's message; the closed file
    // reader stays the inner stream.
    ZYN_MUST_CHECK CError* open(const CString& name);

    const uint8_t* getDataPtr() override;
    ZYN_MUST_CHECK CError* consume(int32_t count) override;
    ZYN_MUST_CHECK CError* read(void* buffer, int32_t count) override;
    ZYN_MUST_CHECK CError* readStreamed(void* buffer, int32_t& count) override;
    ZYN_MUST_CHECK CError* getPosition(uint64_t& position) override;
    ZYN_MUST_CHECK CError* setPosition(uint64_t position) override;
    ZYN_MUST_CHECK CError* getSize(uint64_t& size) override;

private:
    // The error of a slot used before any open.
    ZYN_MUST_CHECK static CError* notOpen(int32_t line);
    // A failure of the inner stream with this reader's location line added.
    ZYN_MUST_CHECK static CError* passOn(CError* error, int32_t line);

    std::unique_ptr<CPosInputStream> m_inner;
};

} // namespace zyn
