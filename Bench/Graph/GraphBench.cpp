// One host block through a container process: a source hands two channels of
// 512 frames to a container whose definition chains 8 pass-through children
// ("is-auto-links"), and a sink takes the container's output. Reports the
// time per block once the graph is built (the first blocks create the
// children and settle the formats): the reported time is per block, the
// target under 5 us.
//
// On a shared, loaded machine read the fastest of several repetitions:
//   --benchmark_repetitions=10

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/COrvikContext.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace zyn;

constexpr int32_t kFrames = 512;
constexpr int32_t kChannels = 2;
constexpr int32_t kChainLength = 8;

// Hands its input channels on as they are, sharing the buffers.
class CPassProcess : public CAudioProcessBase
{
public:
    CError* init() override
    {
        for (int32_t c = 0; c < kChannels; ++c)
            addOutputChannel(c, c, 0);
        return nullptr;
    }
    void process() override
    {
        while (prepareRun()) {
            const CAudioProcessPort* in = findPort(0);
            for (int32_t k = 0; k < in->channelCount && k < kChannels; ++k)
                publishBuffer(k, in->slots[k]->buffer, m_runnableLength);
            m_time += m_runnableLength / m_sampleRate;
            if (publishOutputs())
                break;
        }
    }
};

class CPassDef : public CAudioProcessDefBase
{
public:
    CAudioProcessBase* newProcess() const override { return new CPassProcess; }
};

// The host side: fresh buffers in, output taken.
class CEdgeProcess : public CAudioProcessBase
{
public:
    explicit CEdgeProcess(COrvikContext* context)
    {
        setContext(nullptr, context, nullptr);
        getPort(0);
        for (int32_t c = 0; c < kChannels; ++c)
            addOutputChannel(c, c, 0);
    }
    void emit()
    {
        for (int32_t c = 0; c < kChannels; ++c) {
            const OrvikBufferRef buffer = m_context->allocDoubles(kFrames);
            double* data = m_context->data(buffer);
            for (int32_t i = 0; i < kFrames; ++i)
                data[i] = c ? -0.5 : 0.5;
            publishBuffer(c, buffer, kFrames);
            m_context->release(buffer);
        }
        m_time += kFrames / m_sampleRate;
    }
    void process() override
    {
        while (prepareRun()) {
            const CAudioProcessPort* in = findPort(0);
            for (int32_t k = 0; k < in->channelCount; ++k)
                benchmark::DoNotOptimize(m_context->data(in->slots[k]->buffer)[0]);
            if (publishOutputs())
                break;
        }
    }
};

bool check(CError* error)
{
    if (!error)
        return true;
    CError::logAndDelete(error);
    return false;
}

CError* buildElement(CObject* parent, CObject*& made, const char* tag, const char* name, const char* autoLinks)
{
    if (CError* e = parent->addChild(made, tag, name, false))
        return e;
    if (CError* e = made->storeAttr("name", name, false))
        return e;
    if (autoLinks)
        if (CError* e = made->storeAttr("is-auto-links", autoLinks, false))
            return e;
    if (CError* e = made->init())
        return e;
    return made->applyAttrs();
}

void BM_ContainerChainBlock(benchmark::State& state)
{
    static bool registered = false;
    if (!registered) {
        if (!check(CAudioElementClassTable::registerAll()) ||
            !check(CObject::registerCreator("bench:pass", &CObject::createInstance<CPassDef>,
                                            &CObject::registerHandlers))) {
            state.SkipWithError("registration failed");
            return;
        }
        registered = true;
    }
    auto* root = new CObject();
    root->initBase();
    CObject* def = nullptr;
    bool ok = check(buildElement(root, def, "audio:process-def", "chain", "true"));
    for (int32_t i = 0; ok && i < kChainLength; ++i) {
        CObject* child = nullptr;
        const std::string name = "pass" + std::to_string(i);
        ok = check(buildElement(def, child, "bench:pass", name.c_str(), nullptr)) &&
             check(child->initChilds());
    }
    ok = ok && check(def->initChilds());

    auto context = std::make_unique<COrvikContext>();
    CEdgeProcess source(context.get());
    CEdgeProcess sink(context.get());
    CAudioProcessBase* container = nullptr;
    const CAudioCreationContext creation{nullptr, context.get(), nullptr};
    ok = ok && check(static_cast<CAudioProcessDef*>(def)->createProcess(&container, "plugin.chain", creation, 0.0,
                                                                         0, 0, false, false, false)) &&
         check(source.addLink(container, 0, 0)) && check(container->addLink(&sink, 0, 0));
    if (!ok) {
        state.SkipWithError("graph set-up failed");
    } else {
        auto block = [&] {
            source.emit();
            container->process();
            sink.process();
        };
        // The graph is built at the first block; formats settle at the next.
        for (int32_t i = 0; i < 4; ++i)
            block();
        for (auto _ : state)
            block();
        if (static_cast<CAudioProcess*>(container)->sequenceCount() != kChainLength)
            state.SkipWithError("the chain did not build");
    }
    source.disconnect();
    if (container)
        container->disconnect();
    delete container;
    CObject::destroyTree(root);
}

BENCHMARK(BM_ContainerChainBlock)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
