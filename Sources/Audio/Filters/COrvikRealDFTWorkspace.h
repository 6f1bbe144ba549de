#pragma once

#include "Audio/COrvikContextWorkspace.h"
#include "Core/CIntMap.h"

#include <cstdint>

namespace zyn {

class COrvikContext;
class OrvikRealDFTSetup;

// The context's pool of prepared real transforms, kept per order so that
// users of equal lengths share the descriptions and nothing is prepared
// twice. A user borrows a setup and gives it back; the workspace deletes
// the setups it holds when the context is destroyed.
class COrvikRealDFTWorkspace : public COrvikContextWorkspace
{
public:
    explicit COrvikRealDFTWorkspace(COrvikContext* context) : m_context(context) {}
    ~COrvikRealDFTWorkspace() override;

    // The context's workspace, created on first use; null only when memory
    // for it cannot be had.
    static COrvikRealDFTWorkspace* get(COrvikContext* context);

    // A free setup of that order, prepared when none is free; null when it
    // cannot be prepared.
    OrvikRealDFTSetup* acquireSetup(int32_t order);
    // Takes a lent setup back into the pool of its order, without
    // allocating. A setup this workspace never lent is deleted.
    void releaseSetup(OrvikRealDFTSetup* setup);

private:
    COrvikContext* m_context;
    // Order -> first free setup, chained by the setups' links.
    CIntMap<OrvikRealDFTSetup*> m_free;
};

} // namespace zyn
