#pragma once

#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Other/CParamInterfaceEndpoint.h"

#include <cstdint>

namespace zyn {

class CAudioPreset;
class CInterfaceMessageWriter;
class CParamInterfaceClientConnector;
class CParamInterfaceParamListener;
class CParamInterfaceRegistryListener;
struct CAudioParamChange;

// The editor side's end of the parameter interface: hands out the ids under
// which editor objects listen, sends their requests and passes every update
// of the base to the listener of its id. Used only on the thread that owns
// the editor tree; it needs nothing of the audio side but the parameter
// values' and presets' own formats.
class CParamInterfaceClient : public CObject, public CParamInterfaceEndpoint
{
public:
    CParamInterfaceClient() = default;
    ~CParamInterfaceClient() override = default;

    // Registers with "client-connector", takes its client id and asks for
    // the undo history.
    ZYN_MUST_CHECK CError* init() override;
    // Ends every listening at the base and leaves the connector.
    void deinit() override;
    CObject* endpointObject() override { return this; }

    // --- parameters ---
    // The new listener id; the description and values arrive before this
    // returns. 0 when the client has no id of this kind left.
    uint32_t listenParam(const CString& name, CParamInterfaceParamListener* listener);
    void unlistenParam(uint32_t id);
    void changeParam(uint32_t id, const CAudioParamChange& change, uint32_t undoId);
    void resetParam(uint32_t id, int32_t group, int32_t element, uint32_t undoId, bool firstDefault);

    // --- undo ---
    // The new undo id; -1 (none) when the client has no id of this kind left.
    uint32_t createUndoData(const CString& title, bool merge, int32_t mergeKey);
    void removeUndoData(uint32_t id);
    void submitUndoData(uint32_t id, const CString& title);
    void setUndoHistoryPos(int32_t position);
    const CPtrArray<CString>& undoHistoryTitles() const { return m_titles; }
    int32_t undoHistoryPos() const { return m_historyPos; }

    // --- registries ---
    // The id is stored before the request goes, then the listener is told.
    void listenRegistry(const CString& name, CParamInterfaceRegistryListener* listener, uint32_t& id);
    void removeRegistryListener(uint32_t id);
    void unlistenRegistry(uint32_t id);
    void requestPreset(uint32_t id, uint32_t tag, bool fromFactory, uint32_t index, uint32_t group);
    void requestBank(uint32_t id, uint32_t tag, bool fromFactory);

    // --- programs and presets ---
    void setCurrentProgram(uint32_t id, int32_t index);
    void renamePreset(uint32_t id, int32_t index, const CString& name);
    void activateFactoryPreset(uint32_t id, int32_t index);
    // 1 when the base applied the preset, 0 when it refused it.
    int activatePreset(uint32_t id, const CAudioPreset& preset, int32_t group);
    void setDefaultPreset(uint32_t id, const CAudioPreset& preset);
    void activateDefaultPreset(uint32_t id);
    // True when the base handled the request: the live state and the
    // shadow state traded places.
    bool exchangeShadowPreset(uint32_t id);
    void updateShadowPreset(uint32_t id);

    // --- messages of the base ---
    ZYN_MUST_CHECK virtual CError* updateUndoHistory();
    ZYN_MUST_CHECK virtual CError* updateParamInfo();
    ZYN_MUST_CHECK virtual CError* updateParam();
    ZYN_MUST_CHECK virtual CError* updateRegistry();
    ZYN_MUST_CHECK virtual CError* registryData();

    int32_t clientId() const { return m_clientId; }
    CParamInterfaceClientConnector* clientConnector() const { return m_connector; }
    int32_t paramListenerCount() const { return m_paramListeners.count(); }
    int32_t registryListenerCount() const { return m_registryListeners.count(); }

    static void registerHandlers(CClassInfo& info);

protected:
    struct ParamEntry
    {
        CString name;
        CParamInterfaceParamListener* listener = nullptr;
    };
    struct RegistryEntry
    {
        CString name;
        CParamInterfaceRegistryListener* listener = nullptr;
    };

    // Traces write errors, then hands the request to the base: 1 when the
    // base handled it without error.
    int send(CInterfaceMessageWriter& out);
    // A message with one id field; send's answer.
    int sendId(const char* name, uint32_t id);
    ZYN_MUST_CHECK CError* readError(CError* error, int32_t line) const;

    // The counter of the last "update-sample-rate" accepted.
    int32_t m_lastSampleRateCounter = 0;

private:
    // The next id of a kind; false, traced, once the kind is used up.
    bool nextId(int32_t& counter, uint32_t& id, const char* kind);

    int32_t m_clientId = -1;
    CParamInterfaceClientConnector* m_connector = nullptr;
    CPtrArray<CString> m_titles;
    int32_t m_historyPos = 0;
    int32_t m_undoCounter = 0;
    int32_t m_paramCounter = 0;
    CIntMap<ParamEntry> m_paramListeners;
    int32_t m_registryCounter = 0;
    CIntMap<RegistryEntry> m_registryListeners;
};

} // namespace zyn
