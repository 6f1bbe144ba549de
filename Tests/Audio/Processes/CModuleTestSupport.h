#pragma once

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContext.h"
#include "Core/CTrace.h"
#include "Core/CTraceListener.h"

#include "Tests/Audio/CAudioDefTestSupport.h"
#include "Tests/Audio/CAudioInstanceTestSupport.h"
#include "Tests/Audio/CAudioParamTestSupport.h"
#include "Tests/Audio/CAudioProcessTestSupport.h"
#include "Tests/Core/CObjectTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zyn::test {

// The definitions of "ModuleDefs.xml" under "modules", an instance's
// environment and collector, a DSP context, and a chain the test builds: a
// source with the channels it asks for, the processes made from definitions
// as "plugin.<name>", and a sink. Every process goes, and every context
// buffer must be back, before the tree goes.
class ModuleFixture : public CAudioDefFixture
{
protected:
    void SetUp() override
    {
        CAudioDefFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(takeMessage(shared->loadDefinition("ModuleDefs.xml", false)), "");
        makeTestInstance(root, plugin, env, collector);
        if (HasFatalFailure())
            return;
        env->active = 1;
        creation = CAudioCreationContext{env, ctx.get(), collector};
        sink = std::make_unique<CTestSink>(ctx.get(), "sink");
    }

    void TearDown() override
    {
        if (source)
            source->disconnect();
        for (auto& process : chain)
            process->disconnect();
        chain.clear();
        source.reset();
        sink.reset();
        // The prepared transforms the context keeps for its users go too.
        ctx->addWorkspace(COrvikContext::kRealDFTWorkspaceKey, nullptr);
        EXPECT_EQ(ctx->buffersInUse(), 0);
        CObject::destroyTree(root);
        CAudioDefFixture::TearDown();
    }

    const CAudioProcessDefBase* def(const char* name) const
    {
        return find<CAudioProcessDefBase>((std::string("modules.") + name).c_str());
    }

    // The definition's process as "plugin.<name>", appended to the chain
    // (linked from the last process, or from the source) and ahead of the
    // sink once `close` runs.
    template <class T>
    T* add(const char* name, int32_t toPort = 0, const char* instanceName = nullptr)
    {
        CAudioProcessBase* made = nullptr;
        const std::string instance = std::string("plugin.") + (instanceName ? instanceName : name);
        EXPECT_EQ(takeMessage(def(name)->createProcess(&made, instance.c_str(), creation, 0.0, 0, 0, {})), "");
        auto* typed = dynamic_cast<T*>(made);
        EXPECT_NE(typed, nullptr) << name;
        if (!made)
            return nullptr;
        CAudioProcessBase* from = chain.empty() ? static_cast<CAudioProcessBase*>(source.get()) : chain.back().get();
        if (from) {
            EXPECT_EQ(takeMessage(from->addLink(made, toPort, 0)), "");
        }
        chain.emplace_back(made);
        return typed;
    }

    // The source, with one channel per group given (channel index = place).
    void makeSource(const std::vector<int32_t>& groups, double rate = 44100.0)
    {
        source = std::make_unique<CTestSource>(ctx.get(), "source");
        source->setOutputRate(rate);
        for (int32_t c = 0; c < int32_t(groups.size()); ++c)
            source->addOutputChannel(c, groups[size_t(c)], 0);
    }

    void close()
    {
        CAudioProcessBase* last = chain.empty() ? static_cast<CAudioProcessBase*>(source.get()) : chain.back().get();
        EXPECT_EQ(takeMessage(last->addLink(sink.get(), 0, 0)), "");
    }

    // Sets "plugin.<name>" at the start of the next block, or at `seconds`
    // of the stream where that is given.
    void set(const std::string& name, int32_t group, std::vector<double> values, int32_t first = 0,
             double seconds = -1.0)
    {
        CAudioParam* param = collector->getParam(CString(("plugin." + name).c_str()));
        ASSERT_GT(param->info().layout().elementSize, 0) << name;
        CTestChange change(param->info().layout(), group, first, std::move(values));
        CAudioParamChangeContext at;
        at.immediate = true;
        at.time = seconds >= 0.0 ? seconds : source ? source->processTime() : 0.0;
        param->setValues(change.record, nullptr, at);
    }

    // Feeds frames of value(channel, frame) in blocks and runs the chain.
    void run(int32_t frames, const std::function<double(int32_t, int64_t)>& value, int32_t block = 64)
    {
        for (int32_t at = 0; at < frames; at += block) {
            const int32_t n = std::min(block, frames - at);
            const int64_t first = fed;
            source->emit(n, [&](int32_t c, int32_t i) { return value(c, first + i); });
            fed += n;
            for (auto& process : chain)
                process->process();
            sink->process();
        }
    }
    void runConstant(int32_t frames, double v, int32_t block = 64)
    {
        run(frames, [v](int32_t, int64_t) { return v; }, block);
    }

    std::vector<double> out(int32_t channel) const
    {
        return channel < int32_t(sink->received.size()) ? sink->received[size_t(channel)] : std::vector<double>();
    }

    CObject* root = nullptr;
    CObject* plugin = nullptr;
    CAudioEnv* env = nullptr;
    CAudioParamCollector* collector = nullptr;
    std::unique_ptr<COrvikContext> ctx = std::make_unique<COrvikContext>();
    CAudioCreationContext creation;
    std::unique_ptr<CTestSource> source;
    std::vector<std::unique_ptr<CAudioProcessBase>> chain;
    std::unique_ptr<CTestSink> sink;
    int64_t fed = 0;
};

} // namespace zyn::test
