#pragma once

#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamDefGroup.h"
#include "Audio/CAudioParamLayout.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioParamConverter;
class CError;
class CInputStream;
class COutputStream;

// The description of one parameter: names, layout, flags, one converter
// with its minimum and maximum per element component, and the default values
// per group. Copies are deep except for the converters, which belong to the
// shared object tree.
class CAudioParamInfo
{
public:
    static constexpr int32_t kStreamVersion = 1;
    // Limits of string and raw components: every item id fits.
    static constexpr double kTypedMaxValue = 8388608.0;

    CAudioParamInfo() = default;
    CAudioParamInfo(const CAudioParamInfo& other) { *this = other; }
    CAudioParamInfo& operator=(const CAudioParamInfo& other);

    // Looks each converter name up from the root of the shared object tree.
    ZYN_MUST_CHECK CError* parseConverterNames();
    ZYN_MUST_CHECK CError* convertMinMaxValues(const CString& minText, const CString& maxText);
    // Groups by ';', elements by ',' and, above element size 1, components
    // by single blanks.
    ZYN_MUST_CHECK CError* parseDefValues(const CString& text);
    ZYN_MUST_CHECK CError* save(COutputStream& out) const;
    ZYN_MUST_CHECK CError* load(CInputStream& in);

    // The limits of a component; 0 and 1 for a component the description
    // lacks.
    double minValue(int32_t component) const;
    double maxValue(int32_t component) const;
    // The converter of a component, or null.
    CAudioParamConverter* converter(int32_t component) const;

    int32_t defaultGroupCount() const { return m_defaults.count(); }
    const double* defaultValues(int32_t group) const { return m_defaults[group]->values.data(); }
    int32_t defaultValueCount(int32_t group) const { return m_defaults[group]->values.count(); }

    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    const CAudioParamLayout& layout() const { return m_layout; }
    CAudioParamLayout& layout() { return m_layout; }

    bool isGlobal() const { return m_global; }
    void setGlobal(bool v) { m_global = v; }
    bool isStorable() const { return m_storable; }
    void setStorable(bool v) { m_storable = v; }
    bool isPersistent() const { return m_persistent; }
    void setPersistent(bool v) { m_persistent = v; }
    bool isDiscrete() const { return m_discrete; }
    void setDiscrete(bool v) { m_discrete = v; }
    bool isUndoDisabled() const { return m_undoDisabled; }
    void setUndoDisabled(bool v) { m_undoDisabled = v; }

    const CString& visualName() const { return m_visualName; }
    void setVisualName(const CString& v) { m_visualName = v; }
    const CString& paramName() const { return m_paramName; }
    void setParamName(const CString& v) { m_paramName = v; }
    const CString& registryName() const { return m_registryName; }
    void setRegistryName(const CString& v) { m_registryName = v; }

    CPtrArray<CString>& converterNames() { return m_converterNames; }
    const CPtrArray<CString>& converterNames() const { return m_converterNames; }
    int32_t converterCount() const { return m_converters.count(); }
    const CArray<double>& minValues() const { return m_minValues; }
    const CArray<double>& maxValues() const { return m_maxValues; }
    const CAudioParamData& data() const { return m_data; }

private:
    ZYN_MUST_CHECK CError* parseError(int32_t line) const;
    ZYN_MUST_CHECK CError* saveDefaults(COutputStream& out) const;
    ZYN_MUST_CHECK CError* loadDefaults(CInputStream& in);

    bool m_valid = false;
    CAudioParamLayout m_layout;
    bool m_global = false;
    bool m_storable = false;
    bool m_persistent = false;
    bool m_discrete = false;
    bool m_undoDisabled = false;
    CString m_visualName;
    CString m_paramName;
    CString m_registryName;
    CPtrArray<CString> m_converterNames;
    CArray<CAudioParamConverter*> m_converters;
    CArray<double> m_maxValues;
    CArray<double> m_minValues;
    CPtrArray<CAudioParamDefGroup> m_defaults;
    CAudioParamData m_data;
};

} // namespace zyn
