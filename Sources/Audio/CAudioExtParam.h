#pragma once

#include "Core/CBridge.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CAudioExtParamHostBridge;
class CAudioParam;
class CAudioParamCollector;

// The element "audio:ext-param": one element of one group of a parameter as
// the host sees it, a normalised value in 0 ... 1 with a short name. Edits
// made by anyone but the host are reported back to the host through the host
// bridge, after the parameter's lock is left.
class CAudioExtParam : public CObject, public CBridge
{
public:
    static constexpr int32_t kMaxExtNameLength = 7;

    CAudioExtParam() = default;
    ~CAudioExtParam() override;

    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // The host's write. Values outside 0 ... 1 are clamped; NaN is ignored.
    void setNormalized(double normalised);
    CString getLabel();
    CString getDisplayText();
    CString normalizedToText(double normalised);
    double textToNormalized(const CString& text);
    // A change of the parameter, with its lock held.
    void notify(const CBridgeNotification* data) override;

    // Set by the wrapper once the instance is built.
    void setHost(int32_t hostIndex, CAudioExtParamHostBridge* hostBridge);

    // Read without the parameter's lock (the host's get-parameter).
    double lastNormalized() const { return m_last.load(std::memory_order_relaxed); }
    const CString& extName() const { return m_extName; }
    int32_t group() const { return m_group; }
    int32_t elementIndex() const { return m_element; }
    int32_t hostIndex() const { return m_hostIndex; }
    CAudioParam* param() const { return m_param; }

private:
    // Parameter lock held.
    double currentValue() const;
    double templateValue() const;
    CString textOf(double normalised);

    int32_t m_group = 0;
    int32_t m_element = 0;
    CString m_extName;
    CAudioParamCollector* m_collector = nullptr;
    CAudioParam* m_param = nullptr;
    int32_t m_hostIndex = 0;
    CAudioExtParamHostBridge* m_hostBridge = nullptr;
    std::atomic<double> m_last{0.0};
};

} // namespace zyn
