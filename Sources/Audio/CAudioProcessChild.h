#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessChildLink.h"
#include "Core/CArray.h"
#include "Core/CString.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioProcessDefBase;

// One child of a container: its definition and, while an active link use
// touches it, its process. A node child is a junction only: links through it
// are resolved into direct links and it never gets a process.
struct CAudioProcessChild
{
    CAudioProcessChild(const CString& name, const CAudioProcessDefBase* def, int32_t creationIndex, bool isNode)
        : fullName(name), definition(def), index(creationIndex), node(isNode)
    {
    }
    CAudioProcessChild(const CAudioProcessChild&) = delete;
    CAudioProcessChild& operator=(const CAudioProcessChild&) = delete;

    // The container's instance name, ".", the child's name.
    CString fullName;
    const CAudioProcessDefBase* definition;
    std::unique_ptr<CAudioProcessBase> process;
    // Uses whose destination is this child.
    CArray<CAudioProcessChildLink, 2 * sizeof(CAudioProcessChildLink)> inputs;
    // Position in creation order; also the child's key in the use map.
    int32_t index;
    bool node;
    // Scratch of the ordering.
    bool placed = false;
};

} // namespace zyn
