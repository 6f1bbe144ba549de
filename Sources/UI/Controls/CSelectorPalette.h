#pragma once

#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "UI/Controls/CSelector.h"

namespace zyn {

class CSharedAttribute;

// Element "ui:selector-palette": one button per palette object under
// "shared::pal", drawn in that palette's icon colours ("PalIcon" + name).
// A click stores the palette's name through the shared attribute named by
// "shared-attribute"; "palette-name" shows its palette's button as active.
class CSelectorPalette : public CSelector
{
public:
    CSelectorPalette();
    ~CSelectorPalette() override;

    ZYN_MUST_CHECK CError* initChilds() override;
    ZYN_MUST_CHECK CError* selectButton(int32_t index, bool isUserAction) override;
    ZYN_MUST_CHECK CError* attrPaletteName(CAttrValue& value);

    const CPtrArray<CString>& paletteNames() const { return m_paletteNames; }

    static void registerHandlers(CClassInfo& info);

protected:
    // Every build colours its buttons: a rebuilt row keeps its palettes'
    // colours.
    ZYN_MUST_CHECK CError* onButtonsBuilt() override;

private:
    CPtrArray<CString> m_paletteNames;
    CTarget<CSharedAttribute*> m_sharedAttribute;
};

} // namespace zyn
