#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;
class CInputStream;

// The editor object that takes the visualisation messages the interface
// client receives (the editor's viz exchange). The payload readers get the
// client's message reader, positioned after the name.
class CAudioInterfaceVizProcessor : public CCheckedObject
{
public:
    // Visualisation data is being produced again.
    virtual void startViz() = 0;
    // The audio side stopped producing it.
    virtual void stopViz() = 0;
    // What was received so far is to be dropped.
    virtual void clearClient() = 0;
    ZYN_MUST_CHECK virtual CError* vizData(CInputStream& in) = 0;
    ZYN_MUST_CHECK virtual CError* exportSlotNames(CInputStream& in) = 0;
    // Updates per second the processor asks for.
    virtual double getVizRate() = 0;
};

} // namespace zyn
