#pragma once

namespace zyn {

// Root of every framework class: deleting through a base pointer is always safe.
class CCheckedObject
{
public:
    virtual ~CCheckedObject() = default;
};

} // namespace zyn
