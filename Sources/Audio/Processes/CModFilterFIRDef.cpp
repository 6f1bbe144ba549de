/*
 * Creates the FIR filter process with non-throwing new; exhausted memory yields null.
 */
#include "Audio/Processes/CModFilterFIRDef.h"

#include "Audio/Processes/CModFilterFIR.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModFilterFIRDef::newProcess() const
{
    return new (std::nothrow) CModFilterFIR();
}

} // namespace zyn
