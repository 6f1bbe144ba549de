#pragma once

#include "Audio/VST/VstAbi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zyn {

// The host side of the callback a plug-in calls: answers as configured per
// test or per run, and a record of what the plug-in asked. Calls may come
// from any thread; recording takes the host's own lock and never allocates
// once the record's room is used up (later calls are only counted), so a
// plug-in's audio thread never waits on the heap here.
class CHost
{
public:
    struct SSettings
    {
        intptr_t version = kVstVersion;        // audioMasterVersion; 0 is a pre-2.0 host
        std::string vendor = "Zynthar Test";   // audioMasterGetVendorString
        std::string product = "Test Host";     // audioMasterGetProductString
        bool answersStrings = true;            // false: buffers left untouched, answer 0
        int32_t vendorVersion = 1;
        int32_t processLevel = kVstProcessLevelRealtime;
        bool providesTime = true;              // false: audioMasterGetTime answers null
        VstTimeInfo time = defaultTime();      // handed out as it is at the call
        intptr_t ioChangedAnswer = 1;
        intptr_t sizeWindowAnswer = 1;
        intptr_t updateDisplayAnswer = 1;
        intptr_t editAnswer = 1;               // audioMasterBeginEdit and audioMasterEndEdit
        double sampleRate = 44100.0;           // audioMasterGetSampleRate
        int32_t blockSize = 512;               // audioMasterGetBlockSize
        std::vector<std::string> canDo = {"sendVstTimeInfo", "acceptIOChanges", "sizeWindow", "startStopProcess"};
        // false: calls are answered without being counted or recorded, as a
        // host that keeps no log answers them (a benchmark's timed blocks
        // would otherwise carry the log's lock and counter).
        bool recordsCalls = true;
    };

    // One call of the plug-in. text: the question of audioMasterCanDo.
    struct SCall
    {
        bool nullEffect;
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float opt;
        std::string text;
    };

    static constexpr size_t kRecordRoom = 1 << 16;
    static constexpr int32_t kCountedOpcodes = 64;

    CHost();
    explicit CHost(const SSettings& settings);
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    static VstTimeInfo defaultTime();

    // Change only while the plug-in is not calling.
    SSettings& settings() { return m_settings; }
    const SSettings& settings() const { return m_settings; }

    std::vector<SCall> calls() const;
    // Every call of the opcode so far, also those past the record's room.
    int64_t count(int32_t opcode) const;
    void clearCalls();

    // The callback handed to the plug-in's entry point.
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // Ties calls to this host while a plug-in is being created on this
    // thread: it calls with a null effect, or with a record the host has not
    // yet received.
    class CCreationScope
    {
    public:
        explicit CCreationScope(CHost& host);
        ~CCreationScope();
        CCreationScope(const CCreationScope&) = delete;
        CCreationScope& operator=(const CCreationScope&) = delete;

    private:
        CHost* m_previous;
    };
    // Ties a created record to this host (its user field, which is the host's).
    void attach(AEffect* effect);

private:
    intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void record(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, float opt, const char* text);
    static CHost* hostOf(AEffect* effect);

    SSettings m_settings;
    mutable std::mutex m_lock;
    std::vector<SCall> m_calls;
    std::array<std::atomic<int64_t>, kCountedOpcodes> m_counts{};
};

} // namespace zyn
