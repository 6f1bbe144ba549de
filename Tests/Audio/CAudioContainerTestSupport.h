#pragma once

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"

#include "Tests/Audio/CAudioParamTestSupport.h"
#include "Tests/Audio/CAudioProcessTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace zyn::test {

// An inner process of the container fixtures: scales every channel of its
// port 0 by its gain into buffers of its own, on output channels that
// mirror those input channels. Counts the live instances.
class CTestInner : public CAudioProcessBase
{
public:
    explicit CTestInner(double gain) : m_gain(gain) { ++live; }

    // Tells a fresh instance from an old one at a reused address.
    const int32_t serial = ++made;
    ~CTestInner() override { --live; }

    int32_t group() const { return groupIndex(); }
    int32_t element() const { return elementIndex(); }
    bool insideStack() const { return flags().groupBinding; }

    void update() override
    {
        if (!formatChanged())
            return;
        clearOutputChannels();
        if (const CAudioProcessPort* in = findPort(0))
            for (int32_t k = 0; k < in->channelCount; ++k)
                addOutputChannel(in->channels[k].key, in->channels[k].id, in->channels[k].latency);
        setOutputSampleRate(sampleRate());
        openOutputQueues();
    }

    void process() override
    {
        while (prepareRun()) {
            const int32_t n = runnableLength();
            if (const CAudioProcessPort* in = findPort(0))
                for (int32_t k = 0; k < in->channelCount; ++k) {
                    const OrvikBufferRef out = context()->allocDoubles(n);
                    context()->submit(Orvik_mulc, n, m_gain, out, in->slots[k]->buffer);
                    publishBuffer(in->channels[k].key, out, n);
                    context()->release(out);
                }
            advanceTime(n / sampleRate());
            if (publishOutputs())
                break;
        }
    }

    static inline int32_t live = 0;
    static inline int32_t made = 0;

private:
    double m_gain;
};

// The definition element "test:inner".
class CTestInnerDef : public CAudioProcessDefBase
{
public:
    CAudioProcessBase* newProcess() const override { return new CTestInner(getAttrDouble("gain")); }
};

// The instance tree of the parameter fixture, a DSP context, and the
// definitions of "ContainerDefs.xml" under "shared::containers".
class CContainerFixture : public CAudioParamFixture
{
protected:
    void SetUp() override
    {
        CAudioParamFixture::SetUp();
        CObject::Factory factory;
        CClassInfo* info;
        if (!CObject::findCreator("test:inner", factory, info)) {
            ASSERT_EQ(takeMessage(CObject::registerCreator("test:inner", &CObject::createInstance<CTestInnerDef>,
                                                           &CObject::registerHandlers)),
                      "");
        }
        ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
        ASSERT_EQ(takeMessage(shared->loadDefinition("ContainerDefs.xml", false)), "");
    }

    void TearDown() override
    {
        for (auto it = processes.rbegin(); it != processes.rend(); ++it)
            (*it)->disconnect();
        processes.clear();
        EXPECT_EQ(CTestInner::live, 0);
        EXPECT_EQ(context->buffersInUse(), 0);
        CAudioParamFixture::TearDown();
    }

    const CAudioProcessDefBase* def(const char* name) const
    {
        const std::string path = std::string("containers.") + name;
        auto* found = dynamic_cast<const CAudioProcessDefBase*>(shared->findObject(path.c_str()));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The process that creation makes of the definition (null when it
    // failed), as `made` when it is a T; the creation error is returned.
    template <class T>
    std::string makeContainer(T*& made, const char* defName, int32_t group = 0, const char* name = "plugin.c")
    {
        CAudioProcessBase* slot = nullptr;
        const CAudioCreationContext creation{env, context.get(), collector};
        const std::string error =
            takeMessage(def(defName)->createProcess(&slot, name, creation, 0.0, group, 0, {}));
        made = dynamic_cast<T*>(slot);
        EXPECT_EQ(made == nullptr, slot == nullptr) << defName;
        if (slot)
            processes.emplace_back(slot);
        return error;
    }

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        auto process = std::make_unique<T>(context.get(), std::forward<Args>(args)...);
        T* raw = process.get();
        processes.push_back(std::move(process));
        return raw;
    }

    static void link(CAudioProcessBase* from, CAudioProcessBase* to, int32_t toPort = 0)
    {
        EXPECT_EQ(takeMessage(from->addLink(to, toPort, 0)), "");
    }

    // Sets the parameter's group to the values at the given frame of a
    // 44100 Hz stream.
    void setValues(CAudioParam* param, std::vector<double> values, double frame = 0.0, int32_t group = 0)
    {
        CTestChange change(param->info().layout(), group, 0, std::move(values), true);
        CAudioParamChangeContext at;
        at.immediate = true;
        at.time = frame / 44100.0;
        param->setValues(change.record, nullptr, at);
        collector->dispatchEvents(0.0);
    }

    std::unique_ptr<COrvikContext> context = std::make_unique<COrvikContext>();
    std::vector<std::unique_ptr<CAudioProcessBase>> processes;
};

} // namespace zyn::test
