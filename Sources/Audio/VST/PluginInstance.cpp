/*
 * Creates an instance in two steps, construction and then init, and hands out its AEffect only
 * when both succeed.
 */
#include "Audio/VST/PluginInstance.h"

#include "Audio/VST/AudioEffect.h"
#include "Audio/VST/CAudioWrapperVST.h"
#include "Core/CError.h"
#include "Core/CSystem.h"

#include <new>

namespace zyn {

CError* buildPluginInstance(audioMasterCallback host, std::unique_ptr<AudioEffect>& effect)
{
    auto* instance = new (std::nothrow) CAudioWrapperVST(host);
    // Owned before init runs, so after an error the caller's pointer still destroys the instance.
    effect.reset(instance);
    if (!instance)
        return nullptr;
    if (CError* e = instance->init())
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

AEffect* createPluginInstance(audioMasterCallback host)
{
    std::unique_ptr<AudioEffect> effect;
    if (CError* error = buildPluginInstance(host, effect)) {
        CSystem::showErrorWindow(error);
        return nullptr;
    }
    // A failed allocation arrives here as null without an error.
    return effect ? effect.release()->getAeffect() : nullptr;
}

} // namespace zyn
