#pragma once

#include "Core/CString.h"
#include "Other/CAudioVizDataMeter.h"
#include "Other/CInterfaceMessageWriter.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "UI/CVizSubscriber.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zyn::test {

using VizLines = std::vector<std::string>;

// A subscriber writing one line per call into a log shared with others, so
// that the order across subscribers shows: "<name> <source> <aux>" for a
// record, "<name> cleared" for a stale notice.
class CRecordingSubscriber : public CVizSubscriber
{
public:
    CRecordingSubscriber(const char* name, VizLines& log) : m_name(name), m_log(log) {}
    void onVizCleared() override { m_log.push_back(m_name + " cleared"); }
    void onVizRecord(const CString& source, const CAudioVizData& record) override
    {
        m_log.push_back(m_name + " " + narrowText(source) + " " + std::to_string(record.aux));
    }

private:
    std::string m_name;
    VizLines& m_log;
};

// A meter record; aux names it in the logs.
inline std::unique_ptr<CAudioVizDataMeter> vizMeter(uint32_t aux, double time, int32_t slot = -1, int32_t group = 0,
                                                    int32_t channel = 0)
{
    auto record = std::make_unique<CAudioVizDataMeter>();
    record->aux = aux;
    record->time = time;
    record->slot = slot;
    record->group = group;
    record->channel = channel;
    return record;
}

// A "viz-data" message written item by item, as the audio side writes it.
class CVizReply
{
public:
    explicit CVizReply(double streamTime) : m_out(CString("viz-data")) { m_out.putDouble(streamTime); }

    CVizReply& item(const char* source, std::initializer_list<const CAudioVizData*> records)
    {
        m_out.putInt(uint32_t(records.size()));
        m_out.putString(CString(source));
        for (const CAudioVizData* record : records)
            m_out.note(record->writeFramed(m_out));
        return *this;
    }
    // Raw fields, for damaged payloads.
    CVizReply& raw(uint32_t value)
    {
        m_out.putInt(value);
        return *this;
    }
    CVizReply& rawString(const char* text)
    {
        m_out.putString(CString(text));
        return *this;
    }
    // The message with its end marker.
    CInterfaceMessageWriter& finish()
    {
        m_out.putInt(0);
        return m_out;
    }
    // The message as it stands, without an end marker.
    CInterfaceMessageWriter& cut() { return m_out; }

private:
    CInterfaceMessageWriter m_out;
};

} // namespace zyn::test
