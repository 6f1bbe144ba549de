#pragma once

// The plug-in instance a fuzz target works on: the library started as the
// module starts it (every element class, the embedded resources, the shared
// definitions), then one instance built as a host builds it, resumed and run
// for one frame so that the graph's processes have installed their
// parameters. Built once per process: a fuzz run feeds it input after input.
// A target that needs instances of its own builds them the same way.

#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/ModuleElementClasses.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zyn::fuzz {

[[noreturn]] inline void failStartup(CError* error, const char* step)
{
    CString text;
    CError::takeText(error, text, true);
    text.narrow();
    std::fprintf(stderr, "fuzz instance: %s failed: %s\n", step, text.chars());
    std::abort();
}

// The library as the module starts it, once per process.
inline void startLibrary()
{
    static const bool started = [] {
        constructProcessStatics();
        SStartupInputs inputs;
        inputs.classes = moduleElementClasses();
        inputs.resources = g_resourceDirectory;
        if (CError* e = AppInit(inputs))
            failStartup(e, "start-up");
        return true;
    }();
    (void)started;
}

// A host of the current interface version that answers nothing else, so
// that an instance offers all its channels.
inline intptr_t fuzzHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// One block of silence through every channel the instance has, as a host's
// next process call. Parameter changes wait for it: an instance kept resumed
// and never processed would keep every change it was sent.
inline void processSilence(CAudioWrapperVST& instance, int32_t frames)
{
    const int32_t channels = std::max(instance.getNumInputs(), instance.getNumOutputs());
    std::vector<float> samples(size_t(channels) * size_t(frames), 0.0f);
    std::vector<float*> pointers;
    for (int32_t c = 0; c < channels; ++c)
        pointers.push_back(samples.data() + size_t(c) * size_t(frames));
    instance.processReplacing(pointers.data(), pointers.data(), frames);
}

// One block with an impulse on every input, through the effect record as a
// host calls it; whether every output sample is finite.
inline bool impulseBlockIsFinite(AEffect* effect, int32_t frames)
{
    const int32_t inputs = effect->numInputs;
    const int32_t outputs = effect->numOutputs;
    std::vector<float> in(size_t(inputs) * size_t(frames), 0.0f);
    std::vector<float> out(size_t(outputs) * size_t(frames), 0.0f);
    std::vector<float*> inPointers, outPointers;
    for (int32_t c = 0; c < inputs; ++c) {
        in[size_t(c) * size_t(frames)] = 1.0f;
        inPointers.push_back(in.data() + size_t(c) * size_t(frames));
    }
    for (int32_t c = 0; c < outputs; ++c)
        outPointers.push_back(out.data() + size_t(c) * size_t(frames));
    effect->processReplacing(effect, inPointers.data(), outPointers.data(), frames);
    return std::all_of(out.begin(), out.end(), [](float sample) { return std::isfinite(sample); });
}

// A new instance, initialised and resumed, run for one frame.
inline CAudioWrapperVST* newInstance()
{
    startLibrary();
    auto* effect = new CAudioWrapperVST(&fuzzHost);
    if (CError* e = effect->init())
        failStartup(e, "initialisation");
    effect->resume();
    processSilence(*effect, 1);
    return effect;
}

inline CAudioWrapperVST& fuzzInstance()
{
    static CAudioWrapperVST* const instance = newInstance();
    return *instance;
}

// Seeds are written when the fuzz program runs with ZYN_FUZZ_SEEDS naming
// a folder (the build does so after linking): the program then writes its
// seed files there and ends.
inline const char* seedFolder()
{
    return std::getenv("ZYN_FUZZ_SEEDS");
}

inline void writeSeed(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(seedFolder()) + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write seed %s\n", path.c_str());
        std::exit(1);
    }
}

// A selector byte in front of a block's bytes.
inline std::vector<uint8_t> withSelector(uint8_t selector, const uint8_t* data, int32_t size)
{
    std::vector<uint8_t> bytes{selector};
    bytes.insert(bytes.end(), data, data + size);
    return bytes;
}

// The streams' compressed record (tag, content size, the size's checksum,
// a zlib stream) with the content in stored blocks. Deflating it instead
// would cost more than the rest of an input: the compressor's tables are
// most of the memory an input touches.
inline std::vector<uint8_t> storedRecord(uint32_t tag, const uint8_t* content, size_t size)
{
    auto adler = [](const uint8_t* bytes, size_t count) {
        uint32_t a = 1, b = 0;
        for (size_t i = 0; i < count; ++i) {
            a = (a + bytes[i]) % 65521;
            b = (b + a) % 65521;
        }
        return b << 16 | a;
    };
    std::vector<uint8_t> out;
    auto little = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    little(tag);
    const uint8_t sizeBytes[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    out.insert(out.end(), sizeBytes, sizeBytes + 4);
    little(adler(sizeBytes, 4));
    out.push_back(0x78);
    out.push_back(0x01);
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(size - at, 65535);
        out.push_back(at + n == size ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), content + at, content + at + n);
        at += n;
    } while (at < size);
    const uint32_t sum = adler(content, size);
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(sum >> (8 * i)));
    return out;
}

inline std::vector<uint8_t> bytesOf(const CMemoryBlock& block)
{
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

} // namespace zyn::fuzz
