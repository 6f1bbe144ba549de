#pragma once

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamEventPool.h"
#include "Core/CArray.h"
#include "Core/CBridgeBase.h"
#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CAudioEnv;
class CAudioParamEvent;
class CAudioParamEventQueue;
class CAudioParamRegistry;
class CAudioParamStorage;
struct CAudioParamChange;
struct CAudioParamListenerNode;

// The element "audio:param-collector", one per plug-in instance: owns every
// parameter of the audio side and hands them out by full dotted name,
// follows name remappings, offers parameters to the registries, and carries
// value changes to the processes bound to each parameter. It is also the
// bridge base under which parameter listeners attach, with the parameter as
// channel.
class CAudioParamCollector : public CObject, public CBridgeBase
{
public:
    // Bound process copies one parameter may have.
    static constexpr int32_t kMaxListenerNodes =
        CAudioParamListenerPool::kMaxChunks * CAudioParamListenerPool::kChunkNodes;
    // Room the audio side's text items get when dispatch is prepared: 511
    // 8-bit or 255 16-bit characters, more than a name typed in the editor
    // or stored in a preset needs. A longer text grows its item once.
    static constexpr int32_t kAudioTextRoomBytes = 512;

    CAudioParamCollector() = default;
    ~CAudioParamCollector() override;

    ZYN_MUST_CHECK CError* init() override;

    // Finds or creates the parameter.
    CAudioParam* getParam(const CString& name);
    // Finds the parameter without creating it; null when there is none.
    CAudioParam* findParam(const CString& name);
    // The same after following the remapping chain.
    CAudioParam* getParamRemapped(const CString& name);
    // Whether the name is remapped to a different name.
    bool isRemapped(const CString& name) const;
    // Process creation: the name now stands for the target (the latest
    // wins) and counts one more user. A mapping that would close a cycle is
    // refused with an error and nothing changes.
    ZYN_MUST_CHECK CError* addRemapping(const CString& name, const CString& target);
    // Process destruction: one user less; the entry goes at zero.
    void removeRemapping(const CString& name);

    CAudioParamRegistry* findRegistry(const CString& name);
    void addRegistry(CAudioParamRegistry* registry);
    void removeRegistry(CAudioParamRegistry* registry);
    // Once, after the instance is built: offers every parameter, then lets
    // every registry apply its initial preset.
    void assignParamsToRegistries();

    // Called with the parameter's lock held. Immediate changes (made on the
    // thread that runs or builds the graph) go straight to the bound
    // processes; others wait for the next dispatch, in the event `taken`
    // holds when one was taken ahead (the collector takes it). Changes of
    // one parameter and time that wait together make one event where they
    // can: the later values win.
    void queueEvent(CAudioParam* param, const CAudioParamChange& change, bool immediate, double time,
                    CAudioParamEvent** taken = nullptr);
    // Called with the parameter's lock held: lists the change in a caller's
    // batch. Until the batch is handed over, every later change of the
    // parameter joins the batch behind it, whoever makes it (an immediate
    // one and the audio thread's own excepted): the audio takes a
    // parameter's changes in the order its values were written.
    void queueInBatch(CAudioParamEventQueue& batch, CAudioParam* param, const CAudioParamChange& change, double time);
    // Hands a caller's batch over as a whole; the batch is left empty. Every
    // batch given to queueInBatch is handed over before it goes.
    void queueEvents(CAudioParamEventQueue& batch);
    // Binds a process's copy of a parameter and replays what the other
    // processes already hold. Group and element -1 follow all. Null when
    // the parameter already has kMaxListenerNodes bound copies, or for an
    // index below -1.
    CAudioParamListenerNode* attachProcessParam(CAudioParam* param, CAudioParamEventQueue* queue,
                                                CAudioParamStorage* storage, uint8_t* eventsPending, int32_t group,
                                                int32_t element);
    void detachProcessParam(CAudioParamListenerNode* node);
    // On the audio thread, once per host block with the stream time: hands
    // over what waits. Once dispatch is prepared no queue grows here: an
    // event whose queues lack a node waits, with what follows it, for the
    // next blocks, before anything queued since. A queue drops the events
    // of a parameter and time that a later one makes void, so that calls
    // without frames, whose processes run nothing, fill none.
    void dispatchEvents(double time);
    // The same without waiting: false, with the events left for the next
    // block, while another thread lists a change.
    bool tryDispatchEvents(double time);
    // For the audio thread's own changes of the host's state: tries the
    // pending changes' lock and keeps it only while a node is spare for one
    // more change, so that listing it takes nothing from the heap; true
    // when held, and releasePendingRoom ends it. Other threads grow the
    // pending changes as they need. The event itself the caller takes from
    // the pool ahead (takePooled), since other threads take from it too.
    bool tryHoldPendingRoom();
    void releasePendingRoom();
    // Whether changes wait for a dispatch; on the thread that dispatches.
    bool eventsWaiting() const { return m_carried || m_anyPending.load(std::memory_order_relaxed); }
    // Before processing starts, on the thread that starts it: room for
    // `eventsPerBlock` events in every queue a dispatch fills, now and in
    // those of parameters and bindings made later, and `pooledEvents`
    // events in the pool, so that neither a block's dispatch nor the audio
    // thread's own changes take from the heap. The audio values catch up
    // with what was dispatched so far.
    void prepareDispatch(int32_t eventsPerBlock, int32_t pooledEvents);
    CAudioParamEventPool& eventPool() { return m_eventPool; }

    CAudioEnv* env() const { return m_env; }
    int32_t dispatchGeneration() const { return m_generation; }
    // The values as the audio side has received them, one dispatch behind.
    static const CAudioParamStorage& audioValues(const CAudioParam& param) { return param.m_audioValues; }

private:
    struct Remap
    {
        CString target;
        int32_t useCount = 0;
    };
    using CRegistryArray = CArray<CAudioParamRegistry*, 4 * sizeof(void*)>;

    // Collector lock held.
    void offerToRegistries(const CString& name, CAudioParam* param);
    void rebuildRegistryList();
    // The name a remapping entry sends this one to, or null at the chain's
    // end (no entry, or one that maps the name to itself).
    const CString* remapTarget(const CString& name) const;
    // Lists the parameter for the next dispatch and hands the event to every
    // bound process that follows its group and element.
    void deliver(CAudioParam* param, CAudioParamEvent* event);
    // Environment lock held: the pending queue, replaced by the empty one;
    // null when nothing is pending.
    CAudioParamEventQueue* takePending();
    void deliverTaken(CAudioParamEventQueue* taken, double time);
    // Whether the parameter's dispatched events and every bound queue the
    // change goes to (due at `due`) have a node for it.
    bool fitsQueues(CAudioParam* param, const CAudioParamChange& change, double due);

    // First, so that it goes last: every queue below gives its events back.
    CAudioParamEventPool m_eventPool;
    int32_t m_generation = 0;
    bool m_registriesAssigned = false;
    CAudioEnv* m_env = nullptr;
    // Writers fill the pending queue while the dispatch drains the other;
    // the dispatch swaps them under the environment's lock. Both keep their
    // node chunks, so the audio side neither allocates nor frees a queue.
    CAudioParamEventQueue m_queues[2];
    CAudioParamEventQueue* m_pending = &m_queues[0];
    // The taken queue while it still holds events that did not fit; the
    // dispatch takes the pending one only once this is through.
    CAudioParamEventQueue* m_carried = nullptr;
    // The room prepareDispatch gave; 0 before: queues then grow as a
    // dispatch needs.
    int32_t m_dispatchRoom = 0;
    // Raised under the environment's lock when the pending queue takes an
    // event, lowered when a dispatch takes the queue: a block with nothing
    // pending reads it and takes no lock.
    std::atomic<bool> m_anyPending{false};
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CStringMap<CAudioParam> m_params;
    CIntMap<CRegistryArray> m_registryMap;
    CArray<CAudioParamRegistry*> m_registries;
    CStringMap<Remap> m_remaps;
    CArray<CAudioParam*> m_dispatchedParams;
};

} // namespace zyn
