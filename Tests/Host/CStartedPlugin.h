#pragma once

#include "Tools/host/CHost.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zyn {

// An instance of a loaded module, started as hosts start one: opened, told
// 48 kHz and 512 frames (and the process precision where one is given),
// then resumed.
class CStartedPlugin
{
public:
    // Null with the reason in error when the module makes no instance.
    static std::unique_ptr<CHostPlugin> start(CHost& host, const CHostModule& module, std::string& error,
                                              std::optional<int32_t> precision = std::nullopt)
    {
        auto plugin = std::make_unique<CHostPlugin>(host);
        if (!plugin->create(module, error))
            return nullptr;
        plugin->open();
        plugin->setSampleRate(48000.0f);
        plugin->setBlockSize(512);
        if (precision)
            plugin->setProcessPrecision(*precision);
        plugin->resume();
        return plugin;
    }
};

} // namespace zyn
