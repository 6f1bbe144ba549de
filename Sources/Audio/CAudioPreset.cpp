/*
 * Compares, stores and loads a preset, which is a name and a map from item key to a block of
 * bytes. write and read mirror each other: name, item count, then key, size and bytes for each
 * item, so a change to one needs the same change in the other. The first error ends the work and
 * is passed up with this place added. readResource unpacks a compressed record into memory and
 * hands it to read.
 */
#include "Audio/CAudioPreset.h"

#include "Audio/CAudioStreamCount.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"
#include "Core/CResourceReader.h"

#include <cstring>

namespace zyn {

void CAudioPreset::assign(const CAudioPreset& other)
{
    if (&other == this)
        return;
    m_name = other.m_name;
    m_items = other.m_items;
}

bool CAudioPreset::isSameAs(const CAudioPreset& other) const
{
    if (!(m_name == other.m_name))
        return false;
    // Both maps run in ascending key order, so equal contents meet pairwise. If one map has items
    // left at the end, the presets differ.
    auto* x = m_items.begin();
    auto* y = other.m_items.begin();
    for (; x && y; x = m_items.next(x), y = other.m_items.next(y)) {
        const CMemoryBlock& a = x->value;
        const CMemoryBlock& b = y->value;
        if (!(x->key == y->key) || a.size() != b.size() ||
            (a.size() > 0 && std::memcmp(a.data(), b.data(), size_t(a.size())) != 0))
            return false;
    }
    return !x && !y;
}

const CMemoryBlock* CAudioPreset::findItem(const CString& key) const
{
    auto* node = m_items.find(key);
    return node ? &node->value : nullptr;
}

CError* CAudioPreset::write(COutputStream& out) const
{
    CError* e = out.writeString(m_name);
    if (!e)
        e = out.writeInt(uint32_t(m_items.count()));
    for (auto* node = m_items.begin(); node && !e; node = m_items.next(node)) {
        e = out.writeString(node->key);
        if (!e)
            e = out.writeInt(uint32_t(node->value.size()));
        if (!e)
            e = out.write(node->value.data(), node->value.size());
    }
    if (e)
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

CError* CAudioPreset::read(CInputStream& in)
{
    m_items.clear();
    if (CError* e = in.readString(m_name))
        return CError::add(e, ZYN_HERE);
    int32_t count = 0;
    if (CError* e = in.readInt(count))
        return CError::add(e, ZYN_HERE);
    // A count with the top bit set has always read as no items.
    if (count > 0) {
        // With at least 8 bytes for each item, a count of 100 needs 800 bytes in the stream.
        if (CError* e = CAudioStreamCount::check(in, count, kMinItemBytes))
            return CError::add(e, ZYN_HERE);
    }
    for (int32_t i = 0; i < count; ++i) {
        CString key;
        if (CError* e = in.readString(key))
            return CError::add(e, ZYN_HERE);
        // A key that occurs twice finds the same block again, so the later value replaces the
        // earlier one.
        CMemoryBlock& value = m_items.findOrInsert(key)->value;
        int32_t size = 0;
        CError* e = in.readInt(size);
        if (!e)
            e = in.checkBlockCount(size);
        if (e)
            return CError::add(e, ZYN_HERE);
        // The block gets its full size before the bytes are read into it, which is why the size is
        // checked against the stream first.
        value.set(nullptr, size);
        if (size > 0) {
            if (CError* e2 = in.read(value.data(), size))
                return CError::add(e2, ZYN_HERE);
        }
    }
    return nullptr;
}

CError* CAudioPreset::readResource(const CString& name)
{
    CResourceReader reader;
    if (CError* e = reader.open(name))
        return CError::add(e, ZYN_HERE);
    CMemoryBlock content;
    if (CError* e = reader.readCompressedData(content, kRecordTag))
        return CError::add(e, ZYN_HERE);
    // The reader works on the memory of content, which must stay alive and unchanged until read
    // returns.
    CMemoryReader in(content.data(), content.size());
    if (CError* e = read(in))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

void splitBankPresetName(const CString& name, CString& bank, CString& preset)
{
    // Only the first colon splits: "ab:cd:e" gives "ab" and "cd:e". For ":x" the bank is empty and
    // the preset is "x".
    const int32_t colon = name.find(':');
    bank = colon > 0 ? name.mid(0, colon) : CString();
    preset = colon < 0 ? name : name.mid(colon + 1);
    // Empty parts keep the name's width too.
    if (name.isWide()) {
        bank.widen();
        preset.widen();
    }
}

} // namespace zyn
