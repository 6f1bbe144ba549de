#pragma once

// What a host hears of an instance's edits, as the wrapper passes them on:
// the begin and end of an edit of one of its parameters and each automated
// value, in the order they came, by the parameters' host names ("1EQ3").
// The editor tests put it where the wrapper stands, so that a user's task
// can be checked as a host with touch automation would record it.

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioExtParamList.h"
#include "Core/CString.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zyn {

class CAudioParam;

class CEditorHostRecord : public CAudioExtParamHostBridge
{
public:
    enum class Kind { kBegin, kAutomate, kEnd };
    struct Call
    {
        Kind kind;
        std::string name;
        double value;
    };

    // Becomes the host of every parameter of the list, as the wrapper does
    // when it starts.
    void attach(CAudioExtParamList& list)
    {
        m_names.clear();
        m_indexes.clear();
        for (int32_t i = 0; i < list.count(); ++i) {
            CAudioExtParam* item = list.entry(i);
            std::string name;
            if (item) {
                item->setHost(i, this);
                const CString& ext = item->extName();
                for (int32_t c = 0; c < ext.length(); ++c)
                    name.push_back(char(ext.at(c)));
                m_indexes[{item->param(), item->group(), item->elementIndex()}] = i;
            }
            m_names.push_back(name);
        }
    }

    // Nothing is kept until a test asks for it (benchmarks share the side).
    void setRecording(bool on) { m_recording = on; }
    void clear() { m_calls.clear(); }
    const std::vector<Call>& calls() const { return m_calls; }

    // The wrapper's side of an edit the editor begins or ends on an element;
    // elements the host does not see are not told.
    void beginEdit(CAudioParam* param, int32_t group, int32_t element) { add(Kind::kBegin, param, group, element); }
    void endEdit(CAudioParam* param, int32_t group, int32_t element) { add(Kind::kEnd, param, group, element); }
    void automateParam(int32_t hostIndex, double normalised) override
    {
        if (m_recording && hostIndex >= 0 && size_t(hostIndex) < m_names.size())
            m_calls.push_back({Kind::kAutomate, m_names[size_t(hostIndex)], normalised});
    }

    // The calls of one parameter as a line: "begin automate automate end".
    std::string sequenceOf(const std::string& name) const
    {
        std::string line;
        for (const Call& call : m_calls)
            if (call.name == name) {
                if (!line.empty())
                    line += ' ';
                line += call.kind == Kind::kBegin ? "begin" : call.kind == Kind::kEnd ? "end" : "automate";
            }
        return line;
    }
    // The parameters that were automated, in the order of their first call.
    std::vector<std::string> automatedNames() const
    {
        std::vector<std::string> names;
        for (const Call& call : m_calls)
            if (call.kind == Kind::kAutomate && std::find(names.begin(), names.end(), call.name) == names.end())
                names.push_back(call.name);
        return names;
    }
    // The automation a host records outside a touch: each automated value
    // that came while no edit of that parameter was open, and each begin or
    // end that does not pair up, as "1EQ3: automate outside an edit".
    std::vector<std::string> unbracketedCalls() const
    {
        std::map<std::string, int32_t> open;
        std::vector<std::string> faults;
        const auto fault = [&faults](const std::string& text) {
            if (std::find(faults.begin(), faults.end(), text) == faults.end())
                faults.push_back(text);
        };
        for (const Call& call : m_calls) {
            int32_t& depth = open[call.name];
            if (call.kind == Kind::kBegin) {
                if (depth > 0)
                    fault(call.name + ": begin inside an open edit");
                ++depth;
            } else if (call.kind == Kind::kEnd) {
                if (depth == 0)
                    fault(call.name + ": end without a begin");
                else
                    --depth;
            } else if (depth == 0) {
                fault(call.name + ": automate outside an edit");
            }
        }
        for (const auto& [name, depth] : open)
            if (depth > 0)
                fault(name + ": edit left open");
        return faults;
    }

private:
    void add(Kind kind, CAudioParam* param, int32_t group, int32_t element)
    {
        const auto found = m_indexes.find({param, group, element});
        if (m_recording && found != m_indexes.end())
            m_calls.push_back({kind, m_names[size_t(found->second)], 0.0});
    }

    bool m_recording = false;
    std::vector<std::string> m_names;
    std::map<std::tuple<const CAudioParam*, int32_t, int32_t>, int32_t> m_indexes;
    std::vector<Call> m_calls;
};

} // namespace zyn
