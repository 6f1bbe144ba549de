// The plug-in module as a host runs it: loaded through VSTPluginMain only,
// default settings, stereo noise on the first two inputs (the others silent).
//
// BM_PluginThroughHost/<inputs>/<bits>/<rate>/<frames>: blocks back to back
// in the default arrangement (inputs 16: no speaker arrangement set, as most
// hosts leave it) or a 2/2 one (inputs 2), 32- or 64-bit processing.
// Counters: ns per frame (mean, and of the median block), block median, p99
// and maximum in microseconds, p99 over median, and machine_p99_over_median,
// the same ratio of a fixed piece of arithmetic as long as the median block
// timed on the same core right after (what part of the spread is the
// machine's, see machineSpread); floor_ns_per_frame, the
// design's floor for two channels timed in the same run
// (Bench/Plugin/DesignFloor.h, its layout in the label), and over_floor and
// median_over_floor, the two ns per frame over it (on a loaded machine the
// median's is the one to read); rss_growth_kb, what resident memory grew by
// over the timed blocks.
//
// The peer, a FIR equaliser of another maker (the stereo 16-band graphic
// equaliser of the Debian package lsp-plugins-vst, in its FIR mode, chosen by
// its "mode" parameter; 2 in / 2 out, 32-bit as it offers no 64-bit path),
// runs in the same case through the same host, in rounds of kRoundBlocks
// blocks that alternate with ours. Its counters: peer_ns_per_frame (its mean:
// its cost comes in bursts), peer_p99_us, peer_max_us, peer_latency beside
// our latency, and over_peer, our mean ns per frame over its own. On a loaded
// machine the wall clock also counts the time the scheduler gave to other
// programs; cpu_ns_per_frame, peer_cpu_ns_per_frame and cpu_over_peer are
// the same means from the thread's CPU time over whole rounds. The label names the
// peer's mode as it displays it, or why there is no peer. ZYN_BENCH_PEER=
// <module file> times another peer module, set empty none.
//
// Targets, on an AVX machine: 48 kHz/512 and 44.1 kHz/256, 32- and 64-bit,
// default arrangement, at most the peer's mean ns per frame (over_peer at
// most 1) and at 48 kHz/512 at most 1.6 x the floor; 32-bit at most 10% above
// 64-bit; 44.1 kHz/256 at most 10% above 48 kHz/512 per frame; p99 at most
// 3 x the median.
//
// BM_PluginMemory: resident memory per instance, eight instances created and
// resumed (48 kHz, 512-frame blocks, default arrangement) after a first one
// has set up what all instances share, divided by eight; measured once per
// program.
//
// BM_PluginUnderAutomation: 2/2, 32-bit, 48 kHz/512 while a second thread
// sets random host parameters without pause; same counters.
//
// BM_PluginHostRate/<frames>/<rate>/<interval>: blocks of that many frames
// at that sample rate, each started when a host's audio callback would start
// it (one block's duration after the last), while a second thread sets a
// random host parameter every <interval> microseconds (50: the pace of the
// host battery's automation check), down to the smallest blocks a host
// offers at its highest rate. Counters: the block's real-time budget, the
// median, p99 and slowest block in microseconds and as a percentage of the
// budget, the changes set per block, and the most CPU time one block took on
// its thread (a slowest block far above it spent its time off the processor:
// preempted, or waiting). The slowest block must stay below half the budget;
// on a loaded machine read it over several repetitions.
//
// Bench/Plugin/run.sh installs the peer's package where it is missing, builds
// the benchmark optimised and runs it pinned to one core. On a shared, loaded
// machine pin it to one core and read medians over repetitions:
// taskset -c 3 zyn_plugin_bench --benchmark_repetitions=5
// ZYN_BENCH_PLUGIN=<module file> runs another build of the module instead,
// so that two builds can be compared under the same load.
// ZYN_BENCH_TIMES=<file> appends, per case, a line of its rate and block
// size and then every timed block in microseconds, in order: where the slow
// blocks fall (the first ones, a period, at random).

#include "Bench/Plugin/DesignFloor.h"
#include "Tools/host/CHost.h"
#include "Tools/host/CHostChannels.h"
#include "Tools/host/CHostModule.h"
#include "Tools/host/CHostPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The module built with the benchmark, or the one ZYN_BENCH_PLUGIN names.
const char* modulePath()
{
    const char* other = std::getenv("ZYN_BENCH_PLUGIN");
    return other && *other ? other : ZYN_PLUGIN_PATH;
}

// The first block of the shipped design (its "latency" parameter's default,
// 2^7): the convolution's delay. The rest of the reported latency is the
// linear-phase filter's centre tap, (taps - 1) / 2.
constexpr int32_t kShippedFirstBlock = 128;

// CPU time of the calling thread, in microseconds.
double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

// The process's resident memory in kilobytes (0 where the system does not
// say).
double residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0.0;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double benchPercentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The spread of a fixed piece of work on this core, as p99 over median: a
// dependent multiply-add pass over 32 KB (as much memory as a block's
// spectra and buffers), repeated to last about as long as the median block,
// timed `count` times right after the blocks. On a virtual machine, or beside
// busy neighbours, a few percent of such pieces take several times their
// median with no context switch of the thread: that much of our own p99
// over median is the machine's, not the plug-in's.
double machineSpread(double medianUs, size_t count)
{
    std::vector<double> data(4096, 1.0);
    const auto pass = [&data]() {
        double sum = 0.0;
        for (double& v : data) {
            sum += v * 1.0000001;
            v = sum * 1e-9 + 1.0;
        }
        benchmark::DoNotOptimize(sum);
    };
    const auto timeOf = [&pass](int32_t passes) {
        const auto start = Clock::now();
        for (int32_t p = 0; p < passes; ++p)
            pass();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    std::vector<double> times(64);
    for (double& t : times)
        t = timeOf(1);
    const double onePass = benchPercentile(times, 0.5);
    const int32_t passes = std::max(1, int32_t(medianUs / std::max(onePass, 1e-3) + 0.5));
    times.assign(std::max<size_t>(count, 100), 0.0);
    for (double& t : times)
        t = timeOf(passes);
    return benchPercentile(times, 0.99) / benchPercentile(times, 0.5);
}

struct SRun
{
    int32_t frames = 512;
    double sampleRate = 48000.0;
    // A 2/2 speaker arrangement; else the plug-in's default one.
    bool stereoArrangement = true;
    // 64-bit processing where the plug-in offers it.
    bool doublePrecision = false;
    // Blocks start when a host's callback would start them, not back to back.
    bool paced = false;
    // Microseconds between two host parameter changes of the second thread;
    // 0 without pause, below 0 no second thread.
    int32_t automationInterval = -1;
    // The design's floor timed after the blocks.
    bool floor = false;
    // The peer timed in the same run, in rounds that alternate with ours.
    bool peer = false;
};

// Whether the plug-in takes 64-bit samples.
bool offersDouble(zyn::CHostPlugin& plugin)
{
    return plugin.effect()->processDoubleReplacing && (plugin.effect()->flags & zyn::effFlagsCanDoubleReplacing) != 0;
}

// Opened, set up for the run and resumed, as a host does before processing;
// beforeResume sets what the run needs (false stops it, its error given).
bool preparePlugin(zyn::CHostPlugin& plugin, const zyn::CHostModule& module, const SRun& run, std::string& error,
                   const std::function<bool(zyn::CHostPlugin&)>& beforeResume = {})
{
    if (!plugin.create(module, error))
        return false;
    plugin.open();
    plugin.setSampleRate(float(run.sampleRate));
    plugin.setBlockSize(run.frames);
    if (run.doublePrecision && offersDouble(plugin))
        plugin.setProcessPrecision(zyn::kVstProcessPrecision64);
    else
        plugin.setProcessPrecision(zyn::kVstProcessPrecision32);
    if (run.stereoArrangement) {
        zyn::VstSpeakerArrangement stereo{};
        stereo.type = zyn::kSpeakerArrStereo;
        stereo.numChannels = 2;
        zyn::VstSpeakerArrangement output = stereo;
        plugin.dispatch(zyn::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &output);
    }
    if (beforeResume && !beforeResume(plugin))
        return false;
    plugin.resume();
    plugin.startProcess();
    return true;
}

// Blocks of one plug-in between blocks of the other: a whole number of the
// peer's own cycles (its long transforms come in a burst every 8192 frames:
// every 16th block of 512 frames, 32nd of 256), so that its mean over a round
// is its steady mean, and long enough that the cold cache after a switch is a
// small part of a round.
constexpr int32_t kRoundBlocks = 96;

struct SBlockTime
{
    double wall = 0.0;
    double cpu = 0.0;
};

// One plug-in module as a host runs it: loaded through its entry point,
// opened, set up and resumed, fed pre-made stereo noise on its first two
// inputs at offsets that move every block (the other inputs silent).
class CTimedInstance
{
public:
    // Host parameters set by name before the resume: {name, normalised value}.
    using SParameters = std::vector<std::pair<std::string, float>>;

    bool start(const std::string& path, const SRun& run, const SParameters& parameters, std::string& error)
    {
        if (!m_module.open(path, error))
            return false;
        zyn::CHost::SSettings settings;
        settings.sampleRate = run.sampleRate;
        settings.blockSize = run.frames;
        // The plug-in asks the host something every block; a log of it would
        // time the log's lock as the plug-in's, and grow as its memory.
        settings.recordsCalls = false;
        m_host = std::make_unique<zyn::CHost>(settings);
        m_plugin = std::make_unique<zyn::CHostPlugin>(*m_host);
        if (!preparePlugin(*m_plugin, m_module, run, error, [&](zyn::CHostPlugin& plugin) {
                for (const auto& [name, value] : parameters) {
                    const int32_t index = plugin.findParameter(name);
                    if (index < 0) {
                        error = path + ": no parameter named " + name;
                        return false;
                    }
                    plugin.setParameter(index, value);
                    if (!m_shown.empty())
                        m_shown += ", ";
                    m_shown +=
                        name + " " + plugin.getText(zyn::effGetParamDisplay, index, zyn::kVstMaxParamStrLen).text;
                }
                return true;
            }))
            return false;
        m_double = run.doublePrecision && offersDouble(*m_plugin);
        m_frames = run.frames;
        if (m_double)
            fill(m_inDouble, m_outDouble, m_insDouble);
        else
            fill(m_inFloat, m_outFloat, m_insFloat);
        return true;
    }

    // One process call: its wall time and, when asked (a system call on each
    // side, which costs more than a short block), the CPU time of the calling
    // thread, in microseconds.
    SBlockTime block(bool withCpu = false)
    {
        m_offset = (m_offset + 997) % (m_frames * 3);
        const double cpuStart = withCpu ? threadMicroseconds() : 0.0;
        const auto start = Clock::now();
        if (m_double)
            process(m_inDouble, m_outDouble, m_insDouble);
        else
            process(m_inFloat, m_outFloat, m_insFloat);
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        const double cpu = withCpu ? threadMicroseconds() - cpuStart : 0.0;
        return {elapsed, cpu};
    }

    void stop()
    {
        m_plugin->stopProcess();
        m_plugin->suspend();
    }

    zyn::CHostPlugin& plugin() { return *m_plugin; }
    bool isDouble() const { return m_double; }
    // The parameters set, as the plug-in displays them.
    const std::string& shownParameters() const { return m_shown; }

private:
    template <typename Sample>
    void fill(std::unique_ptr<zyn::CHostChannels<Sample>>& in, std::unique_ptr<zyn::CHostChannels<Sample>>& out,
              std::vector<Sample*>& ins)
    {
        zyn::CHostPlugin& plugin = *m_plugin;
        in = std::make_unique<zyn::CHostChannels<Sample>>(plugin.numInputs(), m_frames * 4);
        out = std::make_unique<zyn::CHostChannels<Sample>>(plugin.numOutputs(), m_frames);
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.3);
        for (int32_t c = 0; c < 2 && c < plugin.numInputs(); ++c)
            for (int32_t i = 0; i < m_frames * 4; ++i)
                in->channel(c)[i] = Sample(noise(random));
        ins.assign(size_t(plugin.numInputs()), nullptr);
        for (int32_t c = 0; c < plugin.numInputs(); ++c)
            ins[size_t(c)] = in->channel(c);
    }

    template <typename Sample>
    void process(std::unique_ptr<zyn::CHostChannels<Sample>>& in, std::unique_ptr<zyn::CHostChannels<Sample>>& out,
                 std::vector<Sample*>& ins)
    {
        for (int32_t c = 0; c < 2 && c < m_plugin->numInputs(); ++c)
            ins[size_t(c)] = in->channel(c) + m_offset;
        m_plugin->process(ins.data(), out->pointers(), m_frames);
        benchmark::DoNotOptimize(out->channel(0)[0]);
    }

    // Destroyed in reverse: the instance before its host, both before the
    // module is unloaded.
    zyn::CHostModule m_module;
    std::unique_ptr<zyn::CHost> m_host;
    std::unique_ptr<zyn::CHostPlugin> m_plugin;
    bool m_double = false;
    int32_t m_frames = 0;
    int32_t m_offset = 0;
    std::string m_shown;
    std::unique_ptr<zyn::CHostChannels<float>> m_inFloat, m_outFloat;
    std::unique_ptr<zyn::CHostChannels<double>> m_inDouble, m_outDouble;
    std::vector<float*> m_insFloat;
    std::vector<double*> m_insDouble;
};

// The peer's module: ZYN_BENCH_PEER, else where its Debian package puts it;
// empty when ZYN_BENCH_PEER is set empty or the file is not there.
std::string peerPath()
{
    const char* other = std::getenv("ZYN_BENCH_PEER");
    const std::string path = other ? other : "/usr/lib/vst/lsp-plugins/graph-equalizer-x16-stereo.so";
    return !path.empty() && access(path.c_str(), R_OK) == 0 ? path : std::string();
}

// Its FIR mode: the "mode" parameter's middle third (IIR at 0, FFT from 0.67).
const CTimedInstance::SParameters kPeerParameters = {{"mode", 0.5f}};

void runPlugin(benchmark::State& state, const SRun& run)
{
    CTimedInstance ours;
    std::string error;
    if (!ours.start(modulePath(), run, {}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    zyn::CHostPlugin& plugin = ours.plugin();
    // The peer runs as itself: two inputs and outputs, 64-bit only if it
    // offers it.
    std::unique_ptr<CTimedInstance> peer;
    std::string peerNote;
    if (run.peer) {
        const std::string path = peerPath();
        SRun peerRun = run;
        peerRun.stereoArrangement = false;
        peer = std::make_unique<CTimedInstance>();
        if (path.empty() || !peer->start(path, peerRun, kPeerParameters, error)) {
            peerNote = path.empty() ? " | no peer (see ZYN_BENCH_PEER)" : " | no peer: " + error;
            peer.reset();
        } else {
            peerNote = " | peer " + peer->shownParameters() + (peer->isDouble() ? ", 64-bit" : ", 32-bit");
        }
    }

    std::atomic<bool> running{run.automationInterval >= 0};
    std::atomic<int64_t> changes{0};
    std::thread automation;
    if (running)
        automation = std::thread([&] {
            std::mt19937 r(2);
            const auto interval = std::chrono::microseconds(run.automationInterval);
            auto next = Clock::now();
            while (running.load(std::memory_order_relaxed)) {
                plugin.setParameter(int32_t(r() % uint32_t(plugin.numParams())), float(r() % 1000) / 1000.0f);
                changes.fetch_add(1, std::memory_order_relaxed);
                // A spin to the next change: a sleep would be late by
                // more than the interval.
                next += interval;
                while (Clock::now() < next && running.load(std::memory_order_relaxed))
                    std::this_thread::yield();
            }
        });
    // Warm-up: the first blocks after resume run in a cold cache (and the
    // peer announces its latency at its first block).
    for (int i = 0; i < 200; ++i) {
        ours.block();
        if (peer)
            peer->block();
    }
    const int32_t frames = run.frames;
    const auto budget = std::chrono::duration<double>(double(frames) / run.sampleRate);
    // Touched before the blocks, so that the growth of resident memory
    // they see is the plug-in's own.
    std::vector<double> times(size_t(state.max_iterations), 0.0);
    std::vector<double> peerTimes(peer ? size_t(state.max_iterations) + kRoundBlocks : 0, 0.0);
    size_t timed = 0;
    size_t peerTimed = 0;
    double slowestCpu = 0.0;
    // CPU time of the calling thread over whole rounds: on a loaded machine
    // it leaves out the time the scheduler gave to other programs.
    double cpuTotal = 0.0;
    double peerCpuTotal = 0.0;
    double roundStart = threadMicroseconds();
    const int64_t changesBefore = changes.load();
    // Over our blocks only: the peer's rounds are left out.
    double residentGrowth = 0.0;
    double residentBefore = residentKilobytes();
    auto due = Clock::now();
    for (auto _ : state) {
        if (run.paced) {
            due += std::chrono::duration_cast<Clock::duration>(budget);
            std::this_thread::sleep_until(due);
        }
        const SBlockTime time = ours.block(run.paced);
        if (timed < times.size())
            times[timed++] = time.wall;
        slowestCpu = std::max(slowestCpu, time.cpu);
        state.SetIterationTime(time.wall * 1e-6);
        if (peer && timed % kRoundBlocks == 0) {
            cpuTotal += threadMicroseconds() - roundStart;
            residentGrowth += residentKilobytes() - residentBefore;
            const double peerStart = threadMicroseconds();
            for (int32_t i = 0; i < kRoundBlocks && peerTimed < peerTimes.size(); ++i)
                peerTimes[peerTimed++] = peer->block().wall;
            peerCpuTotal += threadMicroseconds() - peerStart;
            residentBefore = residentKilobytes();
            roundStart = threadMicroseconds();
        }
    }
    if (!peer)
        cpuTotal = threadMicroseconds() - roundStart;
    residentGrowth += residentKilobytes() - residentBefore;
    times.resize(timed);
    if (const char* dump = std::getenv("ZYN_BENCH_TIMES")) {
        std::ofstream file(dump, std::ios::app);
        file << run.sampleRate << "/" << frames;
        for (double t : times)
            file << ' ' << t;
        file << '\n';
    }
    peerTimes.resize(peerTimed);
    const int64_t changesMade = changes.load() - changesBefore;
    running = false;
    if (automation.joinable())
        automation.join();
    const int32_t latency = plugin.latency();
    ours.stop();
    if (times.empty())
        return;
    const auto meanNsPerFrame = [frames](const std::vector<double>& values) {
        double total = 0.0;
        for (double t : values)
            total += t;
        return total * 1e3 / double(values.size()) / frames;
    };
    const double median = benchPercentile(times, 0.5);
    const double p99 = benchPercentile(times, 0.99);
    const double slowest = *std::max_element(times.begin(), times.end());
    const double budgetUs = budget.count() * 1e6;
    const double nsPerFrame = meanNsPerFrame(times);
    state.counters["ns_per_frame"] = nsPerFrame;
    state.counters["median_ns_per_frame"] = median * 1e3 / frames;
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = slowest;
    state.counters["p99_over_median"] = p99 / median;
    state.counters["machine_p99_over_median"] = machineSpread(median, times.size());
    state.counters["rss_growth_kb"] = residentGrowth;
    const double cpuNsPerFrame = cpuTotal * 1e3 / double(times.size()) / frames;
    state.counters["cpu_ns_per_frame"] = cpuNsPerFrame;
    if (run.paced) {
        state.counters["budget_us"] = budgetUs;
        state.counters["median_pct"] = 100.0 * median / budgetUs;
        state.counters["p99_pct"] = 100.0 * p99 / budgetUs;
        state.counters["max_pct"] = 100.0 * slowest / budgetUs;
        state.counters["changes_per_block"] = double(changesMade) / double(times.size());
        state.counters["max_cpu_pct"] = 100.0 * slowestCpu / budgetUs;
    }
    std::string label;
    if (run.floor) {
        const int32_t taps = 2 * (latency - kShippedFirstBlock) + 1;
        const zyn::bench::DesignFloor floor = zyn::bench::measureDesignFloor(kShippedFirstBlock, taps, 2);
        state.counters["floor_ns_per_frame"] = floor.nsPerFrame;
        state.counters["over_floor"] = floor.nsPerFrame > 0.0 ? nsPerFrame / floor.nsPerFrame : 0.0;
        state.counters["median_over_floor"] = floor.nsPerFrame > 0.0 ? median * 1e3 / frames / floor.nsPerFrame : 0.0;
        state.counters["kernel_class"] = floor.kernelClass;
        label = std::to_string(taps) + " taps: " + floor.layout;
    }
    if (peer && !peerTimes.empty()) {
        // The peer's cost comes in bursts: its mean, not its median block,
        // is what it costs.
        const double peerNsPerFrame = meanNsPerFrame(peerTimes);
        const double peerCpuNsPerFrame = peerCpuTotal * 1e3 / double(peerTimes.size()) / frames;
        state.counters["latency"] = latency;
        state.counters["peer_latency"] = peer->plugin().latency();
        state.counters["peer_ns_per_frame"] = peerNsPerFrame;
        state.counters["peer_p99_us"] = benchPercentile(peerTimes, 0.99);
        state.counters["peer_max_us"] = *std::max_element(peerTimes.begin(), peerTimes.end());
        state.counters["over_peer"] = nsPerFrame / peerNsPerFrame;
        state.counters["peer_cpu_ns_per_frame"] = peerCpuNsPerFrame;
        state.counters["cpu_over_peer"] = cpuNsPerFrame / peerCpuNsPerFrame;
        peer->stop();
    }
    state.SetLabel(label + peerNote);
}

void BM_PluginThroughHost(benchmark::State& state)
{
    SRun run;
    run.stereoArrangement = state.range(0) == 2;
    run.doublePrecision = state.range(1) == 64;
    run.sampleRate = double(state.range(2));
    run.frames = int32_t(state.range(3));
    run.floor = true;
    run.peer = true;
    runPlugin(state, run);
}

void BM_PluginMemory(benchmark::State& state)
{
    constexpr int32_t kInstances = 8;
    zyn::CHostModule module;
    std::string error;
    if (!module.open(modulePath(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SRun run;
    run.stereoArrangement = false;
    zyn::CHost::SSettings settings;
    settings.sampleRate = run.sampleRate;
    settings.blockSize = run.frames;
    zyn::CHost host(settings);
    // The first run's figure: the module's allocator keeps the chunks of
    // instances that went for those to come, so later runs would see next to
    // nothing grow.
    static double perInstance = -1.0;
    for (auto _ : state) {
        if (perInstance >= 0.0)
            continue;
        zyn::CHostPlugin first(host);
        if (!preparePlugin(first, module, run, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double before = residentKilobytes();
        std::vector<std::unique_ptr<zyn::CHostPlugin>> plugins;
        for (int32_t i = 0; i < kInstances; ++i) {
            plugins.push_back(std::make_unique<zyn::CHostPlugin>(host));
            if (!preparePlugin(*plugins.back(), module, run, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        perInstance = (residentKilobytes() - before) / kInstances;
        for (auto& plugin : plugins) {
            plugin->stopProcess();
            plugin->suspend();
        }
        first.stopProcess();
        first.suspend();
    }
    state.counters["kb_per_instance"] = perInstance;
}

void BM_PluginUnderAutomation(benchmark::State& state)
{
    SRun run;
    run.automationInterval = 0;
    runPlugin(state, run);
}

void BM_PluginHostRate(benchmark::State& state)
{
    SRun run;
    run.frames = int32_t(state.range(0));
    run.sampleRate = double(state.range(1));
    run.paced = true;
    run.automationInterval = int32_t(state.range(2));
    runPlugin(state, run);
}

} // namespace

// 6 s of audio per case, in whole rounds; the time column is our blocks'
// alone.
#define ZYN_THROUGH_HOST(inputs, bits, rate, frames)                                                                   \
    BENCHMARK(BM_PluginThroughHost)                                                                                    \
        ->ArgNames({"inputs", "bits", "rate", "frames"})                                                               \
        ->Args({inputs, bits, rate, frames})                                                                           \
        ->Iterations((6 * (rate) / (frames) + kRoundBlocks - 1) / kRoundBlocks * kRoundBlocks)                         \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMicrosecond)
ZYN_THROUGH_HOST(16, 64, 48000, 512);
ZYN_THROUGH_HOST(16, 32, 48000, 512);
ZYN_THROUGH_HOST(16, 64, 44100, 256);
ZYN_THROUGH_HOST(16, 32, 44100, 256);
ZYN_THROUGH_HOST(2, 64, 48000, 512);
ZYN_THROUGH_HOST(2, 32, 48000, 512);
ZYN_THROUGH_HOST(2, 64, 44100, 256);
ZYN_THROUGH_HOST(2, 32, 44100, 256);
BENCHMARK(BM_PluginMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginUnderAutomation)->Iterations(4000)->Unit(benchmark::kMicrosecond);
// About 5 s of audio each: 512 frames at 48 kHz, down to 32 at 96 kHz.
#define ZYN_HOST_RATE(frames, rate, iterations)                                                                        \
    BENCHMARK(BM_PluginHostRate)                                                                                       \
        ->ArgNames({"frames", "rate", "interval_us"})                                                                  \
        ->Args({frames, rate, 50})                                                                                     \
        ->Iterations(iterations)                                                                                       \
        ->UseRealTime()                                                                                                \
        ->Unit(benchmark::kMicrosecond)
ZYN_HOST_RATE(512, 48000, 470);
ZYN_HOST_RATE(128, 48000, 1875);
ZYN_HOST_RATE(64, 96000, 7500);
ZYN_HOST_RATE(32, 96000, 15000);

BENCHMARK_MAIN();
