/*
 * Lists the connector classes of this library as table rows and hands them to the core's
 * registration, with rows() giving out the same array.
 */
#include "Other/COtherElementClassTable.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Other/CParamInterfaceBaseConnectorUni.h"
#include "Other/CParamInterfaceClientConnectorUni.h"

namespace zyn {

namespace {

// The row of nulls marks the end, as the array is passed on without a length; a new class goes
// above it.
const CElementClassRow kOtherRows[] = {
    ZYN_ELEMENT("other:param-interface-base-connector-uni", CParamInterfaceBaseConnectorUni, CObject),
    ZYN_ELEMENT("other:param-interface-client-connector-uni", CParamInterfaceClientConnectorUni,
                CParamInterfaceClientConnector),
    {nullptr, nullptr, nullptr},
};

} // namespace

const CElementClassRow* COtherElementClassTable::rows()
{
    return kOtherRows;
}

CError* COtherElementClassTable::registerAll()
{
    if (CError* error = CElementClassTable::registerRows(kOtherRows))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
