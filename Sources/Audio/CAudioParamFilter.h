#pragma once

#include "Core/CCheckedObject.h"

namespace zyn {

class CAudioParam;
struct CAudioParamChange;
struct CAudioParamChangeContext;

// Keeps destination parameters computed from source parameters. A source
// calls processChange for every change applied to it, after the change has
// reached its storage and with its lock held.
class CAudioParamFilter : public CCheckedObject
{
public:
    void processChange(CAudioParam* changed, const CAudioParamChange& change, const CAudioParamChangeContext& context);

protected:
    // Computes and writes the destinations. The context carries no undo
    // item: computed values follow their sources and are never undo steps.
    virtual void onSourceChange(CAudioParam* changed, const CAudioParamChange& change,
                                const CAudioParamChangeContext& context);
};

} // namespace zyn
