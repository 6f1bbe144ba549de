// The visualisation collector's per-block step, called once at the start of
// every host process call: with the shipped definitions (no export-slot
// parameter) and nobody listening, and with a source that has a listener
// whose count does not change. Target: under 1 us per host block.
//
// Also the payload half of one "request-viz-data" round trip with an empty
// answer: the collector writes "viz-data" into a new message buffer and the
// editor's reader takes it apart.
//
// VizExchangeBench.cpp: the whole round trip from the editor's exchange.
//
// On a shared, loaded machine read the fastest of several repetitions:
//   --benchmark_repetitions=10

#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Other/CVizPayloadReader.h"
#include "Tests/Support/Audio/CAudioVizInstance.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zyn;

class CShippedInstance
{
public:
    CShippedInstance()
    {
        m_ok = check(test::loadVizShared(m_shared)) && check(test::makeVizInstance("plugin", m_root, m_viz)) &&
               m_viz != nullptr;
    }
    ~CShippedInstance()
    {
        if (m_root)
            CObject::destroyTree(m_root);
        if (m_shared)
            test::destroyVizShared(m_shared);
    }
    bool ok() const { return m_ok; }
    CAudioVizCollector* viz() const { return m_viz; }

private:
    static bool check(CError* error)
    {
        if (!error)
            return true;
        CError::logAndDelete(error);
        return false;
    }

    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CAudioVizCollector* m_viz = nullptr;
    bool m_ok = false;
};

class CNullSink : public CVizPayloadReader::CRecordSink
{
public:
    void onStreamTime(double streamTime) override { benchmark::DoNotOptimize(streamTime); }
    void onRecord(const CString&, CAudioVizData* record, double) override { delete record; }
};

void BM_ProcessBlockShippedNoListener(benchmark::State& state)
{
    CShippedInstance instance;
    if (!instance.ok()) {
        state.SkipWithError("instance set-up failed");
        return;
    }
    for (auto _ : state)
        instance.viz()->processBlock();
}

void BM_ProcessBlockShippedSteadyListener(benchmark::State& state)
{
    CShippedInstance instance;
    if (!instance.ok()) {
        state.SkipWithError("instance set-up failed");
        return;
    }
    CAudioVizCollector* viz = instance.viz();
    viz->addSourceRef(viz->acquireSource("spectrum"));
    viz->processBlock();
    for (auto _ : state)
        viz->processBlock();
}

void BM_EmptyVizDataPayloadRoundTrip(benchmark::State& state)
{
    CShippedInstance instance;
    if (!instance.ok()) {
        state.SkipWithError("instance set-up failed");
        return;
    }
    CNullSink sink;
    for (auto _ : state) {
        CMemoryWriteBuffer message;
        CError* error = instance.viz()->writeVizData(message);
        CMemoryBlock block;
        if (!error) {
            message.getData(block, true);
            CMemoryReader in(block.data(), block.size());
            error = CVizPayloadReader::readVizData(in, sink);
        }
        if (error) {
            CError::logAndDelete(error);
            state.SkipWithError("payload failed");
            return;
        }
    }
}

BENCHMARK(BM_ProcessBlockShippedNoListener)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ProcessBlockShippedSteadyListener)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EmptyVizDataPayloadRoundTrip)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
