/*
 * Connects an instance's parameters and program changes to what lies around it. bindGlobalParams()
 * makes one CGlobalParam per table row and binds it to an item in one of two application-data
 * stores; two small bridges turn their notifications into updateDisplay() and syncWindowSize().
 * Until m_started is set, a window size is recorded but not passed to setWindowSize(), and a
 * program change is ignored. releaseBridges() detaches these objects without deleting them.
 */
#include "Audio/CAudioWrapper.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioWrapperGlobalParam.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"

namespace zyn {

namespace {

struct GlobalParamRow
{
    const char* param;
    bool vendorWide; // the store the maker's plug-ins share, else this product's
    const char* item;
};

// Bound in this order; deleted in the reverse one.
constexpr GlobalParamRow kWrapperGlobalParams[] = {
    {"plugin.modMain.lp-oversampling-enable", false, "lp-oversampling-enable"},
    {"plugin.modMain.meter-rmstime", false, "integration-time"},
    {"plugin.modMain.meter-releasetime", false, "release-time"},
    {"plugin.modMain.meter-peaktime", false, "peak-level-hold-time"},
    {"plugin.modMain.denorm-enable", true, "denorm-enable"},
};

// Value e of group 0 (first component), or the default: for the height the
// second default when there are two, else the first.
double windowSizeElement(const CAudioParam& param, int32_t element)
{
    const CAudioParamStorage& values = param.values();
    // Elements lie `size` numbers apart: with an untyped elementSize of 2, element 1 is read at
    // index 2. A size of 0 fails the test below and falls through to the defaults.
    const int32_t size = values.layout().isTyped() ? 1 : int32_t(values.layout().elementSize);
    if (values.groupCount() > 0 && values.elementCount(0) > element && size > 0)
        return values.values(0)[element * size];
    const CAudioParamInfo& info = param.info();
    if (info.defaultGroupCount() < 1 || info.defaultValueCount(0) < 1)
        return 0.0;
    const int32_t count = info.defaultValueCount(0);
    return info.defaultValues(0)[element > 0 && count >= 2 ? 1 : 0];
}

} // namespace

CAudioWrapper::CProgramChangeBridge::~CProgramChangeBridge()
{
    // Detached here rather than left to the base: once this destructor has ended, a virtual
    // notify() would no longer reach this class's override.
    attach(nullptr, nullptr);
}

void CAudioWrapper::CProgramChangeBridge::notify(const CBridgeNotification* data)
{
    // The wrapper's own registry calls (chunks) need no display update; the
    // effect's program calls pass the effect and do get one.
    if (!owner || !data || data->originator == static_cast<const CAudioWrapper*>(owner) || !owner->m_started)
        return;
    owner->updateDisplay();
}

CAudioWrapper::CWinSizeParamListener::~CWinSizeParamListener()
{
    attach(nullptr, nullptr);
}

void CAudioWrapper::CWinSizeParamListener::notify(const CBridgeNotification*)
{
    if (owner)
        owner->syncWindowSize();
}

int32_t CAudioWrapper::syncWindowSize()
{
    // The result is 0 without a usable size parameter, 1 when nothing needs sending, else what
    // setWindowSize() answers.
    if (!m_useWindowResizing || !m_paramWindowSize)
        return 0;
    int32_t width = 0;
    int32_t height = 0;
    {
        CAudioParamLockScope scope(nullptr, m_paramWindowSize->lock());
        if (!m_paramWindowSize->info().isValid())
            return 0;
        // A stored 333 at a scale of 1.5 is 499.5 and becomes 500.
        width = int32_t(roundHalfAway(windowSizeElement(*m_paramWindowSize, 0) * uiScale()));
        height = int32_t(roundHalfAway(windowSizeElement(*m_paramWindowSize, 1) * uiScale()));
        if (width == m_windowWidth && height == m_windowHeight)
            return 1;
        m_windowWidth = width;
        m_windowHeight = height;
    }
    // Called with the local copies once the scope above has closed, so that scope's parameter lock
    // is not held through the call.
    return m_started ? setWindowSize(width, height) : 1;
}

CAudioWrapper::CGlobalParam* CAudioWrapper::newGlobalParam()
{
    m_globalParams.push_back(new CGlobalParam());
    return m_globalParams.back();
}

void CAudioWrapper::bindGlobalParams()
{
    for (const GlobalParamRow& row : kWrapperGlobalParams) {
        // The two stores are of different classes, so both arms are cast to the common base for
        // the conditional to have one type.
        CApplicationData* store = row.vendorWide ? static_cast<CApplicationData*>(&CGlobalData::instance())
                                                 : static_cast<CApplicationData*>(&CLocalData::instance());
        newGlobalParam()->bind(m_collector, CString(row.param), store, CString(row.item));
    }
}

void CAudioWrapper::releaseBridges()
{
    m_programChangeBridge.attach(nullptr, nullptr);
    if (m_winSizeListener)
        m_winSizeListener->attach(nullptr, nullptr);
    for (CGlobalParam* global : m_globalParams)
        global->release();
}

} // namespace zyn
