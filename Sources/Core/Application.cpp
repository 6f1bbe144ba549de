// Named Application.cpp, not after its header: start-up errors carry "Sources/Core/Application" as location.
#include "Core/LibraryStartup.h"

#include "Core/CApplication.h"
#include "Core/CApplicationData.h"
#include "Core/CBridgeRegistry.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/CSystem.h"
#include "Kernels/KernelDispatch.h"
#include "Platform/CCpuInfo.h"
#include "Platform/CFloatControlGuard.h"

namespace zyn {

namespace {

// Null until AppInit creates the application, after a failed init() and after
// destroyApplication(); isApplicationRunning() tests only this pointer.
CApplication* g_application = nullptr;
double g_uiScale = 1.0;

// Digits beyond these cannot change a scale within the allowed range.
constexpr int32_t kMaxIntegerDigits = 18;
constexpr int32_t kMaxFractionDigits = 18;

} // namespace

// Every result is discarded: the calls are made only for what they set up as a side effect.
void constructProcessStatics()
{
    (void)CString::emptyString();
    (void)CSystem::modulePath();
    (void)CSystem::moduleFolder();
    (void)CBridgeRegistry::instance();
    CResourceMap::SPayload payload;
    (void)CResourceMap::find(CString(), payload);
    (void)CGlobalData::instance();
    (void)CLocalData::instance();
    (void)CClassInfo::defaultInfo();
    CObject::Factory factory = nullptr;
    CClassInfo* info = nullptr;
    (void)CObject::findCreator(CString(), factory, info);
}

// Returns null on success. The steps run in order and the first error ends them, so the
// application is created only once every window class has registered.
ZYN_MUST_CHECK CError* AppInit(const SStartupInputs& inputs)
{
    // A check supplied in the inputs replaces the processor query.
    if (!(inputs.hasSse2 ? inputs.hasSse2() : CCpuInfo::hasSse2()))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_AppInit_NoSSE2 SSE2 instruction set is required, but is not available on this "
                           "computer.");
    CFloatControlGuard guard;
    CSystem::initModulePath();
    // Its status only tells how the processor class was found.
    (void)initKernelDispatch();
    // Cannot fail: an unusable setting becomes 1.0, so start-up goes on.
    readUiScale(g_uiScale);
    for (int32_t i = 0; i < inputs.windowClassCount; ++i) {
        // Classes registered before a failure stay until their clean-ups.
        if (CError* error = inputs.windowClasses[i](windowClassPrefix()))
            return CError::add(error, ZYN_HERE);
    }
    // The pointer is set before init() runs, so isApplicationRunning() already answers true during
    // it; a failure deletes the object and resets the pointer.
    g_application = new CApplication(inputs.classes, inputs.resources);
    if (CError* error = g_application->init()) {
        delete g_application;
        g_application = nullptr;
        return error;
    }
    return nullptr;
}

void destroyApplication()
{
    CFloatControlGuard guard;
    // Harmless after a failed AppInit, as deleting null does nothing. The pointer is cleared only
    // after the destructor returns.
    delete g_application;
    g_application = nullptr;
    // Nothing reads the shared tree once the application is gone; the
    // registries it was built with outlive it.
    CApplication::destroySharedObject();
}

bool isApplicationRunning()
{
    return g_application != nullptr;
}

CString windowClassPrefix()
{
    return CString("Zynthar Brisal BSQ vst ");
}

double uiScale()
{
    return g_uiScale;
}

// Stores the value without the range check of parseUiScale(); a later AppInit that gets as far as
// reading the setting overwrites it.
void setUiScaleForTests(double scale)
{
    g_uiScale = scale;
}

void readUiScale(double& scale)
{
    const CString text = CApplicationData::readString(CLocalData::instance(), "ui-scale", "1.0");
    double value = 1.0;
    scale = parseUiScale(text, value) ? value : 1.0;
}

// Accepts an optional minus, digits, and optionally a point or comma with more digits. On failure
// the caller's scale is untouched. Empty text passes the syntax checks as 0 and is left to the
// range check.
bool parseUiScale(const CString& text, double& scale)
{
    const int32_t length = text.length();
    int32_t i = 0;
    const bool negative = length > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    uint64_t integer = 0;
    int32_t integerDigits = 0;
    for (; i < length && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        // Leading zeros count too. Eighteen digits stay below 10^18, which fits in 64 bits.
        if (++integerDigits > kMaxIntegerDigits)
            return false;
        integer = integer * 10 + uint64_t(text.at(i) - '0');
    }
    // For "1,25" the integer is 1, the numerator 25 and the denominator 100, giving 1.25; without
    // a fraction 0/1 is added.
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    if (i < length && (text.at(i) == '.' || text.at(i) == ',')) {
        int32_t fractionDigits = 0;
        for (++i; i < length && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
            // Surplus digits are skipped but still consumed, so the end-of-text check below
            // passes.
            if (++fractionDigits > kMaxFractionDigits)
                continue;
            numerator = numerator * 10 + uint64_t(text.at(i) - '0');
            denominator *= 10;
        }
    }
    // Anything left over refuses the whole text: "1.5x" stops at index 3 of 4.
    if (i != length)
        return false;
    double value = double(integer) + double(numerator) / double(denominator);
    if (negative)
        value = -value;
    // A scale of zero or below would collapse or mirror every pixel size.
    if (!(value >= kMinUiScale && value <= kMaxUiScale))
        return false;
    scale = value;
    return true;
}

} // namespace zyn
