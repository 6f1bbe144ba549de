#pragma once

#include "Core/CMemoryBlock.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// The stored state of the parameters of one registry: item key (the name
// relative to the registry) to the parameter's state block. The name is the
// registry's id, a colon and the preset's own name. No lock: a registry's
// presets are guarded by the registry.
class CAudioPreset
{
public:
    // Tag of the compressed record of a preset resource or file.
    static constexpr uint32_t kRecordTag = uint32_t('a') | uint32_t('p') << 8 | uint32_t('r') << 16 |
                                           uint32_t('s') << 24;
    // A key and a size at least, for each item in a stream.
    static constexpr int64_t kMinItemBytes = 8;

    CAudioPreset() = default;
    CAudioPreset(const CAudioPreset& other) { assign(other); }
    CAudioPreset& operator=(const CAudioPreset& other)
    {
        assign(other);
        return *this;
    }
    ~CAudioPreset() = default;

    // Name and items of the other.
    void assign(const CAudioPreset& other);
    // The same name and the same items, byte for byte.
    bool isSameAs(const CAudioPreset& other) const;
    // The preset record: name, item count, items in ascending key order.
    ZYN_MUST_CHECK CError* write(COutputStream& out) const;
    // Replaces the content by a record from the stream. A negative item count
    // reads as none; a count or size the stream cannot hold is refused before
    // anything is reserved for it. After a failure the content is partial.
    ZYN_MUST_CHECK CError* read(CInputStream& in);
    // One compressed "aprs" record from an embedded resource or, when the
    // name is none, a file (the preset manager's files).
    ZYN_MUST_CHECK CError* readResource(const CString& name);

    // Routing compatibility of a routing preset: false when it pairs
    // channels as mid/side and that is not allowed, or uses a side-chain input
    // that is not present.
    bool isRoutingCompatible(bool midSideAllowed, bool sideChainPresent) const;
    // Reads a state block: mode 0 and 2, any element of group 0 non-zero;
    // mode 1, any element of group 0 other than its own index. False for a
    // block that does not read.
    static bool testRoutingItem(const CMemoryBlock& item, int32_t mode);

    CStringMap<CMemoryBlock>& items() { return m_items; }
    const CStringMap<CMemoryBlock>& items() const { return m_items; }
    const CMemoryBlock* findItem(const CString& key) const;
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }

private:
    CStringMap<CMemoryBlock> m_items;
    CString m_name;
};

// Splits a full preset name at its first ':' into the registry id and the
// preset's own name; without ':' the id is empty and the whole name is the
// preset's.
void splitBankPresetName(const CString& name, CString& bank, CString& preset);

} // namespace zyn
