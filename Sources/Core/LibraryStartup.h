#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

// Library start-up and shut-down: what runs when the host loads the plug-in
// module and when it unloads it. Defined in Application.cpp.

namespace zyn {

class CError;
struct CElementClassRow;
struct ResourceDirectoryEntry;

// Registers one window class of the library under the class-name prefix; a
// class already registered for this module counts as done.
using WindowClassInit = CError* (*)(const CString& prefix);

// What a module hands to start-up: its tables, its window-class
// registrations in order, and the processor check.
struct SStartupInputs
{
    const CElementClassRow* classes = nullptr;
    const ResourceDirectoryEntry* resources = nullptr;
    const WindowClassInit* windowClasses = nullptr;
    int32_t windowClassCount = 0;
    bool (*hasSse2)() = nullptr;
};

// The allowed range of the user-interface scale; anything else reads as 1.0.
constexpr double kMinUiScale = 0.5;
constexpr double kMaxUiScale = 4.0;

// Builds the process-wide objects in the order their clean-ups must reverse:
// each is constructed on first use, so touching them here fixes that order.
void constructProcessStatics();

// Start-up, in order: processor check, then under the floating-point guard
// the module path, the kernel dispatch, the user-interface scale, the window
// classes and the application object. On failure nothing of the
// application object is left.
ZYN_MUST_CHECK CError* AppInit(const SStartupInputs& inputs);

// Shut-down under the floating-point guard: the application object, then
// the shared object tree. Does nothing the second time.
void destroyApplication();

// True between a successful AppInit and destroyApplication.
bool isApplicationRunning();

// Vendor, product and "vst", each followed by a blank.
CString windowClassPrefix();

// The global user-interface scale: 1.0 until start-up has read it.
double uiScale();
// Replaces the scale. Only tests call it, to lay windows out at several
// scales; the library reads the scale once at start-up.
void setUiScaleForTests(double scale);
// Reads the local item "ui-scale" into the scale.
void readUiScale(double& scale);
// A decimal text with an optional leading '-' and one '.' or ',': false when
// it is malformed or outside the allowed range.
bool parseUiScale(const CString& text, double& scale);

} // namespace zyn
