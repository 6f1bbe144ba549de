#pragma once

#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CColor;
class CDynamicPalette;
class CPalette;

// The colours a view draws with: its own colour names and its slot colour
// names, each resolved for every colour state the view has used, against the
// palette its window uses. A name is the prefix followed by the entry (or the
// entry without its leading "/"), then "_" and the state when there is one.
// Views that share a look share one set. Resolution is lazy: lookups call
// updateColors, which returns at once unless something changed.
// User-interface thread only.
class CViewColorSet
{
public:
    // Indexes from this on are refused, so that a stray index cannot make
    // the lists grow without end.
    static constexpr int32_t kMaxNames = 1024;

    CViewColorSet();
    CViewColorSet(const CViewColorSet&) = delete;
    CViewColorSet& operator=(const CViewColorSet&) = delete;

    const CString& prefix() const { return m_prefix; }
    void setPrefix(const CString& prefix);
    // Grows the list to index + 1 entries when needed; an index outside
    // 0..kMaxNames - 1 is traced and ignored.
    void setColorName(int32_t index, const CString& name);
    void setSlotColorName(int32_t index, const CString& name);
    int32_t colorNameCount() const { return m_colorNames.count(); }
    int32_t slotColorNameCount() const { return m_slotColorNames.count(); }
    const CString& colorName(int32_t index) const { return *m_colorNames[index]; }
    const CString& slotColorName(int32_t index) const { return *m_slotColorNames[index]; }

    // The state of that name becomes current, appended when new.
    void selectState(const CString& state);
    int32_t stateCount() const { return m_states.count(); }
    const CString& state(int32_t index) const { return *m_states[index]; }
    int32_t currentState() const { return m_currentState; }

    // The context of the set's trace lines: its view's full name.
    void setTraceName(const CString& name) { m_traceName = name; }

    CViewColorSet* source() const { return m_source; }
    void setSource(CViewColorSet* source) { m_source = source; }
    const CPalette* palette() const { return m_palette; }
    CDynamicPalette* dynamicPalette() const { return m_dynamicPalette; }
    // The palettes a root view's set offers its window; marks the set
    // changed when they differ.
    void setPalette(const CPalette* palette);
    void setDynamicPalette(CDynamicPalette* palette);
    double seriesPosition() const { return m_seriesPosition; }
    void setSeriesPosition(double position);
    bool isChanged() const { return m_isChanged; }
    void markChanged() { m_isChanged = true; }
    double changeTime() const { return m_changeTime; }

    void updateColors();
    // The colour of colour name index in the current state. An index
    // outside the names is traced and gives the fallback colour.
    const CColor* getColor(int32_t index);
    // The same for the slot colour names (the colours of image layers).
    const CColor* getSlotColor(int32_t index);
    // "Disabled" and "DisabledText" of the palette; may be null before the
    // first resolution.
    const CColor* disabledColor();
    const CColor* disabledTextColor();
    // The default colour of the palette in use, else of the dynamic
    // palette, else null.
    const CColor* fallbackColor() const;

private:
    void setName(CPtrArray<CString>& names, int32_t index, const CString& name, const char* what);
    const CColor* lookUp(const CString& name, double position) const;
    void resolve(const CPtrArray<CString>& names, CArray<const CColor*>& resolved) const;
    CString fullName(const CString& entry, const CString& state) const;

    CString m_prefix;
    CPtrArray<CString> m_colorNames;
    CPtrArray<CString> m_slotColorNames;
    CPtrArray<CString> m_states;
    int32_t m_currentState = 0;
    CArray<const CColor*> m_resolvedColors;
    CArray<const CColor*> m_resolvedSlotColors;
    const CColor* m_disabledColor = nullptr;
    const CColor* m_disabledTextColor = nullptr;
    const CPalette* m_palette = nullptr;
    CDynamicPalette* m_dynamicPalette = nullptr;
    double m_seriesPosition = 0.0;
    double m_changeTime = 0.0;
    bool m_isChanged = true;
    CViewColorSet* m_source = nullptr;
    CString m_traceName;
};

} // namespace zyn
