#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CSelector.h"

namespace zyn {

class CSharedAttribute;

// Element "ui:selector-scale": buttons titled with percentages ("80%",
// "100%", "125%"). A click stores the button's factor (0.8000 ...) through
// the shared attribute named by "shared-attribute"; "scale" shows the button
// whose factor is nearest to it as active (the earlier one of two as near).
class CSelectorScale : public CSelector
{
public:
    CSelectorScale();
    ~CSelectorScale() override;

    ZYN_MUST_CHECK CError* initChilds() override;
    ZYN_MUST_CHECK CError* selectButton(int32_t index, bool isUserAction) override;
    ZYN_MUST_CHECK CError* attrScale(CAttrValue& value);
    ZYN_MUST_CHECK CError* setScale(double factor);

    // The number a percentage title spells ("1,5%" gives 1.5); 0 when it
    // spells none.
    static double parsePercentTitle(const CString& title);

    static void registerHandlers(CClassInfo& info);

private:
    double factorOf(int32_t index) const;

    CTarget<CSharedAttribute*> m_sharedAttribute;
};

} // namespace zyn
