#pragma once

// The plug-in instance a fuzz target works on: the library started as the
// module starts it (every element class, the embedded resources, the shared
// definitions), then one instance built as a host builds it, resumed and run
// for one frame so that the graph's processes have installed their
// parameters. Built once per process: a fuzz run feeds it input after input.

#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/ModuleElementClasses.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"

#include <algorithm>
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

inline CAudioWrapperVST& fuzzInstance()
{
    static CAudioWrapperVST* const instance = [] {
        constructProcessStatics();
        SStartupInputs inputs;
        inputs.classes = moduleElementClasses();
        inputs.resources = g_resourceDirectory;
        if (CError* e = AppInit(inputs))
            failStartup(e, "start-up");
        auto* effect = new CAudioWrapperVST(nullptr);
        if (CError* e = effect->init())
            failStartup(e, "initialisation");
        effect->resume();
        const int32_t channels = std::max(effect->getNumInputs(), effect->getNumOutputs());
        std::vector<float> silence(size_t(channels), 0.0f);
        std::vector<float*> pointers;
        for (float& sample : silence)
            pointers.push_back(&sample);
        effect->processReplacing(pointers.data(), pointers.data(), 1);
        return effect;
    }();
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

inline std::vector<uint8_t> bytesOf(const CMemoryBlock& block)
{
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

} // namespace zyn::fuzz
