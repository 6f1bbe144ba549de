#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CString;

// Where the conditions of a state switch read their values: the inputs they
// name (the user-interface parameters of parameter bridges in the editor).
class CStateConditionInputs
{
public:
    virtual ~CStateConditionInputs() = default;

    // Makes sure the input that a condition names is watched, and gives the
    // name under which it is read: its full name, however it was written.
    ZYN_MUST_CHECK virtual CError* watchInput(const CString& name, CString& inputName) = 0;
    // The current value of one element of a watched input; false when no
    // input is watched under that name.
    virtual bool readInput(const CString& inputName, int32_t element, double& value) = 0;
};

} // namespace zyn
