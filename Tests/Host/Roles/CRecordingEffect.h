/*
 * Test doubles for an effect and its editor: an overridden entry appends a line of text to a log
 * the test owns, so a test can compare the order and the arguments of calls as strings. The
 * effect's entries go through note(), which also keeps the floating-point control word in force at
 * that moment; the editor writes to the log directly. Some overrides hand the call on to the base
 * class after logging, others just give a fixed answer. Both classes hold the log by reference and
 * write to it in their destructors, so it must outlive them.
 */
#pragma once

#include "Audio/VST/AEffEditor.h"
#include "Audio/VST/AudioEffectX.h"
#include "Platform/CFloatControl.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zyn {

// An effect that writes every operation the record's entries reach as a
// line ("setParameter 2 0.5"), and the control word it ran under.
class CRecordingEffect : public AudioEffectX
{
public:
    CRecordingEffect(audioMasterCallback host, int32_t programs, int32_t params, std::vector<std::string>& log)
        : AudioEffectX(host, programs, params), m_log(log)
    {
        // Counted up here and down in the destructor, so a test can tell that an effect was
        // deleted without touching a pointer to it.
        ++s_alive;
    }
    ~CRecordingEffect() override
    {
        // Goes straight to the log, since the control word that note() would store can no longer
        // be read once the object is gone.
        m_log.push_back("destroyed");
        --s_alive;
    }

    static int alive() { return s_alive; }
    // The word seen by the latest noted operation, or 0 if there was none yet.
    uint32_t lastControlWord() const { return m_controlWord; }

    // These four only log; the base class's own versions do not run.
    void open() override { note("open"); }
    void close() override { note("close"); }
    void suspend() override { note("suspend"); }
    void resume() override { note("resume"); }
    void setSampleRate(float rate) override
    {
        // Logged before the base call, so lines from anything the base call sets off would follow
        // this one.
        note("setSampleRate " + number(rate));
        AudioEffectX::setSampleRate(rate);
    }
    void setBlockSize(int32_t size) override
    {
        note("setBlockSize " + std::to_string(size));
        AudioEffectX::setBlockSize(size);
    }
    // The buffers are left untouched, so the output keeps whatever the caller had put there.
    void processReplacing(float**, float**, int32_t frames) override { note("processReplacing " + std::to_string(frames)); }
    void processDoubleReplacing(double**, double**, int32_t frames) override
    {
        note("processDoubleReplacing " + std::to_string(frames));
    }
    void setParameter(int32_t index, float value) override
    {
        note("setParameter " + std::to_string(index) + " " + number(value));
    }
    float getParameter(int32_t index) override
    {
        note("getParameter " + std::to_string(index));
        // 0.25 is exact in a float, so a test may compare it with plain equality.
        return 0.25f;
    }
    void setProgram(int32_t program) override
    {
        note("setProgram " + std::to_string(program));
        AudioEffectX::setProgram(program);
    }
    void setProgramName(const char* name) override { note(std::string("setProgramName ") + name); }
    // The buffer is meant for output, but here its incoming content is logged and nothing is
    // written. A line ending in '' shows that it arrived empty; it must already be terminated, or
    // the read would run on. The other text queries below work the same way.
    void getProgramName(char* name) override { note(std::string("getProgramName '") + name + "'"); }
    void getParameterLabel(int32_t index, char* text) override
    {
        note("getParameterLabel " + std::to_string(index) + " '" + text + "'");
    }
    void getParameterDisplay(int32_t index, char* text) override
    {
        note("getParameterDisplay " + std::to_string(index) + " '" + text + "'");
    }
    void getParameterName(int32_t index, char* text) override
    {
        note("getParameterName " + std::to_string(index) + " '" + text + "'");
    }
    int32_t getChunk(void** data, bool isPreset) override
    {
        // Written before the pointer is replaced, so "set" or "null" tells what the caller passed
        // in.
        note(std::string("getChunk ") + (*data ? "set" : "null") + (isPreset ? " preset" : " bank"));
        *data = m_chunk;
        // Returns 4. The caller receives a pointer to the member itself, which is valid only while
        // this effect lives.
        return int32_t(sizeof m_chunk);
    }
    int32_t setChunk(void*, int32_t size, bool isPreset) override
    {
        note("setChunk " + std::to_string(size) + (isPreset ? " preset" : " bank"));
        return 1;
    }
    int32_t processEvents(VstEvents* events) override
    {
        note("processEvents " + std::to_string(events->numEvents));
        return 1;
    }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override
    {
        note("getProgramNameIndexed " + std::to_string(category) + " " + std::to_string(index) + " '" + text + "'");
        return true;
    }
    int32_t getPlugCategory() override
    {
        note("getPlugCategory");
        return kPlugCategEffect;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        // Both arrangements are read without a check, so the caller must pass two non-null
        // pointers.
        note("setSpeakerArrangement " + std::to_string(in->numChannels) + " " + std::to_string(out->numChannels));
        return true;
    }
    bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) override
    {
        note("getSpeakerArrangement");
        return AudioEffectX::getSpeakerArrangement(in, out);
    }
    bool setProcessPrecision(int32_t precision) override
    {
        note("setProcessPrecision " + std::to_string(precision));
        return true;
    }
    bool getEffectName(char* text) override
    {
        note(std::string("getEffectName '") + text + "'");
        return true;
    }
    bool getVendorString(char* text) override
    {
        note(std::string("getVendorString '") + text + "'");
        return true;
    }
    bool getProductString(char* text) override
    {
        note(std::string("getProductString '") + text + "'");
        return true;
    }
    int32_t getVendorVersion() override
    {
        note("getVendorVersion");
        // Three different bytes, so a swapped or lost one would show in the result.
        return 0x010203;
    }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void*, float opt) override
    {
        note("vendorSpecific " + std::to_string(index) + " " + std::to_string(value) + " " + number(opt));
        // A distinctive value by which a test can recognise that this return value got through.
        return 0xBEEF;
    }
    intptr_t canDo(const char* text) override
    {
        note(std::string("canDo ") + text);
        return 1;
    }

private:
    static std::string number(float value)
    {
        char text[32];
        // %g drops trailing zeros: 0.5 becomes "0.5", where std::to_string would give "0.500000".
        // It keeps six significant digits, so closer values look alike in the log.
        std::snprintf(text, sizeof text, "%g", double(value));
        return text;
    }
    void note(const std::string& line)
    {
        // Taken inside the operation, so it is the mode the effect really ran under, even if the
        // caller restores another one afterwards.
        m_controlWord = CFloatControl::get();
        m_log.push_back(line);
    }

    // Shared by all effects; inline lets several test files include this header without a second
    // definition.
    static inline int s_alive = 0;
    std::vector<std::string>& m_log;
    uint32_t m_controlWord = 0;
    char m_chunk[4] = {1, 2, 3, 4};
};

// An editor that writes what reaches it into the same log.
class CRecordingEditor : public AEffEditor
{
public:
    CRecordingEditor(AudioEffect* effect, std::vector<std::string>& log) : AEffEditor(effect), m_log(log) {}
    ~CRecordingEditor() override { m_log.push_back("editor destroyed"); }

    bool getRect(ERect** rect) override
    {
        m_log.push_back("getRect");
        *rect = &m_rect;
        return true;
    }
    bool open(void* parent) override
    {
        m_log.push_back(parent ? "open window" : "open null");
        // Logged first, then passed on, so the base class handles the parent as it would for a
        // real editor.
        return AEffEditor::open(parent);
    }
    void close() override
    {
        m_log.push_back("editor close");
        AEffEditor::close();
    }
    void idle() override { m_log.push_back("idle"); }

    // Public, so a test can change the bounds; getRect hands out a pointer to this member, not a
    // copy.
    ERect m_rect{0, 0, 300, 400};

private:
    std::vector<std::string>& m_log;
};

} // namespace zyn
