#pragma once

namespace zyn {

class CAudioEnv;
class CAudioParamCollector;
class COrvikContext;

// What every process of one plug-in instance is made with: the instance's
// environment, DSP context and parameter collector. A container hands its own
// on to the children it creates.
struct CAudioCreationContext
{
    CAudioEnv* env = nullptr;
    COrvikContext* context = nullptr;
    CAudioParamCollector* collector = nullptr;
};

} // namespace zyn
