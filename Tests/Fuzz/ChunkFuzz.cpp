// Fuzzes the wrapper's setChunk, as a host restoring a saved project calls
// it, on a live instance. The first byte selects a program chunk (bit 0 set)
// or a bank chunk; the rest is the chunk, host head included. A refused
// chunk must leave the state as it was: the program and bank chunks the
// instance hands out before and after are the same.

#include "Tests/Fuzz/CFuzzInstance.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyn::fuzz {
namespace {

CMemoryBlock chunkOf(CAudioWrapperVST& instance, bool preset)
{
    CMemoryBlock block;
    if (CError* e = instance.getChunkData(block, preset, true))
        failStartup(e, "getting a chunk");
    return block;
}

bool same(const CMemoryBlock& a, const CMemoryBlock& b)
{
    return a.size() == b.size() && (!a.size() || !std::memcmp(a.data(), b.data(), size_t(a.size())));
}

void run(const uint8_t* data, int32_t size)
{
    CAudioWrapperVST& instance = fuzzInstance();
    const bool preset = data[0] & 1;
    std::vector<uint8_t> chunk(data + 1, data + size);
    const CMemoryBlock programBefore = chunkOf(instance, true);
    const CMemoryBlock bankBefore = chunkOf(instance, false);
    if (instance.setChunk(chunk.data(), int32_t(chunk.size()), preset))
        return;
    if (!same(programBefore, chunkOf(instance, true)) || !same(bankBefore, chunkOf(instance, false))) {
        std::fprintf(stderr, "chunk fuzz: a refused %s chunk changed the state\n", preset ? "program" : "bank");
        std::abort();
    }
}

void writeSeeds()
{
    CAudioWrapperVST& instance = fuzzInstance();
    const CMemoryBlock program = chunkOf(instance, true);
    const CMemoryBlock bank = chunkOf(instance, false);
    writeSeed("program-chunk", withSelector(1, program.data(), program.size()));
    writeSeed("bank-chunk", withSelector(0, bank.data(), bank.size()));
    // Every factory program as a host saves it after switching to it.
    for (int32_t i = 0; i < instance.getNumPrograms(); ++i) {
        instance.setProgram(i);
        const CMemoryBlock chunk = chunkOf(instance, true);
        writeSeed("factory-program-" + std::to_string(i), withSelector(1, chunk.data(), chunk.size()));
    }
    instance.setProgram(0);
}

} // namespace
} // namespace zyn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zyn::fuzz::fuzzInstance();
    if (zyn::fuzz::seedFolder()) {
        zyn::fuzz::writeSeeds();
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    zyn::fuzz::run(data, int32_t(size));
    return 0;
}
