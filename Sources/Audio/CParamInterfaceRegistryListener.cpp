/*
 * Gives the list and data callbacks empty defaults, so a listener overrides those it needs;
 * registryListenStarted has none.
 */
#include "Audio/CParamInterfaceRegistryListener.h"

namespace zyn {

void CParamInterfaceRegistryListener::updateRegistry(bool, const CString&, const CPtrArray<CString>&, int32_t) {}

void CParamInterfaceRegistryListener::registryPresetData(uint32_t, const CAudioPreset&) {}

void CParamInterfaceRegistryListener::registryBankData(uint32_t, const CAudioPresetBank&) {}

} // namespace zyn
