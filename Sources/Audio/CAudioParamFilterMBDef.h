#pragma once

#include "Audio/CAudioParamFilterDef.h"

namespace zyn {

// The element "audio:param-filter-mb": a filter that sets the centre
// frequencies of a multiband process's bands. Its "is-iso" attribute is read
// by the filter at every computation.
class CAudioParamFilterMBDef : public CAudioParamFilterDef
{
public:
    CAudioParamLinkedFilter* newFilter() const override;
};

} // namespace zyn
