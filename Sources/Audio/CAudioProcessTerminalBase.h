#pragma once

#include "Audio/CAudioProcessBase.h"

#include <cstdint>

namespace zyn {

class CAudioParamAllocDef;

// The base of the modules that read their inputs through channel slots
// fed by exactly one link each in the common case: their preparation then
// walks the flat lists instead of the ports.
class CAudioProcessTerminalBase : public CAudioProcessBase
{
public:
    // Module parameter keys are below this.
    static constexpr int32_t kMaxModuleKeys = 32;

    // The block preparation, through the flat lists while the fast path
    // holds; the same result as the general one.
    int32_t prepareRun();

    // Gives the binding of the module parameter under the key; a key without
    // one is written to the trace and leaves `param` alone.
    virtual void regModuleParam(uint32_t key, CAudioProcessParam** param);
    // For each wanted channel (a slot of some port), the slot of port
    // `portIndex` with the same channel number and id; with one wanted
    // channel, failing that, the last slot of the same id. Null where none
    // is found or the port does not exist; nothing for n below 1.
    virtual void getInputBuffers(CAudioChannelDesc** results[], CAudioChannelDesc* const* const wanted[], int32_t n,
                                 int32_t portIndex);

    // Binds a reservation the module found in its definition itself.
    using CAudioProcessBase::bindParam;
    void bindParam(const CAudioParamAllocDef* entry, CAudioProcessParam** param, uint32_t* changeMask)
    {
        bindParamEntry(entry, param, changeMask);
    }

    // Registers the binding a module parameter key reads; false for a key
    // out of range.
    bool setModuleParam(uint32_t key, CAudioProcessParam* param);

private:
    CAudioProcessParam* m_moduleParams[kMaxModuleKeys] = {};
};

} // namespace zyn
