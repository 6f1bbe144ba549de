/*
 * Fills a table from controller number to parameter out of a stored item and answers lookups from
 * it. Initialisation attaches the bridge, then clears the table and parses the item under the same
 * lock that lookups take. Both deinit and the destructor detach the bridge from the store.
 */
#include "Audio/CAudioCCTable.h"

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"

namespace zyn {

namespace {

const char kItemName[] = "ccmap";

// Every mapping holds at least a controller number and a string count.
constexpr int64_t kMinMappingBytes = 8;

} // namespace

CAudioCCTable::CAudioCCTable()
{
    m_bridge.owner = this;
}

CAudioCCTable::~CAudioCCTable()
{
    // Covers an object that is destroyed without a deinit.
    m_bridge.attach(nullptr, nullptr);
}

CError* CAudioCCTable::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    const CString item(kItemName);
    CLocalData& store = CLocalData::instance();
    m_bridge.attach(&store, &item);
    // Held through the clearing and the whole parse, so a lookup never meets a half-filled table.
    CCriticalSectionLock hold(m_lock);
    for (CAudioParam*& entry : m_entries)
        entry = nullptr;
    CMemoryBlock value;
    store.read(item, value, CApplicationData::kTypeData, false);
    if (value.isEmpty())
        return nullptr;
    CMemoryReader in(value.data(), value.size());
    // A broken item is logged instead of returned, so initialisation still succeeds with the
    // mappings read up to the failure.
    if (CError* error = readMappings(in))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    return nullptr;
}

CError* CAudioCCTable::readMappings(CInputStream& in)
{
    int32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    if (CError* e = CAudioStreamCount::check(in, count, kMinMappingBytes))
        return CError::add(e, ZYN_HERE);
    // Mappings name parameters of this instance's collector; an unknown name
    // maps nothing, and reading the table never creates a parameter.
    CAudioParamCollector* collector = dynamic_cast<CAudioParamCollector*>(findObject("^param-collector"));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t controller = 0;
        CString path;
        if (CError* e = in.readInt(controller))
            return CError::add(e, ZYN_HERE);
        if (CError* e = in.readString(path))
            return CError::add(e, ZYN_HERE);
        // Tested only after both fields are read, so that a skipped mapping leaves the stream at
        // the start of the next one.
        if (controller >= uint32_t(kControllers))
            continue;
        CAudioParam* param = collector ? collector->findParam(path) : nullptr;
        // When a controller is listed twice the later known name wins; an unknown name leaves the
        // earlier entry in place.
        if (param)
            m_entries[controller] = param;
    }
    return nullptr;
}

void CAudioCCTable::deinit()
{
    m_bridge.attach(nullptr, nullptr);
    CObject::deinit();
}

CAudioParam* CAudioCCTable::entry(int32_t controller)
{
    if (controller < 0 || controller >= kControllers)
        return nullptr;
    CCriticalSectionLock hold(m_lock);
    return m_entries[controller];
}

} // namespace zyn
