#pragma once

#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// The element "audio:process-link": one connection inside a container
// definition, from an output port of a source process to an input port of a
// destination process. "*" names the container itself. Only links of state
// -1 are ever connected; other states are kept for definitions that select
// them.
class CAudioProcessLinkDef : public CObject
{
public:
    static constexpr int32_t kDefaultState = -1;

    CAudioProcessLinkDef() = default;

    ZYN_MUST_CHECK CError* init() override;

    int32_t stateId() const { return m_stateId; }
    const CArray<int32_t>& bypassStateIds() const { return m_bypassStateIds; }
    const CString& srcProcess() const { return m_srcProcess; }
    int32_t srcPort() const { return m_srcPort; }
    const CString& dstProcess() const { return m_dstProcess; }
    int32_t dstPort() const { return m_dstPort; }

private:
    // A port reference: the process name, optionally "/" and the port.
    struct PortRef
    {
        const char* attrName;
        const char* portError;
        const char* nameError;
    };
    ZYN_MUST_CHECK CError* readPortRef(const PortRef& ref, CString& process, int32_t& port);

    int32_t m_stateId = kDefaultState;
    CArray<int32_t> m_bypassStateIds;
    CString m_srcProcess;
    int32_t m_srcPort = 0;
    CString m_dstProcess;
    int32_t m_dstPort = 0;
};

} // namespace zyn
