#pragma once

namespace zyn {

class CClock
{
public:
    static unsigned now();
};

} // namespace zyn
