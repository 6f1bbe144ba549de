/*
 * Keeps a list of presets and stores or loads it as a bank name, a preset count and the presets in
 * order, each in its own record format. The loading paths meet in readRecord, which unpacks a
 * compressed record into memory and passes it to read; they differ only in where the bytes come
 * from. Position in the list is part of the data, so resizing works at the end and leaves the
 * earlier presets in place.
 */
#include "Audio/CAudioPresetBank.h"

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioStreamCount.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"
#include "Core/CResourceMap.h"
#include "Core/CResourceReader.h"

namespace zyn {

CAudioPresetBank::~CAudioPresetBank()
{
    m_name = CString();
    m_presets.clear();
}

void CAudioPresetBank::setPresetCount(int32_t count)
{
    if (count < 0)
        count = 0;
    while (m_presets.count() < count)
        m_presets.add(new CAudioPreset());
    while (m_presets.count() > count) {
        // The pointer is saved and the array shortened before the delete, because setCount does
        // not free what it drops and the array should not hold a deleted preset.
        CAudioPreset* last = m_presets[m_presets.count() - 1];
        m_presets.setCount(m_presets.count() - 1);
        delete last;
    }
}

CAudioPreset* CAudioPresetBank::addPreset()
{
    return m_presets.add(new CAudioPreset());
}

CAudioPreset* CAudioPresetBank::insertPreset(int32_t index)
{
    return m_presets.insertAt(index, new CAudioPreset());
}

void CAudioPresetBank::assign(const CAudioPresetBank& other)
{
    if (&other == this)
        return;
    m_name = other.m_name;
    // After this both banks have the same count, so each index below is valid in both.
    setPresetCount(other.count());
    for (int32_t i = 0; i < count(); ++i)
        m_presets[i]->assign(*other.m_presets[i]);
}

CError* CAudioPresetBank::write(COutputStream& out) const
{
    CError* e = out.writeString(m_name);
    if (!e)
        e = out.writeInt(uint32_t(m_presets.count()));
    for (int32_t i = 0; i < m_presets.count() && !e; ++i)
        e = m_presets[i]->write(out);
    if (e)
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioPresetBank::read(CInputStream& in)
{
    if (CError* e = in.readString(m_name))
        return CError::add(e, ZYN_HERE);
    int32_t presets = 0;
    if (CError* e = in.readInt(presets))
        return CError::add(e, ZYN_HERE);
    // Checked before any preset is made: a count with the top bit set, or
    // more presets than the stream's bytes can hold, is damage.
    if (CError* e = CAudioStreamCount::check(in, presets, kMinPresetBytes)) {
        // The error from the check is freed and replaced by one that tells the user the bad count.
        // It is owned here and would leak without the delete.
        delete e;
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioPresetBank_read_InvalidCount Invalid preset count %1 in bank data.",
                           CString::fromInt(presets));
    }
    // Presets already in the bank are reused, and each one's read clears its old items first.
    // Reading 3 presets into a bank of 5 deletes the last 2 and refills the others.
    setPresetCount(presets);
    for (int32_t i = 0; i < presets; ++i) {
        if (CError* e = m_presets[i]->read(in))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

CError* CAudioPresetBank::readRecord(CInputStream& in)
{
    // The unpacked bytes have to outlive the reader below, which reads from them directly.
    CMemoryBlock content;
    if (CError* e = in.readCompressedData(content, kRecordTag))
        return CError::add(e, ZYN_HERE);
    CMemoryReader reader(content.data(), content.size());
    if (CError* e = read(reader))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioPresetBank::readResource(const CString& name)
{
    CResourceReader reader;
    if (CError* e = reader.open(name))
        return CError::add(e, ZYN_HERE);
    if (CError* e = readRecord(reader))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioPresetBank::readEmbedded(const CString& name)
{
    CResourceMap::SPayload payload;
    // A missing name ends here with an error; unlike readResource, there is no attempt to open a
    // file.
    if (!CResourceMap::find(name, payload))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioPresetBank_readEmbedded_NotFound No embedded bank '%1'.", name);
    CMemoryReader reader(payload.data, payload.size);
    if (CError* e = readRecord(reader))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
