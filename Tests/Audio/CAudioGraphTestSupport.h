#pragma once

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContext.h"
#include "Core/CError.h"
#include "Core/CTrace.h"
#include "Core/CTraceListener.h"

#include "Tests/Audio/CAudioDefTestSupport.h"
#include "Tests/Audio/CAudioInstanceTestSupport.h"
#include "Tests/Audio/CAudioProcessTestSupport.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zyn::test {

// What the graph's test modules did, in order.
struct CGraphLog
{
    std::vector<std::string> runs;
    int32_t alive = 0;
    int32_t made = 0;
    std::vector<std::string> resets;
};

inline CGraphLog* g_graphLog = nullptr;

// The module of "test:module": scales its two channels by "gain" (or by the
// parameter it binds as id 0) and delays them by "latency", which it
// announces on its outputs; "fail-init" makes its init fail.
class CGraphModule : public CAudioProcessBase
{
public:
    CGraphModule()
    {
        if (g_graphLog) {
            ++g_graphLog->alive;
            ++g_graphLog->made;
        }
    }
    ~CGraphModule() override
    {
        if (g_graphLog)
            --g_graphLog->alive;
    }

    ZYN_MUST_CHECK CError* init() override
    {
        if (definition()->getAttrBool("fail-init"))
            return CError::add(nullptr, ZYN_HERE, name(), "@zynstr_test_refused Module refused.");
        m_gain = definition()->getAttrString("gain").isEmpty() ? 1.0 : definition()->getAttrDouble("gain");
        const int32_t latency = definition()->getAttrInt("latency");
        for (int32_t c = 0; c < 2; ++c)
            addOutputChannel(c, c, latency);
        m_history.assign(2, std::deque<double>(size_t(latency), 0.0));
        return nullptr;
    }
    void bindParams() override { bindParam(0, &m_param, &m_mask); }
    void reset() override
    {
        CAudioProcessBase::reset();
        if (g_graphLog)
            g_graphLog->resets.push_back(narrowText(name()));
    }
    void process() override
    {
        while (prepareRun()) {
            const int32_t n = runnableLength();
            blocks.push_back(n);
            if (g_graphLog)
                g_graphLog->runs.push_back(narrowText(name()));
            const double g = m_param ? getParamValue(*m_param, m_gain) : m_gain;
            const CAudioProcessPort* in = findPort(0);
            for (int32_t k = 0; k < in->channelCount && k < 2; ++k) {
                const double* data = context()->data(in->slots[k]->buffer);
                const OrvikBufferRef out = context()->allocDoubles(n);
                double* o = context()->data(out);
                std::deque<double>& history = m_history[size_t(k)];
                for (int32_t i = 0; i < n; ++i) {
                    history.push_back(data[i] * g);
                    o[i] = history.front();
                    history.pop_front();
                }
                publishBuffer(k, out, n);
                context()->release(out);
            }
            advanceTime(n / sampleRate());
            if (publishOutputs())
                break;
        }
    }

    bool useAllGroups() const { return flags().useAllGroups; }
    bool useTimeShift() const { return flags().useTimeShift; }
    bool groupBinding() const { return flags().groupBinding; }
    CAudioProcessParam* param() const { return m_param; }

    std::vector<int32_t> blocks;

private:
    double m_gain = 1.0;
    CAudioProcessParam* m_param = nullptr;
    uint32_t m_mask = 0;
    std::vector<std::deque<double>> m_history;
};

class CGraphModuleDef : public CAudioProcessDefBase
{
public:
    CAudioProcessBase* newProcess() const override { return new CGraphModule; }
};

// A junction's definition, for as long as the library has none of its own.
class CGraphNodeDef : public CAudioProcessDefBase
{
};

// The definitions of "GraphDefs.xml" under "graph", an instance's
// environment and collector below "plugin", a DSP context, and a source
// feeding what the test runs and a sink behind it. Every process goes, and
// every context buffer must be back, before the tree goes.
class GraphFixture : public CAudioDefFixture
{
protected:
    void SetUp() override
    {
        // The library's element table first: its own junction class, once it
        // has one, wins over the stand-in.
        CAudioDefFixture::SetUp();
        if (HasFatalFailure())
            return;
        static bool registered = false;
        if (!registered) {
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:module", &CObject::createInstance<CGraphModuleDef>,
                                                           &CObject::registerHandlers)),
                      "");
            CObject::Factory factory;
            CClassInfo* info;
            if (!CObject::findCreator("audio:modNode", factory, info)) {
                ASSERT_EQ(takeMessage(CObject::registerCreator(
                              "audio:modNode", &CObject::createInstance<CGraphNodeDef>, &CObject::registerHandlers)),
                          "");
            }
            registered = true;
        }
        ASSERT_EQ(takeMessage(shared->loadDefinition("GraphDefs.xml", false)), "");
        makeTestInstance(root, plugin, env, collector);
        if (HasFatalFailure())
            return;
        creation = CAudioCreationContext{env, ctx.get(), collector};
        source = std::make_unique<CTestSource>(ctx.get(), "source");
        source->declareOutputs(2);
        sink = std::make_unique<CTestSink>(ctx.get(), "sink");
        g_graphLog = &log;
    }

    void TearDown() override
    {
        if (top)
            top->disconnect();
        if (source)
            source->disconnect();
        delete top;
        top = nullptr;
        source.reset();
        sink.reset();
        EXPECT_EQ(log.alive, 0);
        EXPECT_EQ(ctx->buffersInUse(), 0);
        g_graphLog = nullptr;
        CObject::destroyTree(root);
        CAudioDefFixture::TearDown();
    }

    const CAudioProcessDefBase* def(const char* name) const
    {
        return find<CAudioProcessDefBase>((std::string("graph.") + name).c_str());
    }

    // Creates the definition's process as "plugin.<name>" in `top`, between
    // the source and the sink.
    CAudioProcess* build(const char* name)
    {
        const std::string instance = std::string("plugin.") + name;
        EXPECT_EQ(takeMessage(def(name)->createProcess(&top, instance.c_str(), creation, 0.0, 0, 0, {})),
                  "");
        auto* container = dynamic_cast<CAudioProcess*>(top);
        EXPECT_NE(container, nullptr);
        if (container) {
            EXPECT_EQ(takeMessage(source->addLink(container, 0, 0)), "");
            EXPECT_EQ(takeMessage(container->addLink(sink.get(), 0, 0)), "");
        }
        return container;
    }

    // Emits frames of value(frame) on both channels (the right one negated)
    // in blocks, then runs the graph and the sink.
    void feed(int32_t frames, const std::function<double(int32_t)>& value, int32_t block = 512)
    {
        for (int32_t at = 0; at < frames; at += block) {
            const int32_t n = std::min(block, frames - at);
            const int64_t first = fed;
            source->emit(n, [&](int32_t c, int32_t i) { return (c ? -1.0 : 1.0) * value(int32_t(first + i)); });
            fed += n;
        }
        top->process();
        sink->process();
    }

    std::vector<double> left() const { return sink->received.empty() ? std::vector<double>() : sink->received[0]; }
    std::vector<double> right() const
    {
        return sink->received.size() < 2 ? std::vector<double>() : sink->received[1];
    }

    CObject* root = nullptr;
    CObject* plugin = nullptr;
    CAudioEnv* env = nullptr;
    CAudioParamCollector* collector = nullptr;
    std::unique_ptr<COrvikContext> ctx = std::make_unique<COrvikContext>();
    CAudioCreationContext creation;
    std::unique_ptr<CTestSource> source;
    std::unique_ptr<CTestSink> sink;
    CAudioProcessBase* top = nullptr;
    int64_t fed = 0;
    CGraphLog log;
};

} // namespace zyn::test
