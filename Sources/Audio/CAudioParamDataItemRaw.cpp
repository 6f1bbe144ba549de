/*
 * Streams a raw item as its length followed by its bytes, and hands a stream error up with this
 * place added.
 */
#include "Audio/CAudioParamDataItemRaw.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zyn {

CError* CAudioParamDataItemRaw::write(COutputStream& out) const
{
    CError* e = out.writeInt(uint32_t(m_block.size()));
    // An empty block is written as the length 0 alone.
    if (!e && m_block.size() > 0)
        e = out.write(m_block.data(), m_block.size());
    return e ? CError::add(e, ZYN_HERE) : nullptr;
}

CError* CAudioParamDataItemRaw::read(CInputStream& in)
{
    if (CError* e = in.readBlock(m_block))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
