#include "Audio/CAudioElementClassTable.h"

#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Audio/Converters/CAudioParamConverterFreq.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Audio/Converters/CAudioParamConverterTime.h"
#include "Core/CClassInfo.h"

namespace zyn {

namespace {

// A row for tag: objects of Class, handlers from Table's registerHandlers.
#define ZYN_ELEMENT(tag, Class, Table) {tag, &CObject::createInstance<Class>, &Table::registerHandlers}

const CElementClassRow kRows[] = {
    ZYN_ELEMENT("audio:cvt-enum", CAudioParamConverterEnum, CAudioParamConverterEnum),
    ZYN_ELEMENT("audio:cvt-real", CAudioParamConverterReal, CObject),
    ZYN_ELEMENT("audio:cvt-text", CAudioParamConverterText, CObject),
    ZYN_ELEMENT("audio:cvt-freq", CAudioParamConverterFreq, CObject),
    ZYN_ELEMENT("audio:cvt-gain", CAudioParamConverterGain, CObject),
    ZYN_ELEMENT("audio:cvt-time", CAudioParamConverterTime, CObject),
    {nullptr, nullptr, nullptr},
};

#undef ZYN_ELEMENT

} // namespace

const CElementClassRow* CAudioElementClassTable::rows()
{
    return kRows;
}

CError* CAudioElementClassTable::registerAll()
{
    for (const CElementClassRow* row = kRows; row->factory; ++row) {
        if (CError* error = CObject::registerCreator(row->tag, row->factory, row->registerHandlers))
            return CError::add(error, ZYN_HERE);
    }
    return nullptr;
}

} // namespace zyn
