/*
 * Links an editor's client connector to the audio side's base connector in the same process, by
 * direct calls. init looks the base up, makes the queue entries and registers; from then on
 * sendToBase runs requests on the calling thread, until detach leaves the base. m_baseConnector is
 * non-null only between a successful registration and detach, and the other methods treat null as
 * not connected.
 */
#include "Other/CParamInterfaceClientConnectorUni.h"

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "Core/CTrace.h"
#include "Other/CParamInterfaceBaseConnectorUni.h"

namespace zyn {

namespace {

const char* const kRootPtrAttr = "BaseConnectorRootPtr";

} // namespace

CObject* CParamInterfaceClientConnectorUni::findBaseRoot() const
{
    CObject* root = getRoot();
    CAttrValue* value = root ? root->findAttr(kRootPtrAttr) : nullptr;
    if (!value)
        return root;
    // Only a pointer stored by code names the audio root: a text that
    // happens to convert to an address (a definition, a stored setting)
    // must never be followed.
    if (value->type() != CAttrValue::kPointer) {
        CTrace::write(getFullName(), "Attribute 'BaseConnectorRootPtr' ignored: not a pointer set by code.");
        return root;
    }
    // The attribute holds the address of a variable, so the root is whatever that variable names
    // now. Null here does not fall back to the own root; init then fails with the find error.
    auto* holder = static_cast<CObject**>(value->toPointer());
    return holder ? *holder : nullptr;
}

CError* CParamInterfaceClientConnectorUni::init()
{
    // Goes first because it settles the owner thread, which registerClient copies into the slot.
    if (CError* error = CParamInterfaceClientConnector::init())
        return CError::add(error, ZYN_HERE, getFullName());
    const CString path = getAttrString("base-connector");
    CObject* baseRoot = findBaseRoot();
    CObject* found = baseRoot ? baseRoot->findObject(path) : nullptr;
    const CString resolved = baseRoot ? baseRoot->resolveObjectName(path) : path;
    if (!found)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CObject_findObjectChecked_FindError Unable to find object '%1' ('%2')", path,
                           resolved);
    auto* base = dynamic_cast<CParamInterfaceBaseConnectorUni*>(found);
    if (!base)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CObject_findObjectChecked_CastError Incompatible type of object '%1' ('%2')",
                           path, resolved);
    // The entries are made before any sender can find the connector.
    entryPool().grow(kQueueBlocks);
    int32_t clientId = -1;
    if (CError* error = base->registerClient(this, clientId))
        return CError::add(error, ZYN_HERE, getFullName());
    m_baseConnector = base;
    setClientId(clientId);
    return nullptr;
}

void CParamInterfaceClientConnectorUni::detach()
{
    if (m_baseConnector) {
        m_baseConnector->unregisterClient(clientId());
        // Later requests return 0, and a second detach skips the unregistering.
        m_baseConnector = nullptr;
    }
    CObject::detach();
}

void CParamInterfaceClientConnectorUni::requestResend()
{
    if (m_baseConnector)
        m_baseConnector->resendMissed(clientId());
}

int CParamInterfaceClientConnectorUni::sendToBase(CMemoryBlock& message)
{
    if (!m_baseConnector)
        return 0;
    CMemoryReader reader(message.data(), message.size());
    beginRequest();
    CError* error = m_baseConnector->processClientData(reader);
    // Called on failure too, so the request depth comes down again; messages the base posted
    // meanwhile can run here, after processClientData has released the locks it took.
    endRequest();
    // A sender never learns why: the request simply had no effect.
    const int handled = error ? 0 : 1;
    delete error;
    return handled;
}

} // namespace zyn
