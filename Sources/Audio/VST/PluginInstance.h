#pragma once

#include "Audio/VST/VstAbi.h"
#include "Core/MustCheck.h"

#include <memory>

namespace zyn {

class AudioEffect;
class CError;

// Builds the effect object of one instance for the host and initialises it
// from the definitions. Null with no effect means there is nothing to offer
// (yet); on an error the half-built effect, if any, is handed back so the
// caller destroys it completely.
ZYN_MUST_CHECK CError* buildPluginInstance(audioMasterCallback host, std::unique_ptr<AudioEffect>& effect);

// One instance for the host, or null: the effect built by buildPluginInstance,
// or its error shown in the fatal error window and the half-built effect
// destroyed. Runs under the caller's floating-point guard.
AEffect* createPluginInstance(audioMasterCallback host);

} // namespace zyn
