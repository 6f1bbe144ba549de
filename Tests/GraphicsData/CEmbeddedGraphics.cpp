/*
 * Holds the three fixed name lists from which the tests build resource names. Each list is a
 * function-local static, built on the first call and returned by reference, so callers may keep
 * the reference. The 5, 25 and 10 names plus one brush set make the 41 resources a test counts.
 */
#include "Tests/GraphicsData/CEmbeddedGraphics.h"

namespace zyn {

const std::vector<std::string>& CEmbeddedGraphics::palettes()
{
    static const std::vector<std::string> names = {"Military", "Default", "Red", "Blue", "Green"};
    return names;
}

const std::vector<std::string>& CEmbeddedGraphics::imageSets()
{
    static const std::vector<std::string> names = {
        "autoscroll", "button", "buttonab", "buttonreal", "checkbox",    "close",  "csurface",
        "editbox",    "frame",  "globallight", "groupcaption", "history", "instancename", "listoutline",
        "palicon",    "popup",  "popup2", "ruler",      "screenshots", "scroller", "shadow",
        "shadowhard", "statusbar", "texture", "zynthar"};
    return names;
}

const std::vector<std::string>& CEmbeddedGraphics::fonts()
{
    static const std::vector<std::string> names = {"base",     "base_b",     "micro", "micro_b", "micro-sm",
                                                   "micro-sm_b", "small", "small_b", "title",   "title_b"};
    return names;
}

} // namespace zyn
