#pragma once

namespace zyn {

class CCpuInfo
{
public:
    static bool hasSse2();
};

} // namespace zyn
