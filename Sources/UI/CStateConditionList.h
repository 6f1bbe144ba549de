#pragma once

#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "UI/CStateConditionGroup.h"

namespace zyn {

class CError;
class CStateConditionInputs;
class CString;

// The compiled "if" text of a state: groups joined by "|", conditions joined
// by "&" inside a group, each condition "input=values" or, for the default
// input, "values" alone:
//
//   input[element]!= !v1 v2 ...
//
// The input part may carry an element index in brackets and a final "!";
// the values part a leading "!"; either "!" negates. Values are integer
// texts separated by blanks (CIntegerText: one beyond 31 bits is no
// number). Blanks around any separator are harmless.
class CStateConditionList
{
public:
    // Compiles text and appends its groups. Each condition's input is
    // watched as soon as the condition is read, and the condition keeps the
    // input's full name. Stops at the first error; what was appended before
    // it stays. Errors carry context (the switch's full name).
    ZYN_MUST_CHECK CError* compile(const CString& text, const CString& defaultInput, CStateConditionInputs& inputs,
                                   const CString& context);

    // True as soon as one group holds; false when none does (or there is
    // none).
    bool holds(CStateConditionInputs& inputs, const CString& context) const;

    const CPtrArray<CStateConditionGroup>& groups() const { return m_groups; }

private:
    ZYN_MUST_CHECK CError* compileCondition(CStateCondition& condition, const CString& text,
                                            const CString& defaultInput, CStateConditionInputs& inputs,
                                            const CString& context);

    CPtrArray<CStateConditionGroup> m_groups;
};

} // namespace zyn
