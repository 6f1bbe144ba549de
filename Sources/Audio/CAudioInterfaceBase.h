#pragma once

#include "Audio/CParamInterfaceBase.h"
#include "Core/CIntMap.h"
#include "Core/COwnedBridge.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <memory>

#include <cstdint>

namespace zyn {

class CAudioInterfaceDataProvider;
class CAudioVizCollector;
struct CAudioVizSource;

// The element "audio:interface-base": the instance's interface base with the
// wrapper's state (channel counts, sample rate, channel labels, host edit
// brackets) and its visualisation ("viz-collector"). It serves requests from
// the moment the wrapper hands it its data provider.
class CAudioInterfaceBase : public CParamInterfaceBase
{
public:
    // Announces the collector's new export-slot names to every client.
    class CExportSlotNameListener : public COwnedBridge<CAudioInterfaceBase>
    {
    public:
        ~CExportSlotNameListener() override;
        void notify(const CBridgeNotification* data) override;
    };

    CAudioInterfaceBase() = default;
    ~CAudioInterfaceBase() override;

    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // Keeps the provider (not owned) and registers with the connector.
    void setDataProvider(CAudioInterfaceDataProvider* provider);
    CAudioInterfaceDataProvider* dataProvider() const { return m_provider; }

    void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override;
    void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override;

    // --- request handlers ---
    ZYN_MUST_CHECK virtual CError* listenViz();
    ZYN_MUST_CHECK virtual CError* unlistenViz();
    ZYN_MUST_CHECK virtual CError* requestVizData();
    ZYN_MUST_CHECK virtual CError* requestExportSlotNames();
    ZYN_MUST_CHECK virtual CError* requestInternalChannelCount();
    ZYN_MUST_CHECK virtual CError* requestGroupCount();
    ZYN_MUST_CHECK virtual CError* requestIOChannelCounts();
    ZYN_MUST_CHECK virtual CError* requestSampleRate();
    ZYN_MUST_CHECK virtual CError* importChannelLabels();

    // --- senders the wrapper calls (-1: every client) ---
    void sendIOChannelCounts(int32_t clientId);
    void sendSampleRate(int32_t clientId);
    void sendStartViz(int32_t clientId);
    void sendStopViz(int32_t clientId);
    void sendClearClient();

    CAudioVizCollector* vizCollector() const { return m_vizCollector; }
    // Undo lock held.
    int32_t vizListenerCount() const { return m_vizListeners.count(); }

    static void registerHandlers(CClassInfo& info);

private:
    // One "listen-viz": a named source of this instance (slot -1) or an
    // entry of an export slot.
    struct VizListener
    {
        int32_t slot = -1;
        CAudioVizSource* source = nullptr;
        CString name;
    };

    ZYN_MUST_CHECK CError* readClientId(int32_t& clientId, int32_t line);
    // Gives back what a viz listener holds in the collector.
    void releaseVizListener(const VizListener& listener);
    // "export-slot-names" to one client or every client; a payload that
    // could not be written whole is not sent.
    void sendExportSlotNames(int32_t clientId, bool deferred);
    void sendNameOnly(const char* name, int32_t clientId);

    CAudioInterfaceDataProvider* m_provider = nullptr;
    CAudioVizCollector* m_vizCollector = nullptr;
    CIntMap<VizListener> m_vizListeners;
    std::unique_ptr<CExportSlotNameListener> m_exportSlotNameListener;
};

} // namespace zyn
