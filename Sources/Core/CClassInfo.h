#pragma once

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CEventHandler.h"
#include "Core/CStringMap.h"

namespace zyn {

// The handlers of one registered element tag: attribute name to attribute
// handler, event or command name to event handler. Filled once at start-up
// by the class's handler-table function, then only read.
class CClassInfo
{
public:
    CStringMap<CAttrHandlerThunk> attrHandlers;
    CStringMap<CEventHandler> eventHandlers;

    CEventHandler& findOrInsertEvent(const CString& name) { return eventHandlers.findOrInsert(name)->value; }
    void setAttrHandler(const CString& name, CAttrHandlerThunk thunk) { attrHandlers.findOrInsert(name)->value = thunk; }
    void setEventHandler(const CString& name, CEventThunk thunk)
    {
        CEventHandler& entry = findOrInsertEvent(name);
        entry = CEventHandler{thunk, nullptr, 0};
    }
    void setEventHandler(const CString& name, CEventDataThunk thunk)
    {
        CEventHandler& entry = findOrInsertEvent(name);
        entry = CEventHandler{nullptr, thunk, 1};
    }

    // The class info of roots and of plain objects made for unregistered tags.
    static CClassInfo& defaultInfo();
};

} // namespace zyn

// Handler thunks: each calls the named operation of the class and adds a
// location line of the class's source to an error, without context. Used in
// handler-table functions:
//   info.setAttrHandler("font-name", ZYN_ATTR_THUNK(CFontObject, attrFontName));
//   info.setEventHandler("tick", ZYN_EVENT_THUNK(CTimerView, onTick));
//   info.setEventHandler("update", ZYN_EVENT_DATA_THUNK(CShared, onUpdate));
#define ZYN_ATTR_THUNK(Class, method)                                                      \
    static_cast<::zyn::CAttrHandlerThunk>([](::zyn::CObject* o, ::zyn::CAttrValue& v) {    \
        ::zyn::CError* e = static_cast<Class*>(o)->method(v);                              \
        return e ? ::zyn::CError::add(e, ZYN_HERE) : nullptr;                              \
    })
#define ZYN_EVENT_THUNK(Class, method)                                                     \
    static_cast<::zyn::CEventThunk>([](::zyn::CObject* o) {                                \
        ::zyn::CError* e = static_cast<Class*>(o)->method();                               \
        return e ? ::zyn::CError::add(e, ZYN_HERE) : nullptr;                              \
    })
#define ZYN_EVENT_DATA_THUNK(Class, method)                                                \
    static_cast<::zyn::CEventDataThunk>([](::zyn::CObject* o, ::zyn::CAttrMap& a) {        \
        ::zyn::CError* e = static_cast<Class*>(o)->method(a);                              \
        return e ? ::zyn::CError::add(e, ZYN_HERE) : nullptr;                              \
    })
