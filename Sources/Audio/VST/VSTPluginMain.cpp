// The module's one exported symbol: the host calls it with its callback once
// for every instance it wants.

#include "Audio/VST/PluginInstance.h"
#include "Platform/CFloatControlGuard.h"

extern "C" __attribute__((visibility("default"))) zyn::AEffect* VSTPluginMain(zyn::audioMasterCallback host)
{
    // Without a callback there is nobody to ask, nor to answer.
    if (!host)
        return nullptr;
    // A host older than 2.0 answers 0 and gets nothing; its control word is
    // not even looked at.
    if (host(nullptr, zyn::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    zyn::CFloatControlGuard guard;
    // A library whose start-up failed still builds the instance: its
    // initialisation finds no application and says so to the user.
    return zyn::createPluginInstance(host);
}
