#pragma once

#include <string>
#include <vector>

namespace zyn {

// The test control of the headless backend's URL launcher: it opens nothing
// and records, in order, every address it was asked to open (after the
// launcher's own check). Headless builds only.
class CHeadlessUrls
{
public:
    // The addresses recorded since the last take, which forgets them.
    static std::vector<std::u16string> take();
    // While failing, the launcher records nothing and reports failure, as a
    // system without a browser would.
    static void setFailing(bool failing);
};

} // namespace zyn
