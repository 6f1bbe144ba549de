/*
 * Turns values with whole-number steps into text and back, using names read from one attribute
 * when there are any. Attribute handling fills two parallel lists, and valueToText later picks
 * from them by the distance of the value from the range minimum. Typed text is read as a number,
 * not matched against the names.
 */
#include "Audio/Converters/CAudioParamConverterEnum.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioRound.h"
#include "Core/CClassInfo.h"
#include "Core/Rounding.h"

namespace zyn {

void CAudioParamConverterEnum::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("state-names", ZYN_ATTR_THUNK(CAudioParamConverterEnum, attrStateNames));
}

CError* CAudioParamConverterEnum::attrStateNames(CAttrValue& value)
{
    // Emptied first so that setting the attribute again replaces the names instead of extending
    // them.
    m_stateNames.clear();
    m_shortNames.clear();
    CPtrArray<CString> entries;
    value.toText().split(entries, u';', true);
    CPtrArray<CString> pieces;
    for (const CString* entry : entries) {
        entry->split(pieces, u'|', true);
        // "Lowpass24|LP" gives the name "Lowpass24" and the short form "LP"; pieces after the
        // second are ignored. A bare "Lowpass24" serves as both, its short form cut to "Lowpass".
        // Both branches add to both lists, which keeps their indexes aligned.
        if (pieces.count() >= 2) {
            m_stateNames.add(new CString(*pieces[0]));
            m_shortNames.add(new CString(pieces[1]->mid(0, kShortNameLength)));
        } else {
            m_stateNames.add(new CString(*entry));
            m_shortNames.add(new CString(entry->mid(0, kShortNameLength)));
        }
    }
    return nullptr;
}

double CAudioParamConverterEnum::parseText(const CAudioParamInfo&, int32_t, const CString& text, bool* ok) const
{
    bool accepted = false;
    const int32_t value = text.toInt(0, &accepted);
    setOk(ok, accepted);
    return accepted ? double(value) : 0.0;
}

double CAudioParamConverterEnum::textToValue(const CAudioParamInfo& info, int32_t component, const CString& text,
                                             bool* ok) const
{
    bool accepted = false;
    double value = parseText(info, component, text, &accepted);
    // Reported before the fallback, so the caller learns of the rejection although a usable value,
    // the rounded minimum, is returned.
    setOk(ok, accepted);
    if (!accepted)
        value = double(CAudioRound::toInt32(info.minValue(component)));
    return clampToRange(info, component, value);
}

CString& CAudioParamConverterEnum::valueToText(CString& out, const CAudioParamInfo& info, int32_t component,
                                               double value, const CAudioParamData&, int32_t textMode) const
{
    // With a minimum of 1, the value 3 gives index 2, the third name. The subtraction is done in
    // 64 bits because two distant 32-bit numbers could overflow it.
    const int64_t index = int64_t(CAudioRound::toInt32(saneValue(info, component, value)))
                          - CAudioRound::toInt32(info.minValue(component));
    if (m_stateNames.isEmpty())
        out = CString::fromDouble(double(index), 0);
    else if (index < 0 || index >= m_stateNames.count())
        out = "Reserve";
    else
        out = textMode == kTextHost ? *m_shortNames[int32_t(index)] : *m_stateNames[int32_t(index)];
    return out;
}

double CAudioParamConverterEnum::normToValue(const CAudioParamInfo& info, int32_t component, double norm) const
{
    // The linear result can fall between two states; 1.5 becomes 2 and -1.5 becomes -2.
    return roundHalfAway(linearToValue(info, component, norm));
}

double CAudioParamConverterEnum::valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const
{
    return linearToNorm(info, component, value);
}

} // namespace zyn
