/*
 * Drives blocks through a real container process and counts what comes out. build() makes the
 * definition tree, creates the container from it, links source, container and sink, and runs
 * warm-up blocks; after it has returned true, each block() call pushes one more block through.
 * Pass-through children republish the buffers they receive, so the sample data is written only in
 * the source. The context is shared by all the processes and has to outlive them.
 */
#pragma once

// A host block through a container process: a source hands two channels of
// 512 frames to a container whose definition chains pass-through children
// ("is-auto-links"), and a sink takes the container's output. Shared by the
// graph benchmark and the steady-state allocation test, which must measure
// the same graph.

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/COrvikContext.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <memory>
#include <string>

namespace zyn::test {

class CAudioPassChain
{
public:
    static constexpr int32_t kFrames = 512;
    static constexpr int32_t kChannels = 2;

    // Hands its input channels on as they are, sharing the buffers.
    class CPassProcess : public CAudioProcessBase
    {
    public:
        ZYN_MUST_CHECK CError* init() override
        {
            // Declares the outputs that process() publishes to by the same index.
            for (int32_t c = 0; c < kChannels; ++c)
                addOutputChannel(c, c, 0);
            return nullptr;
        }
        void process() override
        {
            while (prepareRun()) {
                // Bounded by both counts: the input may carry fewer channels than were declared as
                // outputs, and there is no output to publish a further one to.
                const CAudioProcessPort* in = findPort(0);
                for (int32_t k = 0; k < in->channelCount && k < kChannels; ++k)
                    publishBuffer(k, in->slots[k]->buffer, runnableLength());
                advanceTime(runnableLength() / sampleRate());
                if (publishOutputs())
                    break;
            }
        }
    };

    // Registered under "test:pass", the tag build() gives to each child of the chain.
    class CPassDef : public CAudioProcessDefBase
    {
    public:
        CAudioProcessBase* newProcess() const override { return new CPassProcess; }
    };

    // The host side: fresh buffers in, output read and summed.
    class CEdgeProcess : public CAudioProcessBase
    {
    public:
        // The two ends are plain members, not made by a definition's createProcess(), so the
        // constructor sets up the context, port and channels itself. Both ends get the same setup,
        // though the source is driven by emit() and the sink by process().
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
                // A new buffer per channel and block. The reference obtained here is released only
                // after publishBuffer(); released earlier, the buffer would be handed on when this
                // process no longer held it.
                const OrvikBufferRef buffer = context()->allocDoubles(kFrames);
                double* data = context()->data(buffer);
                for (int32_t i = 0; i < kFrames; ++i)
                    data[i] = c ? -0.5 : 0.5;
                publishBuffer(c, buffer, kFrames);
                context()->release(buffer);
            }
            // Advanced once per block, after both channels are published, because they cover the
            // same stretch of time.
            advanceTime(kFrames / sampleRate());
        }
        void process() override
        {
            while (prepareRun()) {
                const CAudioProcessPort* in = findPort(0);
                // Adds one sample per channel and run. The source sends 0.5 and -0.5, so a run
                // with both channels adds 0 in total; progress shows in framesReceived.
                for (int32_t k = 0; k < in->channelCount; ++k)
                    received += context()->data(in->slots[k]->buffer)[0];
                framesReceived += runnableLength();
                if (publishOutputs())
                    break;
            }
        }
        double received = 0.0;
        int64_t framesReceived = 0;
    };

    ~CAudioPassChain()
    {
        // Links go first, then the container, and only then the tree with the definition it was
        // created from. The null checks cover a build() that stopped early.
        m_source.disconnect();
        if (m_container)
            m_container->disconnect();
        delete m_container;
        if (m_root)
            CObject::destroyTree(m_root);
    }

    // Builds the definition and the graph and runs the first blocks, which
    // create the children and settle the formats. False (the error traced)
    // when any step fails.
    bool build(int32_t chainLength)
    {
        // Call once per object, since the members it fills are overwritten without being freed.
        // After a failure the destructor clears up what was made.
        if (!registerClasses())
            return false;
        m_root = new CObject();
        m_root->initBase();
        CObject* def = nullptr;
        bool ok = check(buildElement(m_root, def, "audio:process-def", "chain", "true"));
        // The children are added before the definition's own initChilds() runs below. A
        // chainLength of 3 makes pass0, pass1 and pass2.
        for (int32_t i = 0; ok && i < chainLength; ++i) {
            CObject* child = nullptr;
            const std::string name = "pass" + std::to_string(i);
            ok = check(buildElement(def, child, "test:pass", name.c_str(), nullptr)) && check(child->initChilds());
        }
        ok = ok && check(def->initChilds());
        const CAudioCreationContext creation{nullptr, m_context.get(), nullptr};
        // Each step runs only if those before it succeeded, so no link is tried on a container
        // that was not created.
        ok = ok &&
             check(static_cast<CAudioProcessDef*>(def)->createProcess(&m_container, "plugin.chain", creation, 0.0, 0,
                                                                      0, {})) &&
             check(m_source.addLink(m_container, 0, 0)) && check(m_container->addLink(&m_sink, 0, 0));
        if (!ok)
            return false;
        // These blocks count in framesReceived() too, so a caller measuring its own blocks should
        // compare against the value after build().
        for (int32_t i = 0; i < 4; ++i)
            block();
        // Confirms that the container runs as many children as were asked for.
        return static_cast<CAudioProcess*>(m_container)->sequenceCount() == chainLength;
    }

    void block()
    {
        // Runs from upstream to downstream, so a block can cross the whole graph within one call.
        // Needs the container that build() creates.
        m_source.emit();
        m_container->process();
        m_sink.process();
    }

    double received() const { return m_sink.received; }
    int64_t framesReceived() const { return m_sink.framesReceived; }

private:
    static bool check(CError* error)
    {
        // Takes over the error: it is logged and deleted here, so callers keep only the result.
        if (!error)
            return true;
        CError::logAndDelete(error);
        return false;
    }

    static bool registerClasses()
    {
        // Another user in the program (the instance harness) may have
        // registered the library's table already.
        static const bool registered = [] {
            // Looks up one tag to learn whether the whole table is registered. The static runs
            // this once per program and keeps the outcome, a failure included, for later chains.
            CObject::Factory factory;
            CClassInfo* info;
            const bool tableDone = CObject::findCreator(CString("audio:process-def"), factory, info);
            return (tableDone || check(CAudioElementClassTable::registerAll())) &&
                   check(CObject::registerCreator("test:pass", &CObject::createInstance<CPassDef>,
                                                  &CObject::registerHandlers));
        }();
        return registered;
    }

    ZYN_MUST_CHECK static CError* buildElement(CObject* parent, CObject*& made, const char* tag, const char* name,
                                               const char* autoLinks)
    {
        // The attributes are stored before init() and applyAttrs(), so both run with them in
        // place. The first error is returned for the caller to dispose of, and nothing is undone
        // here.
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

    // Must stay ahead of m_source and m_sink: their initialisers use it, and members are destroyed
    // in reverse order, so the context goes after both.
    std::unique_ptr<COrvikContext> m_context = std::make_unique<COrvikContext>();
    CObject* m_root = nullptr;
    CEdgeProcess m_source{m_context.get()};
    CEdgeProcess m_sink{m_context.get()};
    CAudioProcessBase* m_container = nullptr;
};

} // namespace zyn::test
