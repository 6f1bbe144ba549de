#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioPreset;
class CError;
class CInputStream;
class COutputStream;

// A named, ordered list of presets it owns; in a session bank the index is
// the host's program number.
class CAudioPresetBank
{
public:
    static constexpr uint32_t kRecordTag = uint32_t('a') | uint32_t('b') << 8 | uint32_t('n') << 16 |
                                           uint32_t('k') << 24;
    // A name and an item count at least, for each preset in a stream.
    static constexpr int64_t kMinPresetBytes = 8;

    CAudioPresetBank() = default;
    // Frees the name, then the presets from the last to the first.
    ~CAudioPresetBank();
    CAudioPresetBank(const CAudioPresetBank&) = delete;
    CAudioPresetBank& operator=(const CAudioPresetBank&) = delete;

    // Name and presets of the other; presets that stay keep their objects.
    void assign(const CAudioPresetBank& other);
    ZYN_MUST_CHECK CError* write(COutputStream& out) const;
    // A preset count the stream cannot hold (negative, or more presets than
    // its bytes) is refused before any preset is made.
    ZYN_MUST_CHECK CError* read(CInputStream& in);
    // One compressed "abnk" record from an embedded resource or a file.
    ZYN_MUST_CHECK CError* readResource(const CString& name);
    // The same from the embedded resources only: a bank the library ships is
    // never taken from whatever folder the host runs in.
    ZYN_MUST_CHECK CError* readEmbedded(const CString& name);

    // Appends an empty preset and returns it.
    CAudioPreset* addPreset();
    // Inserts an empty preset at the index (clamped into 0 .. count) and
    // returns it; the presets from there on move down one place.
    CAudioPreset* insertPreset(int32_t index);
    // Deletes the preset at the index; the later ones move up. An index
    // outside the bank changes nothing.
    void removePreset(int32_t index) { m_presets.removeAt(index); }
    // New presets are empty; surplus ones are deleted from the end.
    void setPresetCount(int32_t count);

    int32_t count() const { return m_presets.count(); }
    CAudioPreset* preset(int32_t index) const { return m_presets[index]; }
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }

private:
    ZYN_MUST_CHECK CError* readRecord(CInputStream& in);

    CPtrArray<CAudioPreset> m_presets;
    CString m_name;
};

} // namespace zyn
