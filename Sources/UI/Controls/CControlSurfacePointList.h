#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CTextReaderLine;

// The points of a point-list file: one "x,y" line per point, x a frequency
// in hertz between 20 Hz and 20 kHz, y kept as the file's text for the
// parameter's own converter to read. The list always holds the two end
// points (20 Hz and 20 kHz at "0.0" until a line names them) and never more
// points than its limit: a point beyond it is dropped and the list counts as
// cut. A line whose x lies within 0.01 Hz of a point already held gives that
// point its y instead of adding one.
class CControlSurfacePointList
{
public:
    static constexpr double kLowestX = 20.0;
    static constexpr double kHighestX = 20000.0;

    struct Point
    {
        double x = 0.0;
        CString y;
    };

    // A limit below 2 still keeps the two end points.
    explicit CControlSurfacePointList(int32_t limit);

    // Takes one line without its line feed: a "#" starts a comment; blanks
    // around the rest are dropped; x is the first comma-separated field, y
    // the second as it stands. A line that does not hold a point is skipped.
    void addLine(const CString& line);
    // Reads every line that a line feed ends; a last line without one does
    // not count. A failure to open or read the file is returned; a read
    // failure leaves only the end points, so half a file never counts.
    ZYN_MUST_CHECK CError* readFile(const CString& path);
    // Reads the lines of a file's bytes held in memory, as readFile reads
    // them from the file.
    void readText(const void* data, int32_t size);
    // Orders the points by ascending x.
    void sort();

    int32_t count() const { return m_points.count(); }
    // Whether a point was dropped for the limit: the list is not the file.
    bool isCut() const { return m_isCut; }
    const Point& point(int32_t index) const { return *m_points[index]; }

    // The x field's grammar: an optional leading "-", decimal digits, an
    // optional "." followed by digits, nothing else; an empty field, a lone
    // "-" or "." read 0. Parts of more than 18 digits are refused: they do
    // not fit the integers the value is formed from.
    static bool parseX(const CString& field, double& x);

private:
    void reset();
    ZYN_MUST_CHECK CError* readLines(CTextReaderLine& reader);

    int32_t m_limit = 2;
    bool m_isCut = false;
    CPtrArray<Point> m_points;
};

} // namespace zyn
