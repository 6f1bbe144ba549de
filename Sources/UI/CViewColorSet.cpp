/*
 * Turns the colour names of a view into palette colours, as late as possible. The setters only
 * store a value and raise m_isChanged when it really differs. The colour getters first call
 * updateColors, which copies the palette pointers from m_source and, when needed, resolves each
 * name for each known state into two flat tables. They then pick an entry by name index and
 * m_currentState. A source must therefore be set before the getters can resolve a colour.
 */
#include "UI/CViewColorSet.h"

#include "Core/CTrace.h"
#include "Other/CPalette.h"
#include "UI/CDynamicPalette.h"
#include "UI/CUIClock.h"

#include <cmath>

namespace zyn {

CViewColorSet::CViewColorSet()
{
    // Each list starts with one entry, so index 0 and the initial m_currentState of 0 are valid
    // before any setter runs.
    m_colorNames.add(new CString());
    m_slotColorNames.add(new CString());
    m_states.add(new CString());
}

void CViewColorSet::setPrefix(const CString& prefix)
{
    if (m_prefix == prefix)
        return;
    m_prefix = prefix;
    m_isChanged = true;
}

void CViewColorSet::setName(CPtrArray<CString>& names, int32_t index, const CString& name, const char* what)
{
    if (index < 0 || index >= kMaxNames) {
        CTrace::write(m_traceName, "Invalid %s index %i", what, int(index));
        return;
    }
    if (index >= names.count()) {
        // Gaps are filled with empty names: index 3 on a list of one entry adds three.
        while (names.count() <= index)
            names.add(new CString());
        m_isChanged = true;
    }
    if (!(*names[index] == name)) {
        *names[index] = name;
        m_isChanged = true;
    }
}

void CViewColorSet::setColorName(int32_t index, const CString& name)
{
    setName(m_colorNames, index, name, "color");
}

void CViewColorSet::setSlotColorName(int32_t index, const CString& name)
{
    setName(m_slotColorNames, index, name, "slot color");
}

void CViewColorSet::selectState(const CString& state)
{
    for (int32_t i = 0; i < m_states.count(); ++i) {
        if (*m_states[i] == state) {
            // Switching back to a known state doesn't raise m_isChanged, because the tables
            // already hold a row for every state in the list.
            m_currentState = i;
            return;
        }
    }
    // New states go at the end, so the indexes of earlier states stay as they are.
    m_states.add(new CString(state));
    m_currentState = m_states.count() - 1;
    m_isChanged = true;
}

void CViewColorSet::setPalette(const CPalette* palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    m_isChanged = true;
}

void CViewColorSet::setDynamicPalette(CDynamicPalette* palette)
{
    if (palette == m_dynamicPalette)
        return;
    m_dynamicPalette = palette;
    m_isChanged = true;
}

void CViewColorSet::setSeriesPosition(double position)
{
    if (position == m_seriesPosition)
        return;
    m_seriesPosition = position;
    m_isChanged = true;
}

CString CViewColorSet::fullName(const CString& entry, const CString& state) const
{
    CString name;
    // With prefix "Button" and state "hover", entry "Text" gives "ButtonText_hover" and "/Text"
    // gives "Text_hover".
    if (entry.length() > 0 && entry.at(0) == '/') {
        name = entry.mid(1);
    } else {
        name = m_prefix;
        name.append(entry);
    }
    if (!state.isEmpty()) {
        name.append("_");
        name.append(state);
    }
    return name;
}

const CColor* CViewColorSet::lookUp(const CString& name, double position) const
{
    // The fixed palette wins over the dynamic one. The caller must make sure that one of them
    // exists; updateColors checks this before it resolves.
    if (m_palette)
        return m_palette->findColor(name, position);
    return m_dynamicPalette->findColor(name, position);
}

void CViewColorSet::resolve(const CPtrArray<CString>& names, CArray<const CColor*>& resolved) const
{
    // One row per state: with 3 names, name 1 of state 2 lies at 1 + 2 * 3 = 7. getColor and
    // getSlotColor compute the same position.
    const int32_t count = names.count();
    resolved.setCount(count * m_states.count());
    for (int32_t i = 0; i < m_states.count(); ++i)
        for (int32_t j = 0; j < count; ++j)
            resolved[j + i * count] = lookUp(fullName(*names[j], *m_states[i]), m_seriesPosition);
}

void CViewColorSet::updateColors()
{
    if (!m_source) {
        CTrace::write(m_traceName, "RootColors IS NULL");
        return;
    }
    // Only a change of the set itself moves m_changeTime. A palette switched at the source
    // resolves the names again but leaves the time alone.
    if (m_isChanged)
        m_changeTime = CUIClock::now();
    else if (m_source->m_palette == m_palette && m_source->m_dynamicPalette == m_dynamicPalette)
        return;
    m_palette = m_source->m_palette;
    m_dynamicPalette = m_source->m_dynamicPalette;
    // Cleared even if no palette exists yet. A palette offered later is still noticed, since it
    // differs from the null pointers just stored.
    m_isChanged = false;
    if (!m_palette && !m_dynamicPalette) {
        CTrace::write(m_traceName, "PALETTE IS NULL");
        return;
    }
    resolve(m_colorNames, m_resolvedColors);
    resolve(m_slotColorNames, m_resolvedSlotColors);
    // These two names are looked up as they stand, without prefix or state, and at position 0.
    m_disabledColor = lookUp("Disabled", 0.0);
    m_disabledTextColor = lookUp("DisabledText", 0.0);
}

const CColor* CViewColorSet::fallbackColor() const
{
    if (m_palette)
        return &m_palette->defaultColor();
    if (m_dynamicPalette)
        return &m_dynamicPalette->defaultColor();
    return nullptr;
}

const CColor* CViewColorSet::getColor(int32_t index)
{
    updateColors();
    // The index is also checked against the name count, as a larger one could land in the next
    // state's row. The check of k covers tables that are not filled yet.
    const int64_t k = int64_t(index) + int64_t(m_currentState) * m_colorNames.count();
    if (index < 0 || index >= m_colorNames.count() || k >= m_resolvedColors.count()) {
        CTrace::write(m_traceName, "WRONG COLOR INDEX %i", int(index));
        return fallbackColor();
    }
    return m_resolvedColors[int32_t(k)];
}

const CColor* CViewColorSet::getSlotColor(int32_t index)
{
    updateColors();
    const int64_t k = int64_t(index) + int64_t(m_currentState) * m_slotColorNames.count();
    if (index < 0 || index >= m_slotColorNames.count() || k >= m_resolvedSlotColors.count()) {
        CTrace::write(m_traceName, "WRONG SLOT INDEX %i", int(index));
        return fallbackColor();
    }
    return m_resolvedSlotColors[int32_t(k)];
}

const CColor* CViewColorSet::disabledColor()
{
    updateColors();
    return m_disabledColor ? m_disabledColor : fallbackColor();
}

const CColor* CViewColorSet::disabledTextColor()
{
    updateColors();
    return m_disabledTextColor ? m_disabledTextColor : fallbackColor();
}

} // namespace zyn
