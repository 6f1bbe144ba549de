#pragma once

#include "Core/CObject.h"
#include "Core/CSharedAttributeBridge.h"
#include "Core/MustCheck.h"

namespace zyn {

class CApplicationData;
class CClassInfo;

// Element "core:shared-attribute": one of its own attributes ("attribute")
// carries the value of a "dstr" item of an application-data store (the
// vendor's when "is-global" is true, else the product's). The item is named
// by "data-name", or like the element. It reloads whenever any writer, in
// any tree or instance of the process, stores that item. Stored values are
// user text: they are set verbatim, never expanded as value references.
class CSharedAttribute : public CObject
{
public:
    CSharedAttribute();
    ~CSharedAttribute() override;

    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;
    // Handler of "update": reloads the value from the store.
    ZYN_MUST_CHECK virtual CError* update();

    // Writes a new value to the store; the attribute follows when the
    // store's notice comes back as "update".
    ZYN_MUST_CHECK CError* storeValue(const CString& text);

    const CString& dataName() const { return m_dataName; }
    CApplicationData* store() const { return m_store; }

    static void registerHandlers(CClassInfo& info);

private:
    CSharedAttributeBridge m_bridge;
    CApplicationData* m_store = nullptr;
    CString m_attachedAttrName;
    CString m_dataName;
    CString m_defaultValue;
};

} // namespace zyn
