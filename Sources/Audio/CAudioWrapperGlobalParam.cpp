#include "Audio/CAudioWrapperGlobalParam.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"

#include <cmath>

namespace zyn {

namespace {

// The text an item holds for a value: the converter's own text when the
// converter reads it back. An enumeration writes its state name but reads
// integers only, so its value would never return from the store: such a
// value is stored as its plain number, which every converter reads.
CString globalParamText(const CAudioParamConverter& converter, const CAudioParamInfo& info, double value,
                        const CAudioParamData& data)
{
    CString text;
    converter.valueToText(text, info, 0, value, data, CAudioParamConverter::kTextStandard);
    bool ok = false;
    converter.textToValue(info, 0, text, &ok);
    if (ok)
        return text;
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 2147483647.0)
        return CString::fromInt(int32_t(value));
    return CString::fromDouble(value, 9);
}

} // namespace

CAudioWrapper::CGlobalParam::CGlobalParam()
{
    m_dataBridge.owner = this;
}

CAudioWrapper::CGlobalParam::~CGlobalParam()
{
    release();
}

void CAudioWrapper::CGlobalParam::release()
{
    // The data bridge first: an item written by another instance must find
    // nothing here while the parameter side goes.
    m_dataBridge.attach(nullptr, nullptr);
    attach(nullptr, nullptr);
}

CAudioWrapper::CGlobalParam::CDataBridge::~CDataBridge()
{
    attach(nullptr, nullptr);
}

void CAudioWrapper::CGlobalParam::bind(CAudioParamCollector* collector, const CString& paramName,
                                       CApplicationData* store, const CString& itemName)
{
    m_store = store;
    m_itemName = itemName;
    m_param = collector->getParam(paramName);
    {
        CAudioParamLockScope scope(nullptr, m_param->lock());
        const CAudioParamInfo& info = m_param->info();
        CAudioParamConverter* converter = info.isValid() ? info.converter(0) : nullptr;
        if (converter && info.defaultGroupCount() > 0 && info.defaultValueCount(0) > 0)
            m_defaultText = globalParamText(*converter, info, info.defaultValues(0)[0], m_param->values().data());
        attach(collector, m_param);
        applyText(storedText());
    }
    m_dataBridge.attach(m_store, &m_itemName);
}

CString CAudioWrapper::CGlobalParam::storedText()
{
    return CApplicationData::readString(*m_store, m_itemName, m_defaultText);
}

void CAudioWrapper::CGlobalParam::applyText(const CString& text)
{
    CAudioParamLockScope scope(nullptr, m_param->lock());
    const CAudioParamInfo& info = m_param->info();
    if (!info.isValid() || info.layout().dataType != CAudioParamLayout::kReal || info.layout().elementSize != 1)
        return;
    CAudioParamConverter* converter = info.converter(0);
    if (!converter)
        return;
    bool ok = false;
    const double value = converter->textToValue(info, 0, text, &ok);
    if (!ok)
        return;
    CAudioParamChange change;
    change.group = 0;
    change.firstElement = 0;
    change.elementCount = 1;
    change.source = this;
    change.layout = info.layout();
    change.values = &value;
    m_param->setValues(change, &scope, CAudioParamChangeContext());
}

void CAudioWrapper::CGlobalParam::notify(const CBridgeNotification* data)
{
    if (!data || data->originator == this || !m_param || !m_store)
        return;
    CString text;
    {
        CAudioParamLockScope scope(nullptr, m_param->lock());
        const CAudioParamInfo& info = m_param->info();
        const CAudioParamStorage& values = m_param->values();
        CAudioParamConverter* converter = info.isValid() ? info.converter(0) : nullptr;
        if (!converter || values.groupCount() < 1 || values.elementCount(0) < 1)
            return;
        text = globalParamText(*converter, info, values.values(0)[0], values.data());
        CMemoryWriteBuffer buffer;
        if (CError* e = buffer.writeString(text)) {
            CError::logAndDelete(e);
            return;
        }
        CMemoryBlock item;
        buffer.getData(item, true);
        // The store saves the item for the user and tells the other
        // instances; a failed save is the store's to report.
        CError::logAndDelete(m_store->write(m_itemName, item, this, CApplicationData::kTypeString));
    }
}

void CAudioWrapper::CGlobalParam::CDataBridge::notify(const CBridgeNotification* data)
{
    if (!data || !owner || data->originator == owner || !owner->m_param || !owner->m_store)
        return;
    owner->applyText(owner->storedText());
}

} // namespace zyn
