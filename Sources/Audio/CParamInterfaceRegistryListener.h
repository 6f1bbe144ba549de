#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

class CAudioPreset;
class CAudioPresetBank;
class CString;

// An editor object that follows a parameter registry through the interface
// client: its preset lists, and the presets and banks asked for.
class CParamInterfaceRegistryListener : public CCheckedObject
{
public:
    // Right after listening started, with the id already stored.
    virtual void registryListenStarted() = 0;
    // The session list (isFactory false, the current program's index) or
    // the factory list (-1), names as the registry stores them.
    virtual void updateRegistry(bool isFactory, const CString& registryId, const CPtrArray<CString>& names,
                                int32_t current);
    virtual void registryPresetData(uint32_t tag, const CAudioPreset& preset);
    virtual void registryBankData(uint32_t tag, const CAudioPresetBank& bank);
};

} // namespace zyn
