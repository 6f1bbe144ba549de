// A host that ends its process in one of the ways hosts and plug-in scanners
// do, with the module loaded through its entry point: the test is that the
// process ends with status 0 (no crash, no report from the sanitizers).
//
//   zyn_exit_host <way> [count]
//
// Every way but "unload", "cycles" and "host-exit-handler" calls exit() with
// the module still loaded; what is left open stays open, as the host's
// objects on this stack are never destroyed. "cycles" is a scanner that
// loads, uses and unloads the module count times (default 2): run under a
// heap checker, it shows what each load keeps after its unload.

#include "Platform/CFaultTrap.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zyn {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "zyn_exit_host: %s\n", what.c_str());
    std::fflush(stderr);
    std::exit(2);
}

void load(CHostModule& module, const char* path)
{
    std::string error;
    if (!module.open(path, error))
        fail(error);
}

// An instance as a host runs it: prepared, resumed, a few blocks with
// automation, its texts and its chunk, then in double precision.
void create(CHostPlugin& plugin, const CHostModule& module)
{
    std::string error;
    if (!plugin.create(module, error))
        fail(error);
    plugin.open();
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(256);
    plugin.resume();
    plugin.startProcess();
}

template <typename T>
void run(CHostPlugin& plugin, int32_t blocks)
{
    CHostChannels<T> inputs(plugin.numInputs(), 256);
    CHostChannels<T> outputs(plugin.numOutputs(), 256);
    for (int32_t block = 0; block < blocks; ++block) {
        for (int32_t c = 0; c < inputs.channels(); ++c)
            for (int32_t i = 0; i < inputs.frames(); ++i)
                inputs.channel(c)[i] = T(0.5 * std::sin(0.01 * double(block * 256 + i)));
        plugin.setParameter(block % plugin.numParams(), float(block % 5) / 4.0f);
        plugin.process(inputs.pointers(), outputs.pointers(), 256);
    }
}

void use(CHostPlugin& plugin)
{
    run<float>(plugin, 8);
    for (int32_t i = 0; i < plugin.numParams(); ++i)
        (void)plugin.getText(effGetParamDisplay, i, kVstMaxParamStrLen);
    plugin.dispatch(effSetProgram, 0, plugin.numPrograms() - 1);
    const std::vector<uint8_t> bank = plugin.getChunk(false);
    if (bank.empty() || plugin.setChunk(false, bank) != 1)
        fail("the bank chunk does not go back");
    if (plugin.effect()->flags & effFlagsCanDoubleReplacing) {
        plugin.suspend();
        plugin.setProcessPrecision(kVstProcessPrecision64);
        plugin.resume();
        run<double>(plugin, 4);
    }
}

// The host's own clean-up at exit, registered before the module was
// loaded: it closes the instance and unloads the module. The runtime runs
// it after the module's static clean-ups on Posix, before them on Windows.
CHost* g_lateHost = nullptr;
CHostModule* g_lateModule = nullptr;
CHostPlugin* g_latePlugin = nullptr;

void closeAtExit()
{
    delete g_latePlugin;
    g_latePlugin = nullptr;
    if (!g_lateModule->close())
        std::fprintf(stderr, "zyn_exit_host: the system failed to unload the module at exit\n");
    delete g_lateModule;
    g_lateModule = nullptr;
    delete g_lateHost;
    g_lateHost = nullptr;
}

} // namespace
} // namespace zyn

int main(int argc, char** argv)
{
    using namespace zyn;
    // A fault in the module's unload or exit hooks must fail the run, also
    // where the system would swallow it.
    CFaultTrap::install();
    const std::string way = argc > 1 ? argv[1] : "";
    CHost host;
    CHostModule module;
    CHostPlugin first(host);
    CHostPlugin second(host);

    if (way == "load") {
        // A scanner that only loads the module.
        load(module, ZYN_PLUGIN_PATH);
    } else if (way == "open") {
        // Instances never closed: one running, one suspended.
        load(module, ZYN_PLUGIN_PATH);
        create(first, module);
        use(first);
        create(second, module);
        run<float>(second, 2);
        second.suspend();
    } else if (way == "closed") {
        load(module, ZYN_PLUGIN_PATH);
        create(first, module);
        use(first);
        create(second, module);
        run<float>(second, 2);
        first.close();
        second.close();
    } else if (way == "unload") {
        load(module, ZYN_PLUGIN_PATH);
        create(first, module);
        use(first);
        first.close();
        if (!module.close())
            fail("the system failed to unload the module");
    } else if (way == "cycles") {
        const int count = argc > 2 ? std::atoi(argv[2]) : 2;
        for (int cycle = 0; cycle < count; ++cycle) {
            CHostModule scanned;
            load(scanned, ZYN_PLUGIN_PATH);
            CHostPlugin plugin(host);
            create(plugin, scanned);
            use(plugin);
            plugin.close();
            if (!scanned.close())
                fail("the system failed to unload the module");
        }
    } else if (way == "host-exit-handler") {
        if (std::atexit(&closeAtExit) != 0)
            fail("no exit handler");
        g_lateHost = new CHost();
        g_lateModule = new CHostModule();
        load(*g_lateModule, ZYN_PLUGIN_PATH);
        g_latePlugin = new CHostPlugin(*g_lateHost);
        create(*g_latePlugin, *g_lateModule);
        use(*g_latePlugin);
    } else if (way == "editor-open") {
        // An editor left open with its instance.
        load(module, ZYN_EDITOR_PLUGIN_PATH);
        create(first, module);
        if (first.dispatch(effEditOpen) != 1)
            fail("the editor does not open");
        first.dispatch(effEditIdle);
        run<float>(first, 2);
    } else if (way == "failed-start") {
        // A module whose start-up failed stays loaded without an application
        // where the system cannot refuse it.
        std::string error;
        if (module.open(ZYN_FAILING_PLUGIN_PATH, error) && first.create(module, error))
            fail("a module without an application created an instance");
    } else {
        fail("unknown way to exit: '" + way + "'");
    }
    std::fflush(stdout);
    std::exit(0);
}
