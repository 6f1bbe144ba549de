#pragma once

// One plug-in instance's audio side built from the library's real shared
// definitions ("SharedData.xml" of the program's resource directory), the
// way the host wrapper builds it: the "plugin" template under a fresh root
// (DSP context, environment, parameter collector), the main process
// "plugin.modMain" and the output module "plugin.modOutput" with a link
// between them, and host-like blocks fed in pieces of at most 512 frames
// with the parameter events dispatched once per host block. Shared by the
// shipped-graph tests, the real-time test and the benchmark; the wrapper
// replaces it with the real initialisation.

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContext.h"
#include "Audio/COrvikContextObject.h"
#include "Audio/Processes/CModOutput.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"

#include "Tests/Support/Instance/CAllElementClasses.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zyn::test {

class CAudioInstanceHarness
{
public:
    static constexpr int32_t kPiece = 512;
    static constexpr int32_t kDispatchRoom = 64;
    static constexpr int32_t kPooledEvents = 32;

    // The host's side of the graph's input: fresh buffers of the host's
    // samples on channels 0 to n - 1.
    class CHostInput : public CAudioProcessBase
    {
    public:
        explicit CHostInput(COrvikContext* context) { setContext(nullptr, context, nullptr); }
        void configure(double rate, int32_t channels)
        {
            setOutputSampleRate(rate);
            clearOutputChannels();
            for (int32_t c = 0; c < channels; ++c)
                addOutputChannel(c, 0, 0);
            openOutputQueues();
            m_channels = channels;
            m_rate = rate;
        }
        void feed(const double* const* in, int32_t offset, int32_t frames)
        {
            for (int32_t c = 0; c < m_channels; ++c) {
                const OrvikBufferRef buffer = context()->allocDoubles(frames);
                if (double* data = context()->data(buffer))
                    std::memcpy(data, in[c] + offset, size_t(frames) * sizeof(double));
                publishBuffer(c, buffer, frames);
                context()->release(buffer);
            }
            advanceTime(frames / m_rate);
        }

    private:
        int32_t m_channels = 0;
        double m_rate = 44100.0;
    };

    CAudioInstanceHarness() = default;
    CAudioInstanceHarness(const CAudioInstanceHarness&) = delete;
    CAudioInstanceHarness& operator=(const CAudioInstanceHarness&) = delete;
    ~CAudioInstanceHarness() { destroy(); }

    // False, with the error's lines in `error`, when any step fails.
    bool build(double sampleRate, int32_t inputs = 2, int32_t outputs = 2)
    {
        registerClasses();
        m_shared = new CObject();
        m_shared->initBase();
        CObject::setSharedObject(m_shared);
        m_shared->setNotifyServer(nullptr);
        if (!check(m_shared->loadDefinition("SharedData.xml", true)))
            return false;
        const CObject* audio = m_shared->findObject("audio");
        if (!audio)
            return fail("no \"audio\" in the shared definitions");
        if (!check(CApplication::initRootObject(m_root, CString())))
            return false;
        CObject* plugin = nullptr;
        if (!check(m_root->createChild(plugin, audio->getAttrString("plugin-tag"), CString("plugin"), true, nullptr,
                                       nullptr)))
            return false;
        COrvikContextObject* contextObject = nullptr;
        if (!check(m_root->findObjectChecked(contextObject, CString("plugin.orvik-context"))) ||
            !check(m_root->findObjectChecked(m_env, CString("plugin.audio-env"))) ||
            !check(m_root->findObjectChecked(m_collector, CString("plugin.param-collector"))))
            return false;
        m_context = contextObject->context();
        m_env->sampleRate = sampleRate;
        m_env->active = 1;
        const CAudioCreationContext creation{m_env, m_context, m_collector};

        CAudioProcessDefBase* mainDef = nullptr;
        CAudioProcessDefBase* outputDef = nullptr;
        if (!check(m_shared->findObjectChecked(mainDef, CString("audio.modMain"))) ||
            !check(m_shared->findObjectChecked(outputDef, CString("audio.modOutput"))))
            return false;
        if (!check(mainDef->createProcess(&m_main, CString("plugin.modMain"), creation, 0.0, 0, 0, {})))
            return false;
        CAudioProcessBase* output = nullptr;
        if (!check(outputDef->createProcess(&output, CString("plugin.modOutput"), creation, 0.0, 0, 0, {})))
            return false;
        m_output = dynamic_cast<CModOutput*>(output);
        if (!m_output) {
            delete output;
            return fail("Output process object 'shared::audio.modOutput' is not of required 'CModOutput' type.");
        }
        m_output->setOutputChannelCount(outputs);
        m_input = new CHostInput(m_context);
        m_input->configure(sampleRate, inputs);
        m_inputs = inputs;
        m_outputs = outputs;
        if (!check(m_input->addLink(m_main, 0, 0)) || !check(m_main->addLink(m_output, 0, 0)))
            return false;
        // As the wrapper's start of processing: one frame of silence makes
        // the graph's processes, which install their parameters; then the
        // queues a dispatch fills get their room.
        std::vector<double> silence(size_t(inputs > outputs ? inputs : outputs), 0.0);
        std::vector<double*> channels;
        for (double& sample : silence)
            channels.push_back(&sample);
        process(channels.data(), channels.data(), 1);
        m_collector->prepareDispatch(kDispatchRoom, kPooledEvents);
        return true;
    }

    // One host block: events dispatched, the pieces run, the output module's
    // channels copied into out (what the graph does not deliver stays 0),
    // the stream time advanced. True when the reported latency changed.
    bool process(const double* const* in, double* const* out, int32_t frames)
    {
        const int32_t latencyBefore = m_env->latency;
        runBlock(*m_env, *m_context, *m_collector, *m_input, *m_main, *m_output, m_outputs, in, out, frames);
        return m_env->latency != latencyBefore;
    }

    // One host block through a graph of the host's input, a main process and
    // the output module, as process() runs it, for an audio side built
    // otherwise.
    static void runBlock(CAudioEnv& env, COrvikContext& context, CAudioParamCollector& collector, CHostInput& input,
                         CAudioProcessBase& main, CModOutput& output, int32_t outputs, const double* const* in,
                         double* const* out, int32_t frames)
    {
        collector.dispatchEvents(env.time);
        for (int32_t c = 0; c < outputs; ++c)
            std::fill(out[c], out[c] + frames, 0.0);
        for (int32_t offset = 0; offset < frames; offset += kPiece) {
            const int32_t n = std::min(kPiece, frames - offset);
            input.feed(in, offset, n);
            main.process();
            context.flush();
            int32_t done = 0;
            while (done < n && output.prepareRun()) {
                const int32_t run = std::min(output.runnableLength(), n - done);
                const CAudioProcessPort* port = output.findPort(0);
                for (int32_t k = 0; port && k < port->channelCount; ++k) {
                    const int32_t channel = port->channels[k].key;
                    const double* data = port->slots[k] ? context.data(port->slots[k]->buffer) : nullptr;
                    if (data && channel >= 0 && channel < outputs)
                        std::memcpy(out[channel] + offset + done, data, size_t(run) * sizeof(double));
                }
                done += run;
                if (output.finishRun())
                    break;
            }
        }
        env.time += frames / env.sampleRate;
    }

    // A new host rate: the input announces it, the graph follows.
    void setSampleRate(double rate)
    {
        m_env->sampleRate = rate;
        m_input->configure(rate, m_inputs);
    }

    // Queues a change of "plugin.<name>" for the next host block, as the
    // editor or the host does from their thread; due `seconds` into it.
    void setParam(const std::string& name, int32_t group, const std::vector<double>& values, int32_t first = 0,
                  double seconds = 0.0)
    {
        CAudioParam* param = m_collector->getParam(CString(("plugin." + name).c_str()));
        CAudioParamChange change;
        change.group = group;
        change.firstElement = first;
        change.elementCount = int32_t(values.size());
        {
            CCriticalSectionLock hold(param->lock());
            change.layout = param->info().layout();
        }
        change.values = values.data();
        CAudioParamChangeContext at;
        at.time = seconds;
        param->setValues(change, nullptr, at);
    }

    // A process of the graph by its path below "plugin.modMain" (children
    // of containers joined by "."); null when it has none.
    CAudioProcessBase* findProcess(const std::string& path) const
    {
        CAudioProcessBase* at = m_main;
        size_t from = 0;
        while (at && from <= path.size()) {
            const size_t dot = path.find('.', from);
            const std::string name = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            const auto* container = dynamic_cast<const CAudioProcess*>(at);
            const CAudioProcessChild* child = container ? container->findChild(CString(name.c_str())) : nullptr;
            at = child ? child->process.get() : nullptr;
            if (dot == std::string::npos)
                break;
            from = dot + 1;
        }
        return at;
    }

    // Destroys the processes (the instance's objects stay) and gives the
    // number of context buffers still in use: anything but 0 is a slot some
    // process never gave back.
    int32_t releaseGraph()
    {
        destroyGraph(m_input, m_main, m_output);
        if (!m_context)
            return 0;
        // The prepared transforms the context keeps for its users go too.
        m_context->addWorkspace(COrvikContext::kRealDFTWorkspaceKey, nullptr);
        return m_context->buffersInUse();
    }

    // The input, main process and output of a graph, unlinked and deleted.
    static void destroyGraph(CHostInput*& input, CAudioProcessBase*& main, CModOutput*& output)
    {
        if (input)
            input->disconnect();
        if (main)
            main->disconnect();
        delete input;
        delete main;
        delete output;
        input = nullptr;
        main = nullptr;
        output = nullptr;
    }

    const std::string& error() const { return m_error; }
    CAudioEnv* env() const { return m_env; }
    CAudioParamCollector* collector() const { return m_collector; }
    COrvikContext* context() const { return m_context; }
    CAudioProcessBase* main() const { return m_main; }
    CModOutput* output() const { return m_output; }
    int32_t latency() const { return m_env->latency; }

private:
    static void registerClasses()
    {
        static const bool registered = [] {
            // The shipped definition also holds the editor's graphics resources.
            for (const CElementClassRow* row = CAllElementClasses::rows(); row->factory; ++row) {
                CObject::Factory factory;
                CClassInfo* info;
                if (!CObject::findCreator(CString(row->tag), factory, info))
                    CError::logAndDelete(
                        CObject::registerCreator(CString(row->tag), row->factory, row->registerHandlers));
            }
            CError::logAndDelete(CResourceMap::fill(g_resourceDirectory));
            return true;
        }();
        (void)registered;
    }

    bool check(CError* error)
    {
        if (!error)
            return true;
        for (int32_t i = 0; i < error->lineCount(); ++i) {
            CString line = error->line(i);
            line.narrow();
            m_error += line.chars();
            m_error += "\n";
        }
        delete error;
        return false;
    }

    bool fail(const char* message)
    {
        m_error += message;
        return false;
    }

    void destroy()
    {
        releaseGraph();
        if (m_root)
            CObject::destroyTree(m_root);
        m_root = nullptr;
        if (m_shared) {
            CObject::setSharedObject(nullptr);
            CObject::destroyTree(m_shared);
        }
        m_shared = nullptr;
    }

    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CAudioEnv* m_env = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    COrvikContext* m_context = nullptr;
    CHostInput* m_input = nullptr;
    CAudioProcessBase* m_main = nullptr;
    CModOutput* m_output = nullptr;
    int32_t m_inputs = 0;
    int32_t m_outputs = 0;
    std::string m_error;
};

} // namespace zyn::test
