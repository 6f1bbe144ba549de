/*
 * Binds the message names the base accepts to the methods that run them. The names are a contract
 * with CParamInterfaceClient, which puts the same strings at the head of its requests: a name
 * changed on one side alone leaves that request without its handler. The fields behind a name are
 * not described here; the client method that writes the request fixes their order.
 */
#include "Audio/CParamInterfaceBase.h"

#include "Core/CClassInfo.h"

namespace zyn {

// The requests the base answers, in the order of its handlers.
void CParamInterfaceBase::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    // The undo id is made by the client and is the first field of this request and the next two,
    // so none of them has to send an id back.
    info.setEventHandler("create-undo-data", ZYN_EVENT_THUNK(CParamInterfaceBase, createUndoData));
    info.setEventHandler("remove-undo-data", ZYN_EVENT_THUNK(CParamInterfaceBase, removeUndoData));
    info.setEventHandler("submit-undo-data", ZYN_EVENT_THUNK(CParamInterfaceBase, submitUndoData));
    info.setEventHandler("request-undo-history", ZYN_EVENT_THUNK(CParamInterfaceBase, requestUndoHistory));
    info.setEventHandler("set-undo-history-pos", ZYN_EVENT_THUNK(CParamInterfaceBase, setUndoHistoryPos));
    // Carries the parameter's name and the new listener id; "change-param" and "reset-param" then
    // identify the parameter by that id alone.
    info.setEventHandler("listen-param", ZYN_EVENT_THUNK(CParamInterfaceBase, listenParam));
    info.setEventHandler("unlisten-param", ZYN_EVENT_THUNK(CParamInterfaceBase, unlistenParam));
    info.setEventHandler("change-param", ZYN_EVENT_THUNK(CParamInterfaceBase, changeParam));
    info.setEventHandler("reset-param", ZYN_EVENT_THUNK(CParamInterfaceBase, resetParam));
    info.setEventHandler("listen-registry", ZYN_EVENT_THUNK(CParamInterfaceBase, listenRegistry));
    info.setEventHandler("unlisten-registry", ZYN_EVENT_THUNK(CParamInterfaceBase, unlistenRegistry));
    info.setEventHandler("set-current-program", ZYN_EVENT_THUNK(CParamInterfaceBase, setCurrentProgram));
    info.setEventHandler("rename-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, renamePreset));
    info.setEventHandler("activate-factory-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, activateFactoryPreset));
    info.setEventHandler("activate-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, activatePreset));
    info.setEventHandler("request-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, requestPreset));
    info.setEventHandler("request-bank", ZYN_EVENT_THUNK(CParamInterfaceBase, requestBank));
    info.setEventHandler("set-default-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, setDefaultPreset));
    info.setEventHandler("activate-default-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, activateDefaultPreset));
    // The client turns the outcome of this request into a bool, so an error from the handler makes
    // its exchangeShadowPreset return false.
    info.setEventHandler("exchange-shadow-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, exchangeShadowPreset));
    info.setEventHandler("update-shadow-preset", ZYN_EVENT_THUNK(CParamInterfaceBase, updateShadowPreset));
}

} // namespace zyn
