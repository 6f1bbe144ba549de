
/*
 * Ties the element names of the audio side to the classes that implement them, as one constant
 * table. The table is handed to the core's registration in a single call, or read directly through
 * the row accessor. Nothing here creates an element or keeps state of its own; the includes are
 * needed because each row names a concrete class, so a new element takes both an include and a
 * row.
 */
#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilterMBDef.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/COrvikContextObject.h"
#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Audio/Converters/CAudioParamConverterFreq.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Audio/Converters/CAudioParamConverterTime.h"
#include "Audio/Filters/CAudioFilterFIRSplineGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterGenArrayItem.h"
#include "Audio/Processes/CModBypassDef.h"
#include "Audio/Processes/CModFilterFIRDef.h"
#include "Audio/Processes/CModGainDef.h"
#include "Audio/Processes/CModMSCoderDef.h"
#include "Audio/Processes/CModNodeDef.h"
#include "Audio/Processes/CModOutputDef.h"
#include "Audio/Processes/CModRouterDef.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zyn {

namespace {

// Each row gives the element name, the class made for it and a second class, which is CObject
// except for the enum converter and the two interface elements, where the class names itself. Rows
// are registered from top to bottom. The row of nulls has to stay last: it carries no factory and
// so marks the end, and a row placed below it would not be reached.
const CElementClassRow kRows[] = {
    ZYN_ELEMENT("audio:cvt-enum", CAudioParamConverterEnum, CAudioParamConverterEnum),
    ZYN_ELEMENT("audio:cvt-real", CAudioParamConverterReal, CObject),
    ZYN_ELEMENT("audio:cvt-text", CAudioParamConverterText, CObject),
    ZYN_ELEMENT("audio:cvt-freq", CAudioParamConverterFreq, CObject),
    ZYN_ELEMENT("audio:cvt-gain", CAudioParamConverterGain, CObject),
    ZYN_ELEMENT("audio:cvt-time", CAudioParamConverterTime, CObject),
    ZYN_ELEMENT("audio:orvik-context", COrvikContextObject, CObject),
    ZYN_ELEMENT("audio:audio-env", CAudioEnv, CObject),
    ZYN_ELEMENT("audio:param-collector", CAudioParamCollector, CObject),
    ZYN_ELEMENT("audio:param-registry", CAudioParamRegistry, CObject),
    ZYN_ELEMENT("audio:ext-param", CAudioExtParam, CObject),
    ZYN_ELEMENT("audio:ext-param-list", CAudioExtParamList, CObject),
    ZYN_ELEMENT("audio:cctable", CAudioCCTable, CObject),
    ZYN_ELEMENT("audio:param", CAudioParamDef, CObject),
    ZYN_ELEMENT("audio:param-alloc", CAudioParamAllocDef, CObject),
    ZYN_ELEMENT("audio:param-remap", CAudioParamRemapDef, CObject),
    ZYN_ELEMENT("audio:param-filter-mb", CAudioParamFilterMBDef, CObject),
    ZYN_ELEMENT("audio:process-link", CAudioProcessLinkDef, CObject),
    ZYN_ELEMENT("audio:process-def", CAudioProcessDef, CObject),
    ZYN_ELEMENT("audio:fltgen-firspline", CAudioFilterFIRSplineGen, CObject),
    ZYN_ELEMENT("audio:fltgen-array", CAudioFilterGenArray, CObject),
    ZYN_ELEMENT("audio:fltgen-array-item", CAudioFilterGenArrayItem, CObject),
    ZYN_ELEMENT("audio:viz-collector", CAudioVizCollector, CObject),
    ZYN_ELEMENT("audio:modBypass", CModBypassDef, CObject),
    ZYN_ELEMENT("audio:modFilterFIR", CModFilterFIRDef, CObject),
    ZYN_ELEMENT("audio:modGain", CModGainDef, CObject),
    ZYN_ELEMENT("audio:modMSCoder", CModMSCoderDef, CObject),
    ZYN_ELEMENT("audio:modNode", CModNodeDef, CObject),
    ZYN_ELEMENT("audio:modOutput", CModOutputDef, CObject),
    ZYN_ELEMENT("audio:modRouter", CModRouterDef, CObject),
    ZYN_ELEMENT("audio:interface-base", CAudioInterfaceBase, CAudioInterfaceBase),
    ZYN_ELEMENT("audio:interface-client", CAudioInterfaceClient, CAudioInterfaceClient),
    {nullptr, nullptr, nullptr},
};

} // namespace

// Hands out the table itself, not a copy. The pointer carries no length, so a caller walks the
// rows until it meets the one without a factory.
const CElementClassRow* CAudioElementClassTable::rows()
{
    return kRows;
}

// Returns null on success. On failure the core's error comes back with this place added to it, and
// the caller has to handle it.
CError* CAudioElementClassTable::registerAll()
{
    if (CError* error = CElementClassTable::registerRows(kRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
