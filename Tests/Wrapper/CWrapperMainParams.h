/*
 * Finds a main-module parameter through the instance's collector and reads or writes one value of
 * it, holding the parameter's lock while its values or layout are read.
 */
#pragma once

#include "Tests/Wrapper/CWrapperTestInstance.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <string>

namespace zyn::test {

// The parameters of an instance's main module ("plugin.modMain.<name>"), read
// and set at their first value (group 0, element 0) as the editor sets it.
class CWrapperMainParams
{
public:
    static CAudioParam* find(CTestWrapper& wrapper, const char* name)
    {
        return wrapper.paramCollector()->getParam(CString((std::string("plugin.modMain.") + name).c_str()));
    }
    // -1 where the parameter holds no value.
    static double first(CAudioParam* param)
    {
        // Held until the return, because values is a reference into the parameter and the counts
        // must still fit when element 0 is read.
        CCriticalSectionLock hold(param->lock());
        const CAudioParamStorage& values = param->values();
        // The group count is tested first, so elementCount(0) is asked only when group 0 exists.
        return values.groupCount() > 0 && values.elementCount(0) > 0 ? values.values(0)[0] : -1.0;
    }
    static void setFirst(CAudioParam* param, double value)
    {
        CAudioParamChange change;
        {
            // Covers only the copy of the layout; the inner scope ends the lock before setValues
            // is called.
            CCriticalSectionLock hold(param->lock());
            change.layout = param->info().layout();
        }
        change.elementCount = 1;
        // Points at the by-value argument, so the change is usable only during this call.
        change.values = &value;
        change.source = &change;
        param->setValues(change, nullptr, CAudioParamChangeContext());
    }
    static double first(CTestWrapper& wrapper, const char* name) { return first(find(wrapper, name)); }
    static void setFirst(CTestWrapper& wrapper, const char* name, double value)
    {
        setFirst(find(wrapper, name), value);
    }
};

} // namespace zyn::test
