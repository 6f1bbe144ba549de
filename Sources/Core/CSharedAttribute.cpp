/*
 * Keeps one attribute of an object in step with a named string item of an application-data store.
 * init reads the names, attaches the bridge and loads the first value; later store writes come
 * back through the bridge as "update", which reads the item again. storeValue only writes the
 * store and relies on that same path to change the attribute.
 */
#include "Core/CSharedAttribute.h"

#include "Core/CApplicationData.h"
#include "Core/CClassInfo.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zyn {

CSharedAttribute::CSharedAttribute()
{
    m_bridge.owner = this;
}

CSharedAttribute::~CSharedAttribute()
{
    // Covers an object destroyed without deinit, for example after init failed past the attach.
    m_bridge.attach(nullptr, nullptr);
}

CError* CSharedAttribute::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (getAttrBool("is-global"))
        m_store = &CGlobalData::instance();
    else
        m_store = &CLocalData::instance();
    m_attachedAttrName = getAttrString("attribute");
    if (m_attachedAttrName.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CSharedAttribute_init_NoAttribute No attached attribute name specified.");
    m_dataName = getAttrString("data-name");
    if (m_dataName.isEmpty())
        m_dataName = getAttrString("name");
    m_defaultValue = getAttrString("def-value");
    // Attached once the item name is settled but before the first load, so a write landing between
    // the two still posts an update.
    m_bridge.attach(m_store, &m_dataName);
    if (CError* error = update())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CSharedAttribute::deinit()
{
    // Detached before the base class tears down, so later store writes no longer post to this
    // object.
    m_bridge.attach(nullptr, nullptr);
    CObject::deinit();
}

CError* CSharedAttribute::update()
{
    // Until init has picked a store there is nothing to load, and the event counts as handled.
    if (!m_store)
        return nullptr;
    const CString value = CApplicationData::readString(*m_store, m_dataName, m_defaultValue);
    if (CError* error = setAttrVerbatim(m_attachedAttrName, value, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSharedAttribute::storeValue(const CString& text)
{
    if (!m_store)
        return nullptr;
    CMemoryWriteBuffer buffer;
    if (CError* error = buffer.writeString(text))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    CMemoryBlock value;
    buffer.getData(value, true);
    // A write that did not reach the file notifies nobody, so the value
    // would silently not change: the caller is told.
    if (CError* error = m_store->write(m_dataName, value, this, CApplicationData::kTypeString))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CSharedAttribute::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    // The name must match the one the bridge posts.
    info.setEventHandler("update", ZYN_EVENT_THUNK(CSharedAttribute, update));
}

} // namespace zyn
