// Fuzzes the wrapper's setChunk, as a host restoring a saved project calls
// it, on a live instance. The first byte selects a program chunk (bit 0 set)
// or a bank chunk, and whether the rest is the chunk itself, host head
// included, or (bit 1 set) the payload that this target packs into a chunk:
// mutated chunks rarely get past the compressed record's checks, packed
// payloads reach the registry's activation. A refused chunk must leave the
// state as it was (CFuzzInstanceState); a taken one reaches the processes
// at the next block, after which the instance is put back as the input found
// it.

#include "Tests/Fuzz/CFuzzInstance.h"
#include "Tests/Fuzz/CFuzzInstanceState.h"

#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CMemoryWriteBuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zyn::fuzz {
namespace {

constexpr uint8_t kProgram = 1;
constexpr uint8_t kPayload = 2;

CMemoryBlock chunkOf(CAudioWrapperVST& instance, bool preset)
{
    CMemoryBlock block;
    if (CError* e = instance.getChunkData(block, preset, true))
        failStartup(e, "getting a chunk");
    return block;
}

// The registry's program or bank stream, as a chunk carries it.
std::vector<uint8_t> payloadOf(CAudioWrapperVST& instance, bool preset)
{
    CMemoryWriteBuffer out;
    CAudioParamRegistry* registry = instance.paramRegistry();
    if (CError* e = preset ? registry->acquirePreset(false, -1, -1, out) : registry->acquireBank(false, out))
        failStartup(e, "acquiring a payload");
    CMemoryBlock block;
    out.getData(block, true);
    return bytesOf(block);
}

// The payload in the host chunk layout: a zero head, then the compressed
// record of the chunk's kind.
std::vector<uint8_t> packed(const uint8_t* payload, int32_t size, bool preset)
{
    std::vector<uint8_t> chunk(16, 0);
    const std::vector<uint8_t> record =
        storedRecord(preset ? CAudioPreset::kRecordTag : CAudioPresetBank::kRecordTag, payload, size_t(size));
    chunk.insert(chunk.end(), record.begin(), record.end());
    return chunk;
}

CFuzzBaseline& baseline()
{
    static CFuzzBaseline kept(fuzzInstance());
    return kept;
}

void run(const uint8_t* data, int32_t size)
{
    CAudioWrapperVST& instance = fuzzInstance();
    const bool preset = data[0] & kProgram;
    std::vector<uint8_t> chunk =
        data[0] & kPayload ? packed(data + 1, size - 1, preset) : std::vector<uint8_t>(data + 1, data + size);
    if (instance.setChunk(chunk.data(), int32_t(chunk.size()), preset)) {
        // The changes go to the processes at the next block, as a host's
        // next process call takes them.
        processSilence(instance, 1);
        baseline().reset("chunk");
    } else {
        baseline().check("chunk", preset ? "a refused program chunk" : "a refused bank chunk");
    }
}

void writeSeeds()
{
    CAudioWrapperVST& instance = fuzzInstance();
    const CMemoryBlock program = chunkOf(instance, true);
    const CMemoryBlock bank = chunkOf(instance, false);
    writeSeed("program-chunk", withSelector(kProgram, program.data(), program.size()));
    writeSeed("bank-chunk", withSelector(0, bank.data(), bank.size()));
    const std::vector<uint8_t> bankPayload = payloadOf(instance, false);
    writeSeed("bank-payload", withSelector(kPayload, bankPayload.data(), int32_t(bankPayload.size())));
    // Every factory program as a host saves it after switching to it.
    for (int32_t i = 0; i < instance.getNumPrograms(); ++i) {
        instance.setProgram(i);
        const CMemoryBlock chunk = chunkOf(instance, true);
        writeSeed("factory-program-" + std::to_string(i), withSelector(kProgram, chunk.data(), chunk.size()));
        const std::vector<uint8_t> payload = payloadOf(instance, true);
        writeSeed("factory-program-payload-" + std::to_string(i),
                  withSelector(kProgram | kPayload, payload.data(), int32_t(payload.size())));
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
    zyn::fuzz::baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    zyn::fuzz::run(data, int32_t(size));
    return 0;
}
