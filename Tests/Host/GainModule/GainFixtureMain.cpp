// The fixture module's one export.

#include "Tests/Host/GainModule/CGainFixtureEffect.h"

extern "C" __attribute__((visibility("default"))) zyn::AEffect* VSTPluginMain(zyn::audioMasterCallback host)
{
    // A null callback or a host answering version 0 gets no instance, and nothing is allocated for
    // it.
    if (!host || host(nullptr, zyn::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new zyn::CGainFixtureEffect(host))->getAeffect();
}
