#pragma once

#include "Audio/CAudioParamHostEditSink.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamUndoItem;
class CParamInterfaceBase;

// The host's edits of one editor request, for its duration on the calling
// thread: each host parameter the request changes has its edit begun before
// the host learns the new value. Within an open undo step the step notes
// the element and ends its edit when it is submitted or removed, as it does
// for the elements a "change-param" touches; without one, the edits end when
// the request is done. So every edit from the editor reaches the host as
// begin, automate, end, whatever path it takes to the parameters.
class CParamInterfaceHostEdits : public CAudioParamHostEditSink
{
public:
    // The owner's lock is held while a step is given, and for as long as
    // this lives.
    CParamInterfaceHostEdits(CParamInterfaceBase& owner, CAudioParamUndoItem* step);
    // Ends the edits begun without a step.
    ~CParamInterfaceHostEdits() override;

    void willAutomate(CAudioParam* param, int32_t group, int32_t element) override;

private:
    struct Begun
    {
        CAudioParam* param;
        int32_t group;
        int32_t element;
    };

    CParamInterfaceBase& m_owner;
    CAudioParamUndoItem* m_step;
    CArray<Begun> m_begun;
    CInstall m_install;
};

} // namespace zyn
