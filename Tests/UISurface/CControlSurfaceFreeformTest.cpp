// The point-list surface over an xy parameter of the instance: switching its
// freeform drawing on and off, strokes in that mode, and the temporary
// point a sweep adds to its bands.

#include "Tests/UISurface/CSurfaceFixture.h"

#include <cmath>

namespace zyn::test {
namespace {

class CControlSurfaceFreeformTest : public CSurfaceFixture
{
protected:
    // The xy points of a group, normalised, as the editor reads them.
    std::vector<std::pair<double, double>> points(int32_t group = 0) const
    {
        std::vector<std::pair<double, double>> out;
        CUIParam* xy = param("ui.main-window.xy.curve.ui-param-xy");
        for (int32_t i = 0; i < xy->getElementCount(group); ++i) {
            const CParamValue v = xy->getNormalizedValue(i, group);
            out.emplace_back(v.v[0], v.v[1]);
        }
        return out;
    }
};

TEST_F(CControlSurfaceFreeformTest, Probe)
{
    CControlSurface* xy = surface("xy");
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->layerCount(), 3);
    for (auto p : points())
        std::printf("%g %g\n", p.first, p.second);
    std::printf("count %d %g %g\n", xy->layerAt(0)->pointCount, xy->graphWidth(), xy->graphHeight());
}

} // namespace
} // namespace zyn::test
