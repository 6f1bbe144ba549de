#pragma once

#include "Audio/CStringPair.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"

namespace zyn {

// The element "audio:param-remap": pairs of parameter names, each name of
// the owning process standing for another parameter (usually one shared with
// other processes). Both names are relative to the process; they are
// resolved when the process is created.
class CAudioParamRemapDef : public CObject
{
public:
    CAudioParamRemapDef() = default;

    // Reads the pair of "orig" and "new", then the blank-separated
    // "orig=new" pairs of each "content" child's "value".
    ZYN_MUST_CHECK CError* initChilds() override;

    // Appends an empty pair and hands it out to be filled.
    CStringPair* addPair();

    const CPtrArray<CStringPair>& pairs() const { return m_pairs; }

private:
    ZYN_MUST_CHECK CError* readContent(const CString& value);

    CPtrArray<CStringPair> m_pairs;
};

} // namespace zyn
