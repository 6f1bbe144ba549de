#pragma once

// What a host hears of an editor's edits: the begin, automate and end edit
// calls of the host parameters ("audio:ext-param") of the editor's audio
// side, in order. Attached, it answers the interface base in the wrapper's
// place and takes the host parameters' automation, as the wrapper does once
// the instance is built.

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Core/CError.h"

#include "Tests/Support/Instance/CEditorAudioSide.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zyn::test {

class CEditorHostLog : public CEditorAudioSideProvider, public CAudioExtParamHostBridge
{
public:
    struct Call
    {
        std::string kind; // "begin", "automate" or "end"
        std::string name; // the host parameter's name
        double value = 0.0;
    };

    CEditorHostLog() = default;
    CEditorHostLog(const CEditorHostLog&) = delete;
    CEditorHostLog& operator=(const CEditorHostLog&) = delete;
    // Detach before the audio side closes: the side's parameters would call
    // a host that is gone.
    ~CEditorHostLog() override = default;

    ZYN_MUST_CHECK CError* attach(CEditorAudioSide& side)
    {
        detach();
        CError* error = side.audioRoot->findObjectChecked(m_base, CString("plugin.interface-base"));
        if (!error)
            error = side.audioRoot->findObjectChecked(m_list, CString("plugin.ext-param-list"));
        if (error)
            return error;
        m_side = &side;
        hostChannels = side.provider.hostChannels;
        for (int32_t i = 0; i < m_list->count(); ++i) {
            CAudioExtParam* item = m_list->entry(i);
            if (!item)
                continue;
            item->setHost(i, this);
            m_names[{item->param(), key(item->group(), item->elementIndex())}] = narrow(item->extName());
            m_byIndex[i] = narrow(item->extName());
        }
        m_base->setDataProvider(this);
        return nullptr;
    }
    void detach()
    {
        if (!m_side)
            return;
        m_base->setDataProvider(&m_side->provider);
        for (int32_t i = 0; i < m_list->count(); ++i)
            if (CAudioExtParam* item = m_list->entry(i))
                item->setHost(i, nullptr);
        m_side = nullptr;
        m_names.clear();
        m_byIndex.clear();
    }

    void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        record("begin", param, group, element);
    }
    void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        record("end", param, group, element);
    }
    void automateParam(int32_t hostIndex, double normalised) override
    {
        const auto found = m_byIndex.find(hostIndex);
        calls.push_back({"automate", found == m_byIndex.end() ? "?" : found->second, normalised});
    }

    // The calls for one host parameter, as "begin", "automate" and "end".
    std::vector<std::string> callsOf(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.name == name)
                out.push_back(c.kind);
        return out;
    }
    // The same as one line: "begin automate automate end".
    std::string sequenceOf(const std::string& name) const
    {
        std::string line;
        for (const std::string& kind : callsOf(name))
            line += (line.empty() ? "" : " ") + kind;
        return line;
    }
    // The same with every run of automate calls written once: "begin
    // automate end" however many values one edit sent.
    std::string runsOf(const std::string& name) const
    {
        std::string line;
        std::string last;
        for (const std::string& kind : callsOf(name)) {
            if (kind == "automate" && last == "automate")
                continue;
            line += (line.empty() ? "" : " ") + kind;
            last = kind;
        }
        return line;
    }
    // Whether a test's name for host parameters takes this one: the name
    // itself, or a prefix ended by '*' ("1EQ*").
    static bool namesParam(const std::string& pattern, const std::string& name)
    {
        const bool prefix = !pattern.empty() && pattern.back() == '*';
        return prefix ? name.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0 : name == pattern;
    }
    bool automatedAny() const
    {
        for (const Call& c : calls)
            if (c.kind == "automate")
                return true;
        return false;
    }
    size_t countOf(const std::string& name, const std::string& kind) const
    {
        size_t n = 0;
        for (const Call& c : calls)
            n += c.name == name && c.kind == kind ? 1 : 0;
        return n;
    }
    // "" when every automation of every host parameter falls inside a begin
    // and its end and every begin is ended; else what is wrong first.
    std::string bracketFault() const
    {
        std::map<std::string, int32_t> open;
        for (const Call& c : calls) {
            int32_t& depth = open[c.name];
            if (c.kind == "begin")
                ++depth;
            else if (c.kind == "end" && --depth < 0)
                return "end without begin: " + c.name;
            else if (c.kind == "automate" && depth < 1)
                return "automate outside begin and end: " + c.name;
        }
        for (const auto& [name, depth] : open)
            if (depth != 0)
                return "begin never ended: " + name;
        return "";
    }

    std::vector<Call> calls;

private:
    static int64_t key(int32_t group, int32_t element) { return int64_t(element) * 256 + group; }
    static std::string narrow(const CString& text)
    {
        std::string out;
        for (int32_t i = 0; i < text.length(); ++i)
            out += char(text.at(i));
        return out;
    }
    void record(const char* kind, const CAudioParam* param, int32_t group, int32_t element)
    {
        const auto found = m_names.find({param, key(group, element)});
        // Only host parameters reach the host.
        if (found != m_names.end())
            calls.push_back({kind, found->second, 0.0});
    }

    CEditorAudioSide* m_side = nullptr;
    CAudioInterfaceBase* m_base = nullptr;
    CAudioExtParamList* m_list = nullptr;
    std::map<std::pair<const CAudioParam*, int64_t>, std::string> m_names;
    std::map<int32_t, std::string> m_byIndex;
};

} // namespace zyn::test
