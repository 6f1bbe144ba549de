/*
 * Drives one plug-in instance through its AEffect record. create() obtains the record from the
 * entry point, checks it and ties it to the host; from then on each operation goes through
 * m_effect until close() gives the instance up. Without an instance, dispatches answer 0 and
 * process calls do nothing.
 */
#include "Tools/host/CHostPlugin.h"

#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"

#include <cstring>

namespace zyn {

namespace {

constexpr size_t kTextGuardBytes = 64;
// Not zero, so a terminator found in a buffer was written by the plug-in, and one written just
// past the end shows as an overrun.
constexpr char kTextGuard = '\x5A';

} // namespace

CHostPlugin::CHostPlugin(CHost& host) : m_host(host)
{
}

CHostPlugin::~CHostPlugin()
{
    close();
}

bool CHostPlugin::create(const CHostModule& module, std::string& error)
{
    if (!module.isOpen()) {
        error = "no module loaded";
        return false;
    }
    return create(module.entry(), error);
}

bool CHostPlugin::create(VstPluginMainProc entry, std::string& error)
{
    // The earlier instance goes first, so a failed create() leaves none.
    close();
    AEffect* effect = nullptr;
    {
        // The plug-in may call back before its record is attached; the scope leads those calls to
        // m_host and ends with the entry call.
        CHost::CCreationScope scope(m_host);
        effect = entry(&CHost::callback);
    }
    if (!effect) {
        error = "the entry point gave no instance";
        return false;
    }
    // The double-precision entry is not required here; process() tests for it.
    if (effect->magic != kEffectMagic || !effect->dispatcher || !effect->processReplacing ||
        !effect->setParameter || !effect->getParameter) {
        error = "the entry point gave a record without the magic number or without its entries";
        return false;
    }
    m_host.attach(effect);
    m_effect = effect;
    error.clear();
    return true;
}

void CHostPlugin::close()
{
    if (!m_effect)
        return;
    AEffect* effect = m_effect;
    // Cleared before effClose, so a nested close() during the call returns at once and no pointer
    // to the deleted record remains.
    m_effect = nullptr;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

intptr_t CHostPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_effect ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

CHostPlugin::SText CHostPlugin::getText(int32_t opcode, int32_t index, size_t bufferSize, intptr_t value)
{
    std::vector<char> buffer(bufferSize + kTextGuardBytes, kTextGuard);
    SText answer;
    answer.result = dispatch(opcode, index, value, buffer.data());
    // Only the first bufferSize bytes count. With a size of 8, a plug-in writing 8 characters and
    // a terminator gives an 8-character text, terminated false and overran true.
    const char* end = static_cast<const char*>(std::memchr(buffer.data(), '\0', bufferSize));
    answer.terminated = end != nullptr;
    answer.text.assign(buffer.data(), end ? size_t(end - buffer.data()) : bufferSize);
    for (size_t i = bufferSize; i < buffer.size(); ++i)
        if (buffer[i] != kTextGuard)
            answer.overran = true;
    return answer;
}

int32_t CHostPlugin::findParameter(const std::string& name)
{
    for (int32_t i = 0; i < numParams(); ++i)
        if (parameterName(i) == name)
            return i;
    return -1;
}

void CHostPlugin::setParameter(int32_t index, float value)
{
    if (m_effect)
        m_effect->setParameter(m_effect, index, value);
}

float CHostPlugin::getParameter(int32_t index)
{
    return m_effect ? m_effect->getParameter(m_effect, index) : 0.0f;
}

std::vector<uint8_t> CHostPlugin::getChunk(bool program)
{
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (!data || size <= 0)
        return {};
    // The bytes stay the plug-in's own, so they are copied before any further call can change
    // them.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t CHostPlugin::setChunk(bool program, const std::vector<uint8_t>& bytes)
{
    // The plug-in may keep nothing of the host's bytes beyond the call.
    std::vector<uint8_t> copy(bytes);
    return dispatch(effSetChunk, program ? 1 : 0, intptr_t(copy.size()), copy.empty() ? nullptr : copy.data());
}

void CHostPlugin::process(float** inputs, float** outputs, int32_t frames)
{
    if (m_effect)
        m_effect->processReplacing(m_effect, inputs, outputs, frames);
}

void CHostPlugin::process(double** inputs, double** outputs, int32_t frames)
{
    // Without a double entry the outputs keep what they held.
    if (m_effect && m_effect->processDoubleReplacing)
        m_effect->processDoubleReplacing(m_effect, inputs, outputs, frames);
}

} // namespace zyn
