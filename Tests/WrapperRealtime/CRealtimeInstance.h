#pragma once

// One plug-in instance built in-process as the module builds it, driven the
// way a host's audio thread drives it: stereo at 48 kHz (unless a test asks
// for another rate) in blocks of 512 frames of 32-bit samples. The host
// callback answers from fixed state and never allocates, so whatever the heap
// sees inside a process call is the instance's own doing. The library is
// started once per test program.

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcess.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/VST/CAudioWrapperVST.h"
#include "Audio/VST/ModuleElementClasses.h"
#include "Audio/VST/ModuleWindowClasses.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Core/ResourceDirectory.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CErrorWindow.h"
#include "Tests/Platform/CTestTempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zyn::test {

// What the host answers; tests set it before they create an instance.
struct CRealtimeHostState
{
    static CRealtimeHostState& instance()
    {
        static CRealtimeHostState state;
        return state;
    }

    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float)
    {
        CRealtimeHostState& host = instance();
        if ((opcode == audioMasterGetCurrentProcessLevel || opcode == audioMasterGetTime ||
             opcode == audioMasterIOChanged) &&
            host.onAsked)
            host.onAsked(effect, opcode);
        switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetProductString:
            if (ptr)
                std::strncpy(static_cast<char*>(ptr), host.product, kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorString:
            if (ptr)
                static_cast<char*>(ptr)[0] = 0;
            return 1;
        case audioMasterGetCurrentProcessLevel: return host.processLevel.load();
        default: return 0;
        }
    }

    // A host whose product the instance knows gets the wrapper lock.
    const char* product = "";
    std::atomic<int32_t> processLevel{kVstProcessLevelRealtime};
    // A host that calls back into an instance from its answer to what a
    // process call asks (the process level, the time, the latency report),
    // on the asking thread. Set and cleared while no instance calls.
    std::function<void(AEffect*, int32_t)> onAsked;
};

// The library started as the module starts it, with the window classes its
// editor needs, its settings in a temporary folder that goes at the end of
// the program.
class CRealtimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::random_device random;
        m_folder = test::tempRoot() / ("zyn-realtime-" + std::to_string(random()));
        std::filesystem::create_directories(m_folder / "user");
        std::filesystem::create_directories(m_folder / "common");
        CAppDataFolders::setOverride((m_folder / "user").generic_u16string().c_str(),
                                     (m_folder / "common").generic_u16string().c_str());
        constructProcessStatics();
        SStartupInputs inputs;
        inputs.classes = moduleElementClasses();
        inputs.resources = g_resourceDirectory;
        moduleWindowClasses(inputs.windowClasses, inputs.windowClassCount);
        ASSERT_EQ(AppInit(inputs), nullptr);
        // An error window that waits for a user would stop the run.
        CErrorWindow::setCloseAtOnce(true);
    }
    void TearDown() override
    {
        destroyApplication();
        CAppDataFolders::clearOverride();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

// The instance, with what the tests read of its graph.
class CRealtimeWrapper : public CAudioWrapperVST
{
public:
    CRealtimeWrapper() : CAudioWrapperVST(&CRealtimeHostState::callback) {}

    // Whether the instance's input and output sample types, and its output
    // module's, are all doubles, or all floats.
    bool goesBy(bool doubles) const
    {
        return m_inputDouble == doubles && m_outputDouble == doubles && m_output->isDoublePrecision() == doubles;
    }

    // A process of the graph by its path below "plugin.modMain" (children
    // of containers joined by "."); null when it has none.
    CAudioProcessBase* findProcess(const std::string& path) const
    {
        CAudioProcessBase* at = m_rootProcess;
        size_t from = 0;
        while (at) {
            const size_t dot = path.find('.', from);
            const std::string name = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            const auto* container = dynamic_cast<const CAudioProcess*>(at);
            const CAudioProcessChild* child = container ? container->findChild(CString(name.c_str())) : nullptr;
            at = child ? child->process.get() : nullptr;
            if (dot == std::string::npos)
                break;
            from = dot + 1;
        }
        return at;
    }

    // The program's (preset) or the bank's state as the host saves it.
    std::vector<uint8_t> chunk(bool preset)
    {
        void* data = nullptr;
        const int32_t size = getChunk(&data, preset);
        EXPECT_GT(size, 0);
        return size > 0 ? std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size)
                        : std::vector<uint8_t>();
    }

    // Element of a parameter as it holds it now (group 0); -1 without it.
    double heldValue(const char* name, int32_t element)
    {
        CAudioParam* param = paramCollector()->findParam(CString(name));
        if (!param)
            return -1.0;
        CCriticalSectionLock hold(param->lock());
        const CAudioParamStorage& values = param->values();
        if (values.groupCount() < 1 || values.elementCount(0) <= element)
            return -1.0;
        return values.values(0)[element];
    }
};

// An instance set up and resumed as a host does, with its buffers.
class CRealtimeInstance
{
public:
    static constexpr int32_t kBlock = 512;
    static constexpr int32_t kChannels = 2;

    // False, with a test failure, when the instance cannot be made. A host
    // that sets no arrangement keeps the instance's own, every input and
    // output it announces. Blocks are of `block` frames, at `rate` Hz.
    bool open(bool stereo = true, int32_t block = kBlock, float rate = 48000.0f)
    {
        m_block = block;
        wrapper = std::make_unique<CRealtimeWrapper>();
        if (CError* error = wrapper->init()) {
            CString text;
            CError::takeText(error, text, true);
            text.narrow();
            ADD_FAILURE() << text.chars();
            wrapper.reset();
            return false;
        }
        wrapper->setSampleRate(rate);
        wrapper->setBlockSize(m_block);
        wrapper->setProcessPrecision(kVstProcessPrecision32);
        VstSpeakerArrangement input{};
        input.type = kSpeakerArrStereo;
        input.numChannels = kChannels;
        VstSpeakerArrangement output = input;
        if (stereo && !wrapper->setSpeakerArrangement(&input, &output)) {
            ADD_FAILURE() << "stereo refused";
            return false;
        }
        m_hostChannels = stereo ? kChannels : wrapper->getNumInputs();
        // The host passes a buffer for every input and output the instance
        // announces; the arrangement picks the first two.
        m_in.assign(size_t(wrapper->getNumInputs()), std::vector<float>(size_t(m_block), 0.0f));
        m_out.assign(size_t(wrapper->getNumOutputs()), std::vector<float>(size_t(m_block), 0.0f));
        for (auto& channel : m_in)
            m_inPointers.push_back(channel.data());
        for (auto& channel : m_out)
            m_outPointers.push_back(channel.data());
        wrapper->resume();
        return true;
    }

    // Fills the next block's input with noise; outside any counting.
    void prepareInput()
    {
        for (int32_t c = 0; c < m_hostChannels; ++c)
            for (float& v : m_in[size_t(c)])
                v = m_noise(m_random);
    }

    void process() { wrapper->processReplacing(m_inPointers.data(), m_outPointers.data(), m_block); }
    // A block of up to block() frames as the host calls it: through the
    // record it holds, with the record's own checks.
    void processAsHost(int32_t frames)
    {
        AEffect* effect = wrapper->getAeffect();
        effect->processReplacing(effect, m_inPointers.data(), m_outPointers.data(), frames);
    }
    // Every output sample set, so that a block writing any of them shows.
    void fillOutputs(float value)
    {
        for (auto& channel : m_out)
            std::fill(channel.begin(), channel.end(), value);
    }

    // The next block's input of a channel, for a test's own signal.
    std::vector<float>& input(int32_t channel) { return m_in[size_t(channel)]; }
    const std::vector<float>& output(int32_t channel) const { return m_out[size_t(channel)]; }
    // The inputs that carry signal and the outputs a test reads.
    int32_t hostChannels() const { return m_hostChannels; }
    // The largest difference between this block's outputs and another
    // instance's.
    double largestDifference(const CRealtimeInstance& other) const
    {
        double largest = 0.0;
        for (int32_t c = 0; c < m_hostChannels; ++c)
            for (size_t i = 0; i < size_t(m_block); ++i)
                largest = std::max(largest, double(std::fabs(m_out[size_t(c)][i] - other.m_out[size_t(c)][i])));
        return largest;
    }
    int32_t block() const { return m_block; }

    std::unique_ptr<CRealtimeWrapper> wrapper;

private:
    std::vector<std::vector<float>> m_in, m_out;
    std::vector<float*> m_inPointers, m_outPointers;
    int32_t m_hostChannels = kChannels;
    int32_t m_block = kBlock;
    std::mt19937 m_random{11};
    std::normal_distribution<float> m_noise{0.0f, 0.3f};
};

} // namespace zyn::test
