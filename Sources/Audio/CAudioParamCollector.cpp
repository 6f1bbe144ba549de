#include "Audio/CAudioParamCollector.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamListenerNode.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPtrList.h"
#include "Core/CError.h"

#include <limits>

namespace zyn {

namespace {

constexpr double kEverything = std::numeric_limits<double>::infinity();

} // namespace

CAudioParamCollector::~CAudioParamCollector()
{
    m_dispatchedParams.clear();
    m_remaps.clear();
    m_registries.clear();
    m_registryMap.clear();
    m_params.clear();
    m_queues[0].clear();
    m_queues[1].clear();
}

CError* CAudioParamCollector::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = findObjectByAttr(m_env, "env", true))
        return CError::add(error, ZYN_HERE, getFullName());
    m_registriesAssigned = false;
    m_generation = 0;
    m_dispatchedParams.clear();
    return nullptr;
}

CAudioParam* CAudioParamCollector::getParam(const CString& name)
{
    CCriticalSectionLock hold(m_lock);
    auto* node = m_params.findOrInsert(name);
    CAudioParam* param = &node->value;
    if (!param->m_collector) {
        param->m_name = &node->key;
        param->m_collector = this;
        // The room a dispatch expects, made on the asking thread: no
        // dispatch reaches the parameter before its first change is queued.
        param->m_dispatched.reserve(m_dispatchRoom);
        if (m_registriesAssigned)
            offerToRegistries(node->key, param);
    }
    return param;
}

CAudioParam* CAudioParamCollector::findParam(const CString& name)
{
    CCriticalSectionLock hold(m_lock);
    auto* node = m_params.find(name);
    return node ? &node->value : nullptr;
}

const CString* CAudioParamCollector::remapTarget(const CString& name) const
{
    const auto* node = m_remaps.find(name);
    if (!node || node->value.target == name)
        return nullptr;
    return &node->value.target;
}

CAudioParam* CAudioParamCollector::getParamRemapped(const CString& name)
{
    // addRemapping keeps the table free of cycles, so the walk ends.
    const CString* last = &name;
    while (const CString* next = remapTarget(*last))
        last = next;
    return getParam(*last);
}

bool CAudioParamCollector::isRemapped(const CString& name) const
{
    return remapTarget(name) != nullptr;
}

CError* CAudioParamCollector::addRemapping(const CString& name, const CString& target)
{
    if (target != name) {
        // Following the chain from the new target must not lead back here;
        // the chain itself is cycle-free, so this walk ends too.
        for (const CString* at = &target; at; at = remapTarget(*at)) {
            if (*at == name)
                return CError::add(nullptr, ZYN_HERE, getFullName(),
                                   "@zynstr_CAudioParamCollector_addRemapping_Cycle Remapping parameter '%1' to "
                                   "'%2' would make a cycle.",
                                   name, target);
        }
    }
    Remap& entry = m_remaps.findOrInsert(name)->value;
    entry.target = target;
    ++entry.useCount;
    return nullptr;
}

void CAudioParamCollector::removeRemapping(const CString& name)
{
    auto* node = m_remaps.find(name);
    if (node && --node->value.useCount <= 0)
        m_remaps.erase(node);
}

CAudioParamRegistry* CAudioParamCollector::findRegistry(const CString& name)
{
    CCriticalSectionLock hold(m_lock);
    for (CAudioParamRegistry* registry : m_registries) {
        if (registry->getFullName() == name)
            return registry;
    }
    return nullptr;
}

void CAudioParamCollector::addRegistry(CAudioParamRegistry* registry)
{
    CCriticalSectionLock hold(m_lock);
    m_registryMap.findOrInsert(registry->hierarchyPrefix().length())->value.add(registry);
    rebuildRegistryList();
}

void CAudioParamCollector::removeRegistry(CAudioParamRegistry* registry)
{
    CCriticalSectionLock hold(m_lock);
    auto* node = m_registryMap.find(registry->hierarchyPrefix().length());
    if (!node)
        return;
    CAudioPtrList::removeFirst(node->value, registry);
    rebuildRegistryList();
}

void CAudioParamCollector::rebuildRegistryList()
{
    // Longest prefix first: the most specific registry is asked first.
    CArray<CRegistryArray*> byLength;
    for (auto* node = m_registryMap.begin(); node; node = m_registryMap.next(node))
        byLength.add(&node->value);
    m_registries.clear();
    for (int32_t i = byLength.count() - 1; i >= 0; --i) {
        for (CAudioParamRegistry* registry : *byLength[i])
            m_registries.add(registry);
    }
}

void CAudioParamCollector::offerToRegistries(const CString& name, CAudioParam* param)
{
    for (CAudioParamRegistry* registry : m_registries) {
        if (registry->isEnumerated() && registry->offerParam(name, param))
            return;
    }
    for (CAudioParamRegistry* registry : m_registries) {
        if (!registry->isEnumerated())
            registry->offerParam(name, param);
    }
}

void CAudioParamCollector::assignParamsToRegistries()
{
    CCriticalSectionLock hold(m_lock);
    if (m_registriesAssigned)
        return;
    m_registriesAssigned = true;
    for (auto* node = m_params.begin(); node; node = m_params.next(node))
        offerToRegistries(node->key, &node->value);
    for (int32_t i = 0; i < m_registries.count(); ++i)
        m_registries[i]->applyInitialPreset();
}

void CAudioParamCollector::deliver(CAudioParam* param, CAudioParamEvent* event)
{
    if (param->m_dispatchStamp != m_generation) {
        m_dispatchedParams.add(param);
        param->m_dispatchStamp = m_generation;
    }
    const CAudioParamChange& change = event->change();
    for (CAudioParamListenerNode* node = param->m_listeners.first(); node; node = node->next) {
        if (node->matches(change) && node->eventQueue->appendRefVoiding(event))
            *node->eventsPending = 1;
    }
}

void CAudioParamCollector::queueEvent(CAudioParam* param, const CAudioParamChange& change, bool immediate,
                                      double time, CAudioParamEvent** taken)
{
    if (immediate) {
        if (CAudioParamEvent* event = param->m_dispatched.append(param, change, time))
            deliver(param, event);
        return;
    }
    if (!m_env)
        return;
    // Made and filled before the environment's lock, which the audio thread's
    // dispatch takes: under it only the listing happens.
    CAudioParamEvent* event = nullptr;
    if (taken && *taken) {
        event = *taken;
        *taken = nullptr;
    } else {
        event = CAudioParamEvent::create(param, time);
    }
    if (event && !event->assign(change)) {
        CAudioParamEvent::release(event);
        event = nullptr;
    }
    {
        CCriticalSectionLock hold(m_env->lock);
        // A load on another thread may have written the parameter before
        // this change and not yet handed its batch over: listed here, the
        // change would go ahead of the load's and lose to it in the audio
        // alone. It waits in the batch, behind the load. The audio thread's
        // own changes, of host state no load writes, keep to the pending
        // changes, where it holds room for them.
        CAudioParamEventQueue* into = param->m_batch && !taken ? param->m_batch : m_pending;
        // However fast the changes come, what waits stays as long as what
        // they end as, and a dispatch hands that over whole.
        if (into->findAndMerge(param, change, time)) {
            // Merged into a waiting event: this one is not needed.
        } else if (into->adopt(event)) {
            event = nullptr;
            if (into == m_pending)
                m_anyPending.store(true, std::memory_order_relaxed);
        }
    }
    CAudioParamEvent::release(event);
}

void CAudioParamCollector::queueInBatch(CAudioParamEventQueue& batch, CAudioParam* param,
                                        const CAudioParamChange& change, double time)
{
    if (!m_env) {
        batch.append(param, change, time);
        return;
    }
    CAudioParamEvent* event = CAudioParamEvent::create(param, time);
    if (event && !event->assign(change)) {
        CAudioParamEvent::release(event);
        event = nullptr;
    }
    if (!event)
        return;
    // Under the lock of the pending changes: other threads' changes of the
    // parameter join the batch as well. One that another batch lists
    // already goes behind it there, so that a parameter's changes wait in
    // one batch at a time, in order.
    CCriticalSectionLock hold(m_env->lock);
    CAudioParamEventQueue* into = param->m_batch ? param->m_batch : &batch;
    if (into->adopt(event)) {
        param->m_batch = into;
        event = nullptr;
    }
    CAudioParamEvent::release(event);
}

void CAudioParamCollector::queueEvents(CAudioParamEventQueue& batch)
{
    if (!m_env)
        return;
    CCriticalSectionLock hold(m_env->lock);
    // The batch gives up its references as they are taken over; from here
    // its parameters' changes are listed as pending again.
    batch.takeDue(kEverything, [&](CAudioParamEvent& event) {
        CAudioParam* param = event.parameter();
        if (param->m_batch == &batch)
            param->m_batch = nullptr;
        if (!m_pending->findAndMerge(param, event.change(), event.time()) && m_pending->appendRef(&event))
            m_anyPending.store(true, std::memory_order_relaxed);
    });
}

CAudioParamListenerNode* CAudioParamCollector::attachProcessParam(CAudioParam* param, CAudioParamEventQueue* queue,
                                                                  CAudioParamStorage* storage, uint8_t* eventsPending,
                                                                  int32_t group, int32_t element)
{
    if (group < -1 || element < -1)
        return nullptr;
    CAudioParamListenerNode* node = param->m_listeners.bind();
    if (!node)
        return nullptr;
    // A process made after dispatch was prepared gets the room as well.
    queue->reserve(m_dispatchRoom);
    node->parameter = param;
    node->eventQueue = queue;
    node->storage = storage;
    node->eventsPending = eventsPending;
    node->group = group;
    node->element = element;

    const CAudioParamStorage& audio = param->m_audioValues;
    if (audio.isValid()) {
        storage->reset(audio.layout());
        storage->setTemplate(audio.templateValues(), audio.templateCount(), audio.data());
        const int32_t from = group == -1 ? 0 : group;
        const int32_t to = group == -1 ? audio.groupCount() : (group < audio.groupCount() ? group + 1 : group);
        for (int32_t g = from; g < to; ++g) {
            CAudioParamChange change;
            change.group = g;
            change.elementCount = audio.elementCount(g);
            change.truncate = true;
            change.source = this;
            change.layout = audio.layout();
            change.values = change.elementCount > 0 ? audio.values(g) : nullptr;
            change.items = &audio.data();
            if (queue->append(param, change, -1.0))
                *eventsPending = 1;
        }
    }
    param->m_dispatched.forEach([&](const CAudioParamEvent& event) {
        // Queues share events by reference; the node's queue takes one more.
        CAudioParamEvent* shared = const_cast<CAudioParamEvent*>(&event);
        if (node->matches(event.change()) && queue->appendRef(shared))
            *eventsPending = 1;
    });
    return node;
}

void CAudioParamCollector::detachProcessParam(CAudioParamListenerNode* node)
{
    if (node && node->parameter)
        node->parameter->m_listeners.unbind(node);
}

void CAudioParamCollector::prepareDispatch(int32_t eventsPerBlock, int32_t pooledEvents)
{
    if (m_env) {
        // Room in both pending queues, so that the audio thread's own
        // changes find a node without making one.
        CCriticalSectionLock envHold(m_env->lock);
        m_queues[0].reserve(eventsPerBlock);
        m_queues[1].reserve(eventsPerBlock);
    }
    CCriticalSectionLock hold(m_lock);
    m_dispatchedParams.reserve(m_params.count());
    for (auto* node = m_params.begin(); node; node = m_params.next(node)) {
        CAudioParam& param = node->value;
        // What earlier dispatches and the graph's building left for the
        // audio values (the initial presets with their texts, the
        // descriptions) goes in here, not in the first dispatch of a block.
        param.m_dispatched.forEach(
            [&](const CAudioParamEvent& event) { param.m_audioValues.applyChange(event.change()); });
        param.m_dispatched.clear();
        param.m_dispatched.reserve(eventsPerBlock);
        // A load re-sends the texts (instance, group and channel names): one
        // that fits its item's room is copied in place on the audio thread.
        param.m_audioValues.reserveTextRoom(kAudioTextRoomBytes);
        for (CAudioParamListenerNode* listener = param.m_listeners.first(); listener; listener = listener->next)
            listener->eventQueue->reserve(eventsPerBlock);
    }
    m_dispatchedParams.clear();
    ++m_generation;
    m_dispatchRoom = eventsPerBlock;
    m_eventPool.fill(pooledEvents);
}

bool CAudioParamCollector::tryHoldPendingRoom()
{
    if (!m_env)
        return true;
    if (!m_env->lock.tryEnter())
        return false;
    if (m_pending->hasSpareNode())
        return true;
    m_env->lock.leave();
    return false;
}

void CAudioParamCollector::releasePendingRoom()
{
    if (m_env)
        m_env->lock.leave();
}

CAudioParamEventQueue* CAudioParamCollector::takePending()
{
    m_anyPending.store(false, std::memory_order_relaxed);
    if (m_pending->isEmpty())
        return nullptr;
    CAudioParamEventQueue* taken = m_pending;
    m_pending = taken == &m_queues[0] ? &m_queues[1] : &m_queues[0];
    return taken;
}

void CAudioParamCollector::dispatchEvents(double time)
{
    CAudioParamEventQueue* taken = m_carried;
    if (!taken && m_env) {
        CCriticalSectionLock hold(m_env->lock);
        taken = takePending();
    }
    deliverTaken(taken, time);
}

bool CAudioParamCollector::tryDispatchEvents(double time)
{
    CAudioParamEventQueue* taken = m_carried;
    if (!taken && m_env) {
        // Read without the lock: an event listed just after goes with the
        // next block, as one listed while a setter holds the lock.
        if (!m_anyPending.load(std::memory_order_relaxed))
            return true;
        if (!m_env->lock.tryEnter())
            return false;
        taken = takePending();
        m_env->lock.leave();
    }
    deliverTaken(taken, time);
    return true;
}

void CAudioParamCollector::deliverTaken(CAudioParamEventQueue* taken, double time)
{
    if (!taken)
        return;
    for (CAudioParam* param : m_dispatchedParams) {
        param->m_dispatched.forEach(
            [&](const CAudioParamEvent& event) { param->m_audioValues.applyChange(event.change()); });
        param->m_dispatched.clear();
    }
    m_dispatchedParams.clear();
    ++m_generation;
    // What waits is what the changes since the last dispatch end as, one
    // event per parameter and time where they make one: it fits the room
    // whole, and the block plays the last state set before it. Should some
    // queue still lack a node (one its process has not drained since), the
    // rest waits, in order, for the next block: no queue grows here.
    taken->takeWhile([&](CAudioParamEvent& event) {
        CAudioParam* param = event.parameter();
        const double due = event.time() + time;
        if (m_dispatchRoom > 0 && !fitsQueues(param, event.change(), due))
            return false;
        event.setTime(due);
        if (param->m_dispatched.appendRefVoiding(&event))
            deliver(param, &event);
        return true;
    });
    m_carried = taken->isEmpty() ? nullptr : taken;
}

bool CAudioParamCollector::fitsQueues(CAudioParam* param, const CAudioParamChange& change, double due)
{
    // A process may bind the parameter more than once into its one queue,
    // which lists the event once for all of them. It needs no node where
    // it takes the place of one it makes void.
    auto fits = [&](CAudioParamEventQueue& queue) {
        return queue.voidsAnEvent(param, change, due) || queue.holdNode(&change);
    };
    bool fit = fits(param->m_dispatched);
    for (CAudioParamListenerNode* node = param->m_listeners.first(); node && fit; node = node->next)
        fit = !node->matches(change) || fits(*node->eventQueue);
    param->m_dispatched.dropHolds();
    for (CAudioParamListenerNode* node = param->m_listeners.first(); node; node = node->next)
        node->eventQueue->dropHolds();
    return fit;
}

} // namespace zyn
