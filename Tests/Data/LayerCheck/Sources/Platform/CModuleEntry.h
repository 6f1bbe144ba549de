#pragma once

namespace zyn {

class CModuleEntry
{
public:
    static bool attach();
};

} // namespace zyn
