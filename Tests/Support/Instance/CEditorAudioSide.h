#pragma once

// The instance's audio side that an editor joins, as the editor tests and
// benchmarks build it: the "plugin" template of the real shared definitions
// with its main process, which makes the parameters the editor's bridges
// follow, and the wrapper's answers about channels and groups. The
// application (element classes, shared definitions) must be started first.

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContextObject.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"

#include "Tests/Support/Instance/CAudioInstanceHarness.h"
#include "Tests/Support/Instance/CFixedDataProvider.h"

#include <vector>

namespace zyn {

// The project's channels and groups and the host's channels, as the wrapper
// answers them, with a count of the requests to import the host's channel
// labels.
class CEditorAudioSideProvider : public test::CFixedDataProvider
{
public:
    CEditorAudioSideProvider() : CFixedDataProvider(16, 8) {}

    uint32_t getInputChannelCount() override { return uint32_t(hostChannels); }
    uint32_t getOutputChannelCount() override { return uint32_t(hostChannels); }
    void importChannelLabels() override { ++imports; }

    int32_t hostChannels = 2;
    int32_t imports = 0;
};

class CEditorAudioSide
{
public:
    CEditorAudioSide() = default;
    CEditorAudioSide(const CEditorAudioSide&) = delete;
    CEditorAudioSide& operator=(const CEditorAudioSide&) = delete;
    ~CEditorAudioSide() { close(); }

    ZYN_MUST_CHECK CError* open()
    {
        close();
        if (CError* error = CApplication::initRootObject(audioRoot, CString()))
            return error;
        CObject* plugin = nullptr;
        if (CError* error =
                audioRoot->createChild(plugin, CString("plugin"), CString("plugin"), true, nullptr, nullptr))
            return error;
        COrvikContextObject* context = nullptr;
        CAudioEnv* env = nullptr;
        CAudioParamCollector* collector = nullptr;
        CAudioInterfaceBase* base = nullptr;
        CAudioProcessDefBase* mainDef = nullptr;
        CError* error = audioRoot->findObjectChecked(context, CString("plugin.orvik-context"));
        if (!error)
            error = audioRoot->findObjectChecked(env, CString("plugin.audio-env"));
        if (!error)
            error = audioRoot->findObjectChecked(collector, CString("plugin.param-collector"));
        if (!error)
            error = audioRoot->findObjectChecked(base, CString("plugin.interface-base"));
        if (!error)
            error = audioRoot->findObjectChecked(mainDef, CString("shared::audio.modMain"));
        if (!error) {
            const CAudioCreationContext creation{env, context->context(), collector};
            error = mainDef->createProcess(&main, CString("plugin.modMain"), creation, 0.0, 0, 0, {});
        }
        if (!error) {
            describeParams(*collector, *mainDef);
            // As the wrapper does once the graph is built: the registries
            // take their members, so presets, A/B and reset reach them.
            collector->assignParamsToRegistries();
            base->setDataProvider(&provider);
        }
        return error;
    }

    // The parameters the processes describe at the first block, described
    // now: each definition below the main process for the parameter of the
    // same name below "plugin".
    static void describeParams(CAudioParamCollector& collector, const CObject& definition)
    {
        for (int32_t i = 0; i < definition.getChildCount(); ++i) {
            const CObject* child = definition.getChild(i);
            if (const auto* def = dynamic_cast<const CAudioParamDef*>(child)) {
                CString name("plugin");
                name.append(def->getFullName().mid(CString("audio").length()));
                CAudioParam* param = collector.getParam(name);
                if (param && !param->info().isValid())
                    param->setInfo(def->info(), nullptr, CAudioParamChangeContext());
            }
            describeParams(collector, *child);
        }
    }

    // The graph's stereo input and output around the main process, as the
    // wrapper links them, for rendering what the editor's edits do to the
    // sound; as many host channels in and out as asked (the project's 16
    // reach every route). Once after open.
    ZYN_MUST_CHECK CError* openAudioPath(double sampleRate, int32_t hostChannels = 2)
    {
        CAudioEnv* env = nullptr;
        COrvikContextObject* context = nullptr;
        CAudioProcessDefBase* outputDef = nullptr;
        CError* error = audioRoot->findObjectChecked(env, CString("plugin.audio-env"));
        if (!error)
            error = audioRoot->findObjectChecked(context, CString("plugin.orvik-context"));
        if (!error)
            error = audioRoot->findObjectChecked(m_collector, CString("plugin.param-collector"));
        if (!error)
            error = audioRoot->findObjectChecked(outputDef, CString("shared::audio.modOutput"));
        if (error)
            return error;
        m_env = env;
        m_context = context->context();
        env->sampleRate = sampleRate;
        env->active = 1;
        const CAudioCreationContext creation{env, m_context, m_collector};
        CAudioProcessBase* output = nullptr;
        if (CError* e = outputDef->createProcess(&output, CString("plugin.modOutput"), creation, 0.0, 0, 0, {}))
            return e;
        m_output = dynamic_cast<CModOutput*>(output);
        if (!m_output) {
            delete output;
            return CError::add(nullptr, ZYN_HERE, CString("plugin.modOutput"),
                              CString("@zynstr_Test_openAudioPath_Output The output process is no CModOutput."));
        }
        m_channels = hostChannels;
        provider.hostChannels = hostChannels;
        // As the wrapper tells a joined editor of the host's new channels.
        if (CAudioInterfaceBase* base =
                dynamic_cast<CAudioInterfaceBase*>(audioRoot->findObject(CString("plugin.interface-base"))))
            base->sendIOChannelCounts(-1);
        m_output->setOutputChannelCount(m_channels);
        m_input = new test::CAudioInstanceHarness::CHostInput(m_context);
        m_input->configure(sampleRate, m_channels);
        if (CError* e = m_input->addLink(main, 0, 0))
            return e;
        if (CError* e = main->addLink(m_output, 0, 0))
            return e;
        // As the wrapper's start: one frame makes the graph's processes.
        std::vector<double> silence(size_t(m_channels), 0.0);
        std::vector<double*> channels;
        for (double& frame : silence)
            channels.push_back(&frame);
        process(channels.data(), channels.data(), 1);
        m_collector->prepareDispatch(test::CAudioInstanceHarness::kDispatchRoom,
                                     test::CAudioInstanceHarness::kPooledEvents);
        return nullptr;
    }

    // One host block through the graph: the parameter events dispatched, the
    // pieces run, the output's channels copied out.
    void process(const double* const* in, double* const* out, int32_t frames)
    {
        test::CAudioInstanceHarness::runBlock(*m_env, *m_context, *m_collector, *m_input, *main, *m_output, m_channels,
                                              in, out, frames);
    }

    // The editor joined to it must be gone first: it leaves the interface.
    void close()
    {
        test::CAudioInstanceHarness::destroyGraph(m_input, main, m_output);
        if (audioRoot)
            CObject::destroyTree(audioRoot);
        audioRoot = nullptr;
    }

    int32_t hostChannels() const { return m_channels; }

    CEditorAudioSideProvider provider;
    CObject* audioRoot = nullptr;
    CAudioProcessBase* main = nullptr;

private:
    CAudioEnv* m_env = nullptr;
    COrvikContext* m_context = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    test::CAudioInstanceHarness::CHostInput* m_input = nullptr;
    CModOutput* m_output = nullptr;
    int32_t m_channels = 2;
};

} // namespace zyn
