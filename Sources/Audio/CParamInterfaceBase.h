#pragma once

#include "Audio/CAudioParamUndo.h"
#include "Core/CBridge.h"
#include "Core/CIntMap.h"
#include "Core/COwnedPtr.h"
#include "Core/MustCheck.h"
#include "Other/CParamInterfaceEndpoint.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamInfo;
class CAudioParamRegistry;
class CAudioParamUndoItem;
class CInterfaceMessageWriter;
class CParamInterfaceBaseConnector;
struct CAudioParamChange;

// The audio side's end of the parameter interface: runs the editor's
// requests against the parameter collector, the registries and its own
// undo history (it is the instance's undo object), and sends every change of
// what a client listens to back to that client. Listener tables, open undo
// steps and the history are guarded by the undo lock.
class CParamInterfaceBase : public CAudioParamUndo, public CParamInterfaceEndpoint
{
public:
    // Follows one parameter for one listener id of a client: every change,
    // on whatever thread makes it, becomes one message for that client.
    // Away from the client's thread (the audio thread) it never allocates:
    // a change whose message finds no room in the client's queue marks the
    // listener missed, and the client is later sent the parameter's whole
    // value instead, so that it still ends with the last one.
    class CParamListener : public CBridge
    {
    public:
        CParamListener(CParamInterfaceBase* owner, CAudioParam* param, uint32_t id)
            : m_owner(owner), m_param(param), m_id(id)
        {
        }
        ~CParamListener() override;
        void notify(const CBridgeNotification* data) override;
        CAudioParam* param() const { return m_param; }
        // Whether a change went unsent since the last call.
        bool takeMissed() { return m_missed.exchange(false); }

    private:
        CParamInterfaceBase* m_owner;
        CAudioParam* m_param;
        uint32_t m_id;
        std::atomic<bool> m_missed{false};
    };

    // Follows one registry for one registry listener id: every change of
    // its program list goes to the client as the session list.
    class CRegistryListener : public CBridge
    {
    public:
        CRegistryListener(CParamInterfaceBase* owner, CAudioParamRegistry* registry, uint32_t id)
            : m_owner(owner), m_registry(registry), m_id(id)
        {
        }
        ~CRegistryListener() override;
        void notify(const CBridgeNotification* data) override;
        CAudioParamRegistry* registry() const { return m_registry; }

    private:
        CParamInterfaceBase* m_owner;
        CAudioParamRegistry* m_registry;
        uint32_t m_id;
    };

    CParamInterfaceBase() = default;
    ~CParamInterfaceBase() override;

    // Finds "base-connector" and "param-collector"; the base registers with
    // its connector later, when the wrapper hands it its data provider.
    ZYN_MUST_CHECK CError* init() override;
    // Silences every listener and leaves the connector.
    void deinit() override;
    CObject* endpointObject() override { return this; }

    // Sends the new history to every client.
    void onHistoryChange() override;
    // Each open step's records go into the live history as a step of their
    // own; the step stays open for the rest of its edit.
    void closeOpenSteps() override;
    // Every group of each parameter whose changes a client missed, as
    // "update-param" for the listener that missed them.
    void resendMissed(int32_t clientId) override;
    // A host edit of one element begins or ends; nothing here.
    virtual void beginParamEdit(CAudioParam* param, int32_t group, int32_t element);
    virtual void endParamEdit(CAudioParam* param, int32_t group, int32_t element);

    // --- request handlers (payload from the message reader) ---
    ZYN_MUST_CHECK virtual CError* createUndoData();
    ZYN_MUST_CHECK virtual CError* removeUndoData();
    ZYN_MUST_CHECK virtual CError* submitUndoData();
    ZYN_MUST_CHECK virtual CError* requestUndoHistory();
    ZYN_MUST_CHECK virtual CError* setUndoHistoryPos();
    ZYN_MUST_CHECK virtual CError* listenParam();
    ZYN_MUST_CHECK virtual CError* unlistenParam();
    ZYN_MUST_CHECK virtual CError* changeParam();
    ZYN_MUST_CHECK virtual CError* resetParam();
    ZYN_MUST_CHECK virtual CError* listenRegistry();
    ZYN_MUST_CHECK virtual CError* unlistenRegistry();
    ZYN_MUST_CHECK virtual CError* setCurrentProgram();
    ZYN_MUST_CHECK virtual CError* renamePreset();
    ZYN_MUST_CHECK virtual CError* activateFactoryPreset();
    ZYN_MUST_CHECK virtual CError* activatePreset();
    ZYN_MUST_CHECK virtual CError* requestPreset();
    ZYN_MUST_CHECK virtual CError* requestBank();
    ZYN_MUST_CHECK virtual CError* setDefaultPreset();
    ZYN_MUST_CHECK virtual CError* activateDefaultPreset();
    ZYN_MUST_CHECK virtual CError* exchangeShadowPreset();
    ZYN_MUST_CHECK virtual CError* updateShadowPreset();

    // --- senders ---
    // "update-param-info" for a listener; with a change, the values follow.
    void sendParamInfo(uint32_t id, const CAudioParamInfo& info, const CAudioParamChange* change, bool deferred);
    // "update-param" for a listener with each group's whole values;
    // parameter's lock held.
    void sendParamGroups(uint32_t id, const CAudioParam& param, bool deferred);
    // "update-undo-history" to one client, or to every client for -1.
    void sendUndoHistory(int32_t clientId, bool deferred);
    // "update-registry" with the session or the factory list; undo lock held.
    void sendUpdateRegistry(uint32_t id, bool isFactory, bool deferred);
    // Ends the host edits an open step began, in key order.
    void endParamEdits(CAudioParamUndoItem& step);
    // The registry of a registry listener id.
    ZYN_MUST_CHECK CError* getRegistry(uint32_t id, CAudioParamRegistry*& registry);

    CParamInterfaceBaseConnector* baseConnector() const { return m_connector; }
    // Open steps and listeners, for tests and diagnostics; undo lock held.
    int32_t openStepCount() const { return m_openSteps.count(); }
    int32_t paramListenerCount() const { return m_paramListeners.count(); }
    int32_t registryListenerCount() const { return m_registryListeners.count(); }

    static void registerHandlers(CClassInfo& info);

protected:
    // Hands a message to the clients through the connector; write errors
    // are traced first, and the message goes as far as it was written.
    void send(int32_t clientId, CInterfaceMessageWriter& out, bool deferred);
    // Reads the listener id at the start of a registry command and finds its
    // registry.
    ZYN_MUST_CHECK CError* readRegistry(CAudioParamRegistry*& registry);
    // A reading error of a handler, with the base's name as context.
    ZYN_MUST_CHECK CError* readError(CError* error, int32_t line) const;

    // Incremented under the message lock before each "update-sample-rate".
    int32_t m_sampleRateCounter = 0;

private:
    // Ids a client could have formed; others are refused.
    ZYN_MUST_CHECK CError* checkId(uint32_t id, int32_t line) const;
    // Lock held: the change within what the description admits (see
    // changeParam).
    static bool fitsDescription(const CAudioParam& param, const CAudioParamChange& change);

    CParamInterfaceBaseConnector* m_connector = nullptr;
    CIntMap<CAudioParamUndoItem*> m_openSteps;
    CIntMap<COwnedPtr<CParamListener>> m_paramListeners;
    CIntMap<COwnedPtr<CRegistryListener>> m_registryListeners;
};

} // namespace zyn
