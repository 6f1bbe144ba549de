#pragma once

#include <cstdint>
#include <cstring>

namespace zyn {

// One named window event with its integer attributes, as the window-message
// translation produces it for the window's renderer.
struct CWindowEvent
{
    static constexpr int32_t kMaxAttrs = 10;

    struct CAttr
    {
        const char* name;
        int32_t value;
    };

    // "close-window" after the application lost activation goes to the
    // editor's popup window, everything else to the window's own renderer.
    enum class Target : int32_t { kWindow = 0, kPopup = 1 };

    const char* name = nullptr;
    Target target = Target::kWindow;
    int32_t attrCount = 0;
    CAttr attrs[kMaxAttrs] = {};

    void add(const char* attrName, int32_t value)
    {
        if (attrCount < kMaxAttrs)
            attrs[attrCount++] = CAttr{attrName, value};
    }
    const CAttr* find(const char* attrName) const
    {
        for (int32_t i = 0; i < attrCount; ++i)
            if (std::strcmp(attrs[i].name, attrName) == 0)
                return &attrs[i];
        return nullptr;
    }
};

} // namespace zyn
