#include "Core/CZlibMemory.h"

#include <cstdint>
#include <new>

namespace zyn {

namespace {

voidpf allocate(voidpf, uInt items, uInt size)
{
    // zlib is C code: no exception may travel through it.
    try {
        return ::operator new(size_t(uint64_t(items) * size));
    } catch (const std::bad_alloc&) {
        return Z_NULL;
    }
}

void release(voidpf, voidpf p)
{
    ::operator delete(p);
}

} // namespace

void CZlibMemory::attach(z_stream& stream)
{
    stream.zalloc = allocate;
    stream.zfree = release;
    stream.opaque = Z_NULL;
}

const char* CZlibMemory::message(const z_stream& stream)
{
    return stream.msg ? stream.msg : "";
}

} // namespace zyn
