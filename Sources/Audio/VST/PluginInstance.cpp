#include "Audio/VST/PluginInstance.h"

#include "Audio/VST/AudioEffect.h"
#include "Core/CError.h"
#include "Core/CSystem.h"

namespace zyn {

CError* buildPluginInstance(audioMasterCallback, std::unique_ptr<AudioEffect>& effect)
{
    // The instance object arrives with the wrapper's initialisation from the
    // definitions; until then the module offers no instance.
    effect.reset();
    return nullptr;
}

AEffect* createPluginInstance(audioMasterCallback host)
{
    std::unique_ptr<AudioEffect> effect;
    if (CError* error = buildPluginInstance(host, effect)) {
        CSystem::showErrorWindow(error);
        return nullptr;
    }
    return effect ? effect.release()->getAeffect() : nullptr;
}

} // namespace zyn
