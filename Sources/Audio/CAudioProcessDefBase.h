#pragma once

#include "Audio/CAudioParamDefEntry.h"
#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioParamAllocDef;
class CAudioParamCollector;
class CAudioParamFilterDef;
class CAudioParamRemapDef;
class CAudioProcessBase;
struct CAudioCreationContext;

// The base of every process definition: the container "audio:process-def"
// and the module definitions. It reads the attributes every process shares
// and gathers the parameter definitions, reservations, remappings and
// parameter filters among its children. Read-only once its children are
// initialised; processes of every instance are created from it.
class CAudioProcessDefBase : public CObject
{
public:
    // The kind of instance createProcess makes.
    struct SCreateFlags
    {
        // A copy inside a stacked container: never a stacked container
        // itself, and it registers nothing of its own.
        bool stackInstance = false;
        // Its bindings follow its own group (inside a stack).
        bool groupBinding = false;
        // Never a multiband container (a band or a stage of one); it
        // registers nothing of its own.
        bool multibandInstance = false;
    };

    CAudioProcessDefBase() = default;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;

    // The definition's own process, owned by the caller; null for a
    // definition without a process class of its own.
    virtual CAudioProcessBase* newProcess() const { return nullptr; }

    // Installs the description of every global parameter definition in the
    // collector's parameter of the process's name, unless the collector
    // remaps that name. The rewritten defaults reach the processes as
    // immediate events at time.
    void registerParams(const CString& processPath, CAudioParamCollector& collector, double time) const;

    // Makes, names, registers, binds and initialises a process of this
    // definition as the instance `name`. Only a process made whole reaches
    // *owner, replacing (and deleting) what it held; on an error the owner
    // keeps what it held. An inner instance of a stacked or multiband
    // container registers nothing of its own: its container did.
    ZYN_MUST_CHECK CError* createProcess(CAudioProcessBase** owner, const CString& name,
                                         const CAudioCreationContext& context, double time, int32_t group,
                                         int32_t element, const SCreateFlags& flags) const;
    // The same for an owning pointer.
    ZYN_MUST_CHECK CError* createProcess(std::unique_ptr<CAudioProcessBase>& owner, const CString& name,
                                         const CAudioCreationContext& context, double time, int32_t group,
                                         int32_t element, const SCreateFlags& flags) const;

    const CString& multibandFreqParam() const { return m_multibandFreqParam; }
    const CString& multibandCountParam() const { return m_multibandCountParam; }
    const CString& stackParam() const { return m_stackParam; }
    bool isStacked() const { return m_isStacked; }
    bool isSmoothUpdate() const { return m_isSmoothUpdate; }
    int32_t stackIndexShift() const { return m_stackIndexShift; }
    bool isMultiband() const { return m_isMultiband; }
    bool isTerminalWhole() const { return m_isTerminalWhole; }
    bool isChannelStack() const { return m_isChannelStack; }
    bool isPrototype() const { return m_isPrototype; }
    bool isOutOfOrder() const { return m_isOutOfOrder; }
    bool isGroup0() const { return m_isGroup0; }
    bool isElement0() const { return m_isElement0; }
    int32_t bypassStateId() const { return m_bypassStateId; }
    bool useAllParamGroups() const { return m_useAllParamGroups; }
    bool useAllParamElements() const { return m_useAllParamElements; }
    bool useTimeShift() const { return m_useTimeShift; }
    bool isWeightedInput() const { return m_isWeightedInput; }

    // Reservations by their "index", in index order.
    const CIntMap<CAudioParamAllocDef*>& reservations() const { return m_reservations; }
    const CArray<CAudioParamRemapDef*>& remappings() const { return m_remappings; }
    const CArray<CAudioParamFilterDef*>& paramFilters() const { return m_paramFilters; }
    // The "index" of each reservation named in "smooth-update-params".
    const CArray<int32_t>& smoothUpdateIndices() const { return m_smoothUpdateIndices; }
    const CPtrArray<CAudioParamDefEntry>& paramEntries() const { return m_paramEntries; }

private:
    // The process class of this definition for the given instance kind.
    CAudioProcessBase* chooseProcess(const SCreateFlags& flags) const;
    // Remappings, global parameters and filters for a new outer instance.
    ZYN_MUST_CHECK CError* registerWith(CAudioProcessBase* process, const CString& name,
                                        CAudioParamCollector* collector, double time) const;
    void addParamEntry(CAudioParamDef* def, const CString& prefix);
    ZYN_MUST_CHECK CError* checkRemapCycles() const;

    CString m_multibandFreqParam;
    CString m_multibandCountParam;
    CString m_stackParam;
    bool m_isStacked = false;
    bool m_isSmoothUpdate = false;
    int32_t m_stackIndexShift = 0;
    bool m_isMultiband = false;
    bool m_isTerminalWhole = false;
    bool m_isChannelStack = false;
    bool m_isPrototype = false;
    bool m_isOutOfOrder = false;
    bool m_isGroup0 = false;
    bool m_isElement0 = false;
    int32_t m_bypassStateId = 0;
    bool m_useAllParamGroups = false;
    bool m_useAllParamElements = false;
    bool m_useTimeShift = false;
    bool m_isWeightedInput = false;

    CIntMap<CAudioParamAllocDef*> m_reservations;
    CArray<CAudioParamRemapDef*> m_remappings;
    CArray<CAudioParamFilterDef*> m_paramFilters;
    CArray<int32_t> m_smoothUpdateIndices;
    CPtrArray<CAudioParamDefEntry> m_paramEntries;
};

// The full dotted name of a parameter name written in a definition, relative
// to the process path ownerPath: a leading "/" makes it absolute, each
// leading "^" steps up one level. Writes it into out and returns out.
CString& resolveParamName(CString& out, const CString& name, const CString& ownerPath);

} // namespace zyn
