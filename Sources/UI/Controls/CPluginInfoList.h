#pragma once

#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "UI/CView.h"
#include "UI/Controls/CPluginInfoEntry.h"

#include <cstdint>

namespace zyn {

// Element "ui:plugin-infolist": a list of information entries, read once
// from the children of its child ".plugins" (each with "title", "text" and
// "url"), of which one is current. The current entry is published as the
// list's own attributes "current-text", "current-title" and "current-url",
// stored in that order, as they are written in the definitions; the views
// inside the list follow them through linked references. The commands
// "sel-next" and "sel-prev" step through the entries, wrapping around at
// both ends. Draws nothing itself. A list needs at least one entry.
class CPluginInfoList : public CView
{
public:
    ~CPluginInfoList() override;

    ZYN_MUST_CHECK CError* initChilds() override;

    // --- commands "sel-next" and "sel-prev" ---
    ZYN_MUST_CHECK virtual CError* onSelNext();
    ZYN_MUST_CHECK virtual CError* onSelPrev();

    // Moves the current entry by delta, wrapping, and publishes it.
    ZYN_MUST_CHECK CError* step(int32_t delta);

    int32_t currentIndex() const { return m_currentIndex; }
    int32_t entryCount() const { return m_entries.count(); }

    static void registerHandlers(CClassInfo& info);

private:
    int32_t m_currentIndex = 0;
    CPtrArray<CPluginInfoEntry> m_entries;
};

} // namespace zyn
