#pragma once

#include "Core/CApplicationDataBridge.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CInputStream;

// The element "audio:cctable": which parameter each MIDI controller number
// names, loaded once from the local store's item "ccmap". Nothing applies
// controller values yet; later writes of the item do not change the table.
class CAudioCCTable : public CObject
{
public:
    static constexpr int32_t kControllers = 128;

    CAudioCCTable();
    ~CAudioCCTable() override;

    ZYN_MUST_CHECK CError* initChilds() override;
    void deinit() override;

    // Null when the controller is not mapped or out of range.
    CAudioParam* entry(int32_t controller);

private:
    class CItemBridge : public CApplicationDataBridge<CAudioCCTable>
    {
    public:
        void notify(const CBridgeNotification*) override {}
    };

    // Table lock held; the mappings read before a failure stay.
    ZYN_MUST_CHECK CError* readMappings(CInputStream& in);

    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CAudioParam* m_entries[kControllers] = {};
    CItemBridge m_bridge;
};

} // namespace zyn
