#pragma once

#include "Core/MustCheck.h"
#include "Other/CParamInterfaceClientConnector.h"

namespace zyn {

class CParamInterfaceBaseConnectorUni;

// The element "other:param-interface-client-connector-uni": the client
// connector of the in-process pair. Its "base-connector" path is resolved
// from the instance's audio root, which the editor root names through its
// pointer attribute "BaseConnectorRootPtr" (set by code: the address of the
// variable that holds the audio root); without it, from its own root.
class CParamInterfaceClientConnectorUni : public CParamInterfaceClientConnector
{
public:
    CParamInterfaceClientConnectorUni() = default;
    ~CParamInterfaceClientConnectorUni() override = default;

    // Registers with the base connector and prepares the queue entries.
    ZYN_MUST_CHECK CError* init() override;
    // Leaves the base connector's client map, once no thread posts to it.
    void detach() override;

    int sendToBase(CMemoryBlock& message) override;

    CParamInterfaceBaseConnectorUni* baseConnector() const { return m_baseConnector; }

protected:
    void requestResend() override;

private:
    // The root the base connector's path starts from; null when the editor
    // root's pointer names no root.
    CObject* findBaseRoot() const;

    CParamInterfaceBaseConnectorUni* m_baseConnector = nullptr;
};

} // namespace zyn
