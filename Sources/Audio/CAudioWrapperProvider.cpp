/*
 * Answers queries about the instance's channel counts and sample rate, passes the start and end of
 * parameter edits on by host index, and keeps the input channel labels. The labels live under the
 * provider lock: rebuildChannelLabels() replaces them, channelLabels() copies them out, and
 * importChannelLabels() writes them to the channel-name parameter as one change with an undo step.
 */
#include "Audio/CAudioWrapper.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoItem.h"

namespace zyn {

uint32_t CAudioWrapper::getInternalChannelCount()
{
    return uint32_t(m_intChannelCount);
}

uint32_t CAudioWrapper::getGroupCount()
{
    return uint32_t(m_groupCount);
}

uint32_t CAudioWrapper::getInputChannelCount()
{
    CCriticalSectionLock hold(m_env->lock);
    return uint32_t(m_inputChannelCount);
}

uint32_t CAudioWrapper::getOutputChannelCount()
{
    CCriticalSectionLock hold(m_env->lock);
    return uint32_t(m_outputChannelCount);
}

uint32_t CAudioWrapper::getSidechainChannelCount()
{
    CCriticalSectionLock hold(m_env->lock);
    return uint32_t(m_sidechainChannelCount);
}

double CAudioWrapper::getSampleRate()
{
    CCriticalSectionLock hold(m_env->lock);
    return m_env->sampleRate;
}

void CAudioWrapper::beginParamEdit(CAudioParam* param, int32_t group, int32_t element)
{
    // A negative index means the element has no host parameter to report, so nothing is sent;
    // endParamEdit() applies the same test.
    const int32_t index = hostIndexOf(param, element, group);
    if (index >= 0 && m_started)
        beginEdit(index);
}

void CAudioWrapper::endParamEdit(CAudioParam* param, int32_t group, int32_t element)
{
    const int32_t index = hostIndexOf(param, element, group);
    if (index >= 0 && m_started)
        endEdit(index);
}

void CAudioWrapper::rebuildChannelLabels(int32_t count, const CString* names)
{
    CCriticalSectionLock hold(m_providerLock);
    // A negative count is taken as 0 and empties the list, instead of turning into a huge size_t.
    const size_t n = size_t(count > 0 ? count : 0);
    m_channelLabels.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (names) {
            m_channelLabels[i] = names[i];
        } else {
            // Without names the labels count from one: index 0 becomes IN1, index 1 becomes IN2.
            CString label("IN");
            label.append(CString::fromInt(int32_t(i) + 1));
            m_channelLabels[i] = label;
        }
    }
}

std::vector<CString> CAudioWrapper::channelLabels()
{
    CCriticalSectionLock hold(m_providerLock);
    return m_channelLabels;
}

void CAudioWrapper::importChannelLabels()
{
    if (!m_collector)
        return;
    CAudioParam* param = m_collector->getParam(CString("plugin.modMain.io-params.in-channel-names"));
    CAudioParamUndoItem* step = nullptr;
    {
        // Parameter lock, then provider lock: the order every path keeps.
        CAudioParamLockScope scope(nullptr, param->lock());
        CAudioParamData items;
        std::vector<double> ids;
        {
            // Held only while the labels are compared and copied into `items`; it is released
            // before setValues() runs.
            CCriticalSectionLock hold(m_providerLock);
            if (m_channelLabels.empty())
                return;
            size_t same = 0;
            while (same < m_channelLabels.size() && m_channelLabels[same] == param->getStringValue(0, int32_t(same)))
                ++same;
            // Every label already matches the parameter, so no change is sent and no undo step is
            // made. One differing label is enough to send the whole list.
            if (same == m_channelLabels.size())
                return;
            // The change carries numbers, so each string goes into `items` and its id stands in
            // the value array: three labels give three ids for elements 0 to 2.
            for (const CString& label : m_channelLabels)
                ids.push_back(double(items.addString(label)));
        }
        const CAudioParamLayout& layout = param->info().layout();
        if (!param->info().isValid() || layout.elementSize != 1 || layout.dataType != CAudioParamLayout::kString)
            return;
        // Created after the last early return, so each path from here on reaches the hand-over or
        // the delete at the end.
        step = new CAudioParamUndoItem(CString("Channel label import"), false, -1);
        CAudioParamChange change;
        change.group = 0;
        change.firstElement = 0;
        change.elementCount = int32_t(ids.size());
        change.source = static_cast<const CAudioWrapper*>(this);
        change.layout = layout;
        // Both pointers refer to locals of this scope, which outlive the setValues() call.
        change.values = ids.data();
        change.items = &items;
        CAudioParamChangeContext context;
        context.undoItem = step;
        param->setValues(change, &scope, context);
    }
    // Handed to the history once the parameter's lock is left: the interface
    // base takes its undo lock before parameter locks, never after.
    if (m_interfaceBase)
        static_cast<CAudioParamUndo*>(m_interfaceBase)->submitUndoData(step, false);
    else
        delete step;
}

} // namespace zyn
