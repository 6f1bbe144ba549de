/*
 * Turns the "if" text of a state into groups of conditions and later evaluates them. compile
 * splits the text at "|" and each group at "&"; compileCondition takes the marks off one
 * condition, parses its values and has its input watched. So "a=1 2&b!=0|c=3" gives two groups,
 * the first with two conditions. holds must be given inputs that know the names watchInput
 * returned.
 */
#include "UI/CStateConditionList.h"

#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CStateConditionInputs.h"

namespace zyn {

CError* CStateConditionList::compile(const CString& text, const CString& defaultInput, CStateConditionInputs& inputs,
                                     const CString& context)
{
    CPtrArray<CString> groupTexts;
    text.split(groupTexts, u'|', true);
    if (groupTexts.isEmpty())
        return CError::add(nullptr, ZYN_HERE, context,
                           "@zynstr_CStateSwitch_buildExpression_CondGroupsEmpty Condition group list cannot be "
                           "empty: '%1'",
                           text);
    for (const CString* groupText : groupTexts) {
        CStateConditionGroup* group = m_groups.add(new CStateConditionGroup());
        CPtrArray<CString> conditionTexts;
        groupText->split(conditionTexts, u'&', true);
        if (conditionTexts.isEmpty())
            return CError::add(nullptr, ZYN_HERE, context,
                               "@zynstr_CStateSwitch_buildExpression_CondsEmpty Condition list cannot be empty: '%1'",
                               *groupText);
        for (const CString* conditionText : conditionTexts)
            if (CError* error = compileCondition(group->addCondition(), *conditionText, defaultInput, inputs, context))
                return error;
    }
    return nullptr;
}

CError* CStateConditionList::compileCondition(CStateCondition& condition, const CString& text,
                                              const CString& defaultInput, CStateConditionInputs& inputs,
                                              const CString& context)
{
    CPtrArray<CString> pieces;
    text.split(pieces, u'=', true);
    CString name;
    CString values;
    // Without "=" the whole text is the value list and the default input must be set; a second "="
    // is a syntax error.
    if (pieces.count() == 1) {
        if (defaultInput.isEmpty())
            return CError::add(nullptr, ZYN_HERE, context,
                               "@zynstr_CStateSwitch_buildExpression_NoDefBridge Default bridge name is not set.");
        name = defaultInput;
        values = pieces[0]->trim();
    } else if (pieces.count() == 2) {
        name = pieces[0]->trim();
        values = pieces[1]->trim();
    } else {
        return CError::add(nullptr, ZYN_HERE, context,
                           "@zynstr_CStateSwitch_buildExpression_BadSyntax Invalid 'if' attribute syntax.");
    }

    // The "!" stands last, so it comes off before the brackets: "gain[2]!" becomes "gain[2]", then
    // name "gain" with element 2.
    if (name.length() > 0 && name.at(name.length() - 1) == '!') {
        condition.setNegated();
        name = name.mid(0, name.length() - 1).trim();
    }
    // "name[element]"; whatever follows the bracket is ignored, and an
    // element that is no integer reads as 0.
    const int32_t open = name.find('[');
    const int32_t close = open >= 0 ? name.find(']', open + 1) : -1;
    // Without a closing bracket the name is left whole, "[" included.
    if (close >= 0) {
        int32_t element = 0;
        if (CIntegerText::parse(name.mid(open + 1, close - open - 1), element))
            condition.setElement(element);
        name = name.mid(0, open).trim();
    }
    // Negation is only ever set, so "a!=!1" is negated once; the two signs do not cancel out.
    if (values.length() > 0 && values.at(0) == '!') {
        condition.setNegated();
        values = values.mid(1).trim();
    }

    CPtrArray<CString> valueTexts;
    values.split(valueTexts, u' ', true);
    if (valueTexts.isEmpty())
        return CError::add(nullptr, ZYN_HERE, context,
                           "@zynstr_CStateSwitch_buildExpression_ValuesEmpty Value list cannot be empty: '%1'", text);
    for (const CString* valueText : valueTexts) {
        // One leading "!" is already gone, so both "1 !2" and "!!1" are refused here.
        if (valueText->at(0) == '!')
            return CError::add(nullptr, ZYN_HERE, context,
                               "@zynstr_CStateSwitch_buildExpression_NotNotAllowed The '!' sign is only allowed "
                               "before the list of values: '%1'",
                               values);
        int32_t value = 0;
        if (!CIntegerText::parse(*valueText, value))
            return CError::add(nullptr, ZYN_HERE, context,
                               "@zynstr_CStateSwitch_buildExpression_InvalidValue Invalid integer value '%1'",
                               *valueText);
        condition.addValue(value);
    }

    // Watching comes last, so a condition with faulty values adds no input. The returned full name
    // is stored because readInput looks inputs up by it.
    CString inputName;
    if (CError* error = inputs.watchInput(name, inputName))
        return CError::add(error, ZYN_HERE, context);
    condition.setInputName(inputName);
    return nullptr;
}

bool CStateConditionList::holds(CStateConditionInputs& inputs, const CString& context) const
{
    // Groups after the first that holds are not evaluated, so their inputs are neither read nor
    // traced.
    for (const CStateConditionGroup* group : m_groups)
        if (group->holds(inputs, context))
            return true;
    return false;
}

} // namespace zyn
