#pragma once

#include <string>
#include <string_view>

namespace zyn {

// The payload of an entry of the resource directory linked into the test
// program, found by its exact name; empty with found false when absent.
class CEmbeddedResource
{
public:
    static bool find(const std::string& name, std::string_view& payload);
};

} // namespace zyn
