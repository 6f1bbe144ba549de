/*
 * Small processes and a fixture for testing audio graphs without a scheduler. A test makes
 * processes through the fixture, links them, lets a source emit blocks and calls process() on each
 * reader in turn. The readers share one block loop, runBlocks(), and differ in the work they hand
 * to it: pass on, scale, delay, record or do nothing. Buffers are reference counted, and code that
 * allocates one releases it after publishing. At the end of each test the fixture takes the graph
 * apart and checks that every buffer has gone back to the context.
 */
#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Audio/OrvikPrimitives.h"
#include "Tests/Audio/OrvikTestSupport.h"

#include <functional>
#include <memory>
#include <vector>

namespace zyn::test {

// Test processes: small modules written the way real ones run their blocks.
class CTestProcess : public CAudioProcessBase
{
public:
    CTestProcess(COrvikContext* context, const char* name)
    {
        setContext(nullptr, context, nullptr);
        setName(name);
        // The processes read findPort(0) without a null check, so the port is set up before any
        // link exists.
        getPort(0);
    }

    // Adds to the channels already declared. Keys are port * 16 + c, so channel 2 of port 1 has
    // key 18, and more than 16 channels on a port would run into the keys of the next one.
    void declareOutputs(int32_t count, int32_t latency = 0, int32_t port = 0, int32_t id = 0, double rate = 44100.0)
    {
        setOutputSampleRate(rate);
        for (int32_t c = 0; c < count; ++c)
            addOutputChannel(port * 16 + c, id, latency);
    }
    void setOutputRate(double rate) { setOutputSampleRate(rate); }
    void clearOutputs() { clearOutputChannels(); }
    void beContainer() { setLeaf(false); }
    int32_t updates = 0;
    int32_t formatChangesSeen = 0;
    int32_t blocks = 0;
    std::vector<int32_t> blockLengths;

    void update() override
    {
        ++updates;
        if (formatChanged())
            ++formatChangesSeen;
    }

protected:
    // The block loop every process runs: prepare, work, advance, publish.
    template <class Work>
    void runBlocks(Work work)
    {
        // The order matters. prepareRun() fills the input slots and sets the block length, work
        // reads the slots, and publishOutputs() then uses up those n frames, so the slots must not
        // be read after it. The loop ends when no block is ready or publishOutputs() returns true.
        while (prepareRun()) {
            const int32_t n = runnableLength();
            ++blocks;
            blockLengths.push_back(n);
            work(n);
            advanceTime(n / sampleRate());
            if (publishOutputs())
                break;
        }
    }
};

// Publishes blocks given by the test on its output channels.
class CTestSource : public CTestProcess
{
public:
    using CTestProcess::CTestProcess;

    // One block: value(channel, frame) on every declared channel.
    void emit(int32_t frames, const std::function<double(int32_t, int32_t)>& value)
    {
        // value gets the position in the channel list while publishing uses the channel's key;
        // these differ once a second port is declared.
        for (int32_t c = 0; c < outputLinks().channelCount(); ++c) {
            const OrvikBufferRef buffer = context()->allocDoubles(frames);
            for (int32_t i = 0; i < frames; ++i)
                context()->data(buffer)[i] = value(c, i);
            publishBuffer(outputLinks().channel(c).key, buffer, frames);
            // publishBuffer() leaves the caller's own reference in place. Without this release the
            // buffer would still count as in use at TearDown().
            context()->release(buffer);
        }
        // A source has no inputs and does not go through runBlocks(), so it moves its own time on,
        // at the rate of its outputs.
        advanceTime(frames / outputLinks().sampleRate());
    }
    void emitConstant(int32_t frames, double v)
    {
        emit(frames, [v](int32_t, int32_t) { return v; });
    }
};

// Hands its input channels on unchanged (sharing the buffers).
class CTestPass : public CTestProcess
{
public:
    using CTestProcess::CTestProcess;
    void process() override
    {
        runBlocks([this](int32_t n) {
            const CAudioProcessPort* in = findPort(0);
            // Channels are matched by position up to the shorter list, so without declared outputs
            // nothing is passed on. No release is needed, because no reference was taken here.
            for (int32_t k = 0; k < in->channelCount && k < outputLinks().channelCount(); ++k)
                publishBuffer(outputLinks().channel(k).key, in->slots[k]->buffer, n);
        });
    }
};

// Scales its input channels into buffers of its own.
class CTestGain : public CTestProcess
{
public:
    CTestGain(COrvikContext* context, const char* name, double gain) : CTestProcess(context, name), m_gain(gain) {}
    void process() override
    {
        runBlocks([this](int32_t n) {
            const CAudioProcessPort* in = findPort(0);
            for (int32_t k = 0; k < in->channelCount && k < outputLinks().channelCount(); ++k) {
                // The result goes into a new buffer because the input may be shared with other
                // readers, as CTestPass does.
                const OrvikBufferRef out = context()->allocDoubles(n);
                context()->submit(Orvik_mulc, n, m_gain, out, in->slots[k]->buffer);
                publishBuffer(outputLinks().channel(k).key, out, n);
                context()->release(out);
            }
        });
    }

private:
    double m_gain;
};

// Delays its input by a latency it announces on its outputs, as a filter
// with a linear-phase kernel would.
class CTestLatent : public CTestProcess
{
public:
    // The history starts with latency zeros, which become the first output frames. latency must
    // not be negative, since the cast to size_t would turn it into a huge size.
    CTestLatent(COrvikContext* context, const char* name, int32_t latency)
        : CTestProcess(context, name), m_history(size_t(latency), 0.0)
    {
        declareOutputs(1, latency);
    }
    void process() override
    {
        runBlocks([this](int32_t n) {
            const CAudioProcessPort* in = findPort(0);
            const double* data = context()->data(in->slots[0]->buffer);
            const OrvikBufferRef out = context()->allocDoubles(n);
            double* o = context()->data(out);
            for (int32_t i = 0; i < n; ++i) {
                // Each frame adds one value and removes one, so the history keeps its length and
                // carries over between blocks. With latency 2, the input 1, 2, 3 gives 0, 0, 1;
                // with latency 0 each value comes straight back out.
                m_history.push_back(data[i]);
                o[i] = m_history.front();
                m_history.erase(m_history.begin());
            }
            publishBuffer(0, out, n);
            context()->release(out);
        });
    }

private:
    std::vector<double> m_history;
};

// Records what arrives on each channel of its port 0.
class CTestSink : public CTestProcess
{
public:
    using CTestProcess::CTestProcess;
    // Frames of successive blocks are appended per channel. The outer vector grows but does not
    // shrink, while ids is rewritten for each block.
    std::vector<std::vector<double>> received;
    std::vector<int32_t> ids;

    void process() override
    {
        runBlocks([this](int32_t n) {
            const CAudioProcessPort* in = findPort(0);
            if (int32_t(received.size()) < in->channelCount)
                received.resize(in->channelCount);
            ids.assign(in->channelCount, 0);
            for (int32_t k = 0; k < in->channelCount; ++k) {
                // The pointer is null when the channel carries nothing in this block; -999.0 is
                // recorded then, so all channels stay equally long.
                const double* data = context()->data(in->slots[k]->buffer);
                ids[k] = in->slots[k]->id;
                for (int32_t i = 0; i < n; ++i)
                    received[k].push_back(data ? data[i] : -999.0);
            }
        });
    }
};

// A container: passes its inputs on to its forwards, makes nothing itself.
class CTestContainer : public CTestProcess
{
public:
    CTestContainer(COrvikContext* context, const char* name) : CTestProcess(context, name) { beContainer(); }
    void process() override
    {
        // The loop must run even with no work to do, because its prepare and publish steps take in
        // the blocks and hand them on.
        runBlocks([](int32_t) {});
    }
};

// A fresh context per test; every process goes before the check that every
// buffer is back in the context.
class ProcessFixture : public OrvikFixture
{
protected:
    void TearDown() override
    {
        // Every process is disconnected while all of them still exist, so no link is left pointing
        // at a destroyed one. The buffer count is read before the base class's TearDown(), while
        // the context is still there.
        for (auto it = processes.rbegin(); it != processes.rend(); ++it)
            (*it)->disconnect();
        processes.clear();
        EXPECT_EQ(ctx->buffersInUse(), 0);
        OrvikFixture::TearDown();
    }

    // The fixture keeps ownership; the returned pointer is valid until TearDown(). The context is
    // put in front of the given arguments.
    template <class T, class... Args>
    T* make(Args&&... args)
    {
        auto process = std::make_unique<T>(ctx.get(), std::forward<Args>(args)...);
        T* raw = process.get();
        processes.push_back(std::move(process));
        return raw;
    }

    // The target port comes before the source port: link(b, sink, 1) goes into port 1 of sink.
    // addLink() returns null on success and otherwise an error that the caller must delete.
    static void link(CAudioProcessBase* from, CAudioProcessBase* to, int32_t toPort = 0, int32_t fromPort = 0)
    {
        CError* error = from->addLink(to, toPort, fromPort);
        EXPECT_EQ(error, nullptr);
        delete error;
    }

    std::vector<std::unique_ptr<CAudioProcessBase>> processes;
};

} // namespace zyn::test
