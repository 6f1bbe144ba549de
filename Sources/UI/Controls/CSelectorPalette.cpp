/*
 * Builds a row with one button per child of "shared::pal" and keeps a list of palette names in the
 * same order, so that one index serves both. The names are collected before the base class sets up
 * its children, because onButtonsBuilt needs them for the colours. A "palette-name" value is
 * turned into the active button, and a user's pick goes the other way, into the shared attribute.
 */
#include "UI/Controls/CSelectorPalette.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"

namespace zyn {

CSelectorPalette::CSelectorPalette() = default;

CSelectorPalette::~CSelectorPalette()
{
    m_paletteNames.clear();
}

void CSelectorPalette::registerHandlers(CClassInfo& info)
{
    CSelector::registerHandlers(info);
    info.setAttrHandler("palette-name", ZYN_ATTR_THUNK(CSelectorPalette, attrPaletteName));
}

CError* CSelectorPalette::initChilds()
{
    CObject* palettes = findObject(CString("shared::pal"));
    if (!palettes)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CSelectorPalette_init_NoPalettes Unable to locate palette object 'shared::pal'.");
    // Emptied first, so that a repeated initChilds does not append the names a second time and
    // shift them against the buttons.
    m_paletteNames.clear();
    for (int32_t i = 0; i < palettes->getChildCount(); ++i)
        m_paletteNames.add(new CString(palettes->getChild(i)->getAttrString("name")));
    if (CError* error = setAttrInt(CString("button-count"), m_paletteNames.count(), true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = CSelector::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_sharedAttribute.init(this, CString(), CString(), nullptr, CString("shared-attribute"));
    // Applied again by hand: a "palette-name" handled before the names were collected matches
    // nothing and gives -1.
    CAttrValue current = CAttrValue::fromString(getAttrString("palette-name"));
    if (CError* error = attrPaletteName(current))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorPalette::onButtonsBuilt()
{
    // Bounded by both counts, as the row may hold more or fewer buttons than there are names.
    for (int32_t i = 0; i < buttonCount() && i < m_paletteNames.count(); ++i) {
        CString color("PalIcon");
        color.append(*m_paletteNames[i]);
        if (CError* error = button(i)->storeAttr(CString("color"), color, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CSelectorPalette::attrPaletteName(CAttrValue& value)
{
    const CString& name = value.toText();
    // Stays -1 for an unknown name, and the first of two equal names wins.
    int32_t index = -1;
    for (int32_t i = 0; i < m_paletteNames.count() && index < 0; ++i)
        if (*m_paletteNames[i] == name)
            index = i;
    if (CError* error = setAttrInt(CString("active-button"), index, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CSelectorPalette::selectButton(int32_t index, bool isUserAction)
{
    const int32_t before = activeIndex();
    if (CError* error = setActiveButton(index))
        return CError::add(error, ZYN_HERE, getFullName());
    // The index is compared after setActiveButton, so a click that changes nothing stores nothing.
    // A selection that is no user action is not written back either.
    if (activeIndex() == before || !isUserAction || index < 0 || index >= m_paletteNames.count())
        return nullptr;
    if (CSharedAttribute* shared = m_sharedAttribute.get()) {
        if (CError* error = shared->storeValue(*m_paletteNames[index]))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

} // namespace zyn
