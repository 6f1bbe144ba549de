#pragma once

#include "Audio/CParamInterfaceBase.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceDataProvider;

// The element "audio:interface-base": the instance's interface base with the
// wrapper's state (channel counts, sample rate, channel labels, host edit
// brackets). It serves requests from the moment the wrapper hands it its
// data provider.
class CAudioInterfaceBase : public CParamInterfaceBase
{
public:
    CAudioInterfaceBase() = default;
    ~CAudioInterfaceBase() override = default;

    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // Keeps the provider (not owned) and registers with the connector.
    void setDataProvider(CAudioInterfaceDataProvider* provider);
    CAudioInterfaceDataProvider* dataProvider() const { return m_provider; }

    void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override;
    void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override;

    // --- request handlers ---
    ZYN_MUST_CHECK virtual CError* requestInternalChannelCount();
    ZYN_MUST_CHECK virtual CError* requestGroupCount();
    ZYN_MUST_CHECK virtual CError* requestIOChannelCounts();
    ZYN_MUST_CHECK virtual CError* requestSampleRate();
    ZYN_MUST_CHECK virtual CError* importChannelLabels();

    // --- senders the wrapper calls (-1: every client) ---
    void sendIOChannelCounts(int32_t clientId);
    void sendSampleRate(int32_t clientId);

    static void registerHandlers(CClassInfo& info);

private:
    ZYN_MUST_CHECK CError* readClientId(int32_t& clientId, int32_t line);

    CAudioInterfaceDataProvider* m_provider = nullptr;
};

} // namespace zyn
