#pragma once

#include <cstdint>

namespace zyn {

class CError;

// What a spectrum container holds and the two routines the curve surface
// calls on it: a test that a curve has data to read, and a refresh of the
// curves' displays after an edit. No element of this editor is a spectrum
// container; a tree that provides one supplies its curves.
class CSpectrumContainer
{
public:
    // The display refresh of one curve.
    class CurveDisplay
    {
    public:
        virtual ~CurveDisplay() = default;
        virtual void refreshDisplay() = 0;
    };

    struct CurveData
    {
        int32_t count = 0;
    };

    struct Curve
    {
        // Which points hold data: flagCount bytes, any non-zero one counts.
        int32_t flagCount = 0;
        const uint8_t* flags = nullptr;
        const CurveData* data = nullptr;
        CurveDisplay* display = nullptr;
    };

    struct CurvePair
    {
        bool isEnabled = false;
        Curve* first = nullptr;
        Curve* second = nullptr;
    };

    CurvePair pairs[2];

    // True when a flag is set and the curve's data holds at least one point.
    static bool checkFlagsAndCount(const Curve& curve);

    // Refreshes the curves of the enabled pairs, first before second.
    static CError* refreshLinkedViews(CSpectrumContainer& container);
};

} // namespace zyn
