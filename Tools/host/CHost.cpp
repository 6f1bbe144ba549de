/*
 * Answers the calls a plug-in makes to its host from configured values, and logs them for later
 * inspection. The static callback finds the CHost a call belongs to and passes it to answer(),
 * which records the call unless recording is off and then replies from m_settings. The host is
 * found through the record's user field once attach() has set it; before that, a CCreationScope
 * alive on the calling thread supplies it. The list of calls is kept under m_lock, while the
 * counters are atomic.
 */
#include "Tools/host/CHost.h"

#include <cstring>

namespace zyn {

namespace {

thread_local CHost* t_creatingHost = nullptr;

} // namespace

CHost::CHost() : CHost(SSettings())
{
}

CHost::CHost(const SSettings& settings) : m_settings(settings)
{
    // Reserved whole, as record() stops at kRecordRoom entries: the list never has to grow and
    // move while a plug-in is calling.
    m_calls.reserve(kRecordRoom);
}

VstTimeInfo CHost::defaultTime()
{
    VstTimeInfo time{};
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid;
    return time;
}

std::vector<CHost::SCall> CHost::calls() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
}

int64_t CHost::count(int32_t opcode) const
{
    // Opcodes outside 0 to 63 have no counter and give 0 here, though record() still lists them.
    return opcode >= 0 && opcode < kCountedOpcodes ? m_counts[size_t(opcode)].load() : 0;
}

void CHost::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.clear();
    for (auto& counter : m_counts)
        counter.store(0);
}

CHost::CCreationScope::CCreationScope(CHost& host) : m_previous(t_creatingHost)
{
    // Scopes nest: each keeps the host it displaced and puts it back at its end, so a creation
    // inside another one does not lose the outer host.
    t_creatingHost = &host;
}

CHost::CCreationScope::~CCreationScope()
{
    t_creatingHost = m_previous;
}

void CHost::attach(AEffect* effect)
{
    effect->user = this;
}

CHost* CHost::hostOf(AEffect* effect)
{
    // The user field goes first, as it also works on threads without a creation scope; with
    // neither, the result is null and callback() answers 0.
    if (effect && effect->user)
        return static_cast<CHost*>(effect->user);
    return t_creatingHost;
}

intptr_t CHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    CHost* host = hostOf(effect);
    return host ? host->answer(effect, opcode, index, value, ptr, opt) : 0;
}

void CHost::record(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, float opt, const char* text)
{
    if (opcode >= 0 && opcode < kCountedOpcodes)
        ++m_counts[size_t(opcode)];
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_calls.size() < kRecordRoom)
        m_calls.push_back({effect == nullptr, opcode, index, value, opt, text ? std::string(text) : std::string()});
}

intptr_t CHost::answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Other opcodes may use ptr for a buffer to be filled, so it is read as text for this one
    // alone.
    const char* question = opcode == audioMasterCanDo && ptr ? static_cast<const char*>(ptr) : nullptr;
    if (m_settings.recordsCalls)
        record(effect, opcode, index, value, opt, question);
    switch (opcode) {
    case audioMasterVersion:
        return m_settings.version;
    case audioMasterGetTime:
        // Points into the settings themselves, so the plug-in may use it only while this host
        // lives.
        return m_settings.providesTime ? reinterpret_cast<intptr_t>(&m_settings.time) : 0;
    case audioMasterIOChanged:
        return m_settings.ioChangedAnswer;
    case audioMasterSizeWindow:
        return m_settings.sizeWindowAnswer;
    case audioMasterGetSampleRate:
        return intptr_t(m_settings.sampleRate);
    case audioMasterGetBlockSize:
        return m_settings.blockSize;
    case audioMasterGetCurrentProcessLevel:
        return m_settings.processLevel;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (!ptr || !m_settings.answersStrings)
            return 0;
    {
        // As a host writes it: at most 63 characters and a terminator.
        const std::string& text = opcode == audioMasterGetVendorString ? m_settings.vendor : m_settings.product;
        const size_t length = text.size() < size_t(kVstMaxVendorStrLen - 1) ? text.size() : kVstMaxVendorStrLen - 1;
        std::memcpy(ptr, text.data(), length);
        static_cast<char*>(ptr)[length] = '\0';
        return 1;
    }
    case audioMasterGetVendorVersion:
        return m_settings.vendorVersion;
    case audioMasterCanDo:
        if (!question)
            return 0;
        for (const std::string& text : m_settings.canDo)
            if (text == question)
                return 1;
        return 0;
    case audioMasterUpdateDisplay:
        return m_settings.updateDisplayAnswer;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return m_settings.editAnswer;
    default:
        return 0;
    }
}

} // namespace zyn
