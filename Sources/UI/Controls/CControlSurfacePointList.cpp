#include "UI/Controls/CControlSurfacePointList.h"

#include "Audio/Converters/CAudioNumberText.h"
#include "Core/CError.h"
#include "Core/CTextReaderLine.h"

#include <cmath>

namespace zyn {

namespace {

// Digits an int64_t always holds.
constexpr int32_t kMaxDigits = 18;

} // namespace

CControlSurfacePointList::CControlSurfacePointList(int32_t limit) : m_limit(limit < 2 ? 2 : limit)
{
    reset();
}

void CControlSurfacePointList::reset()
{
    m_isCut = false;
    m_points.clear();
    for (double x : {kLowestX, kHighestX}) {
        Point* end = m_points.add(new Point());
        end->x = x;
        end->y = CString("0.0");
    }
}

bool CControlSurfacePointList::parseX(const CString& field, double& x)
{
    // The number text of the parameters' own converters, without their
    // saturation: a part too long to be formed exactly is no number here.
    int32_t digits[2] = {0, 0};
    int32_t part = 0;
    for (int32_t at = 0; at < field.length(); ++at) {
        const uint16_t c = field.at(at);
        if (c == u'.')
            part = 1;
        else if (c >= u'0' && c <= u'9' && ++digits[part] > kMaxDigits)
            return false;
    }
    bool ok = false;
    const double value = CAudioNumberText::parseDecimal(field, ok);
    if (!ok)
        return false;
    x = value;
    return true;
}

void CControlSurfacePointList::addLine(const CString& line)
{
    int32_t end = 0;
    while (end < line.length() && line.at(end) != u'#')
        ++end;
    const CString text = line.mid(0, end).trim();
    if (text.isEmpty())
        return;
    CPtrArray<CString> fields;
    text.split(fields, u',', false);
    if (fields.count() < 2)
        return;
    double x = 0.0;
    if (!parseX(*fields[0], x) || !(x > kLowestX - 0.01 && x < kHighestX + 0.01))
        return;
    for (Point* p : m_points) {
        if (std::fabs(p->x - x) < 0.01) {
            p->y = *fields[1];
            return;
        }
    }
    if (m_points.count() >= m_limit) {
        m_isCut = true;
        return;
    }
    Point* p = m_points.add(new Point());
    p->x = x;
    p->y = *fields[1];
}

CError* CControlSurfacePointList::readFile(const CString& path)
{
    CTextReaderLine reader;
    if (CError* error = reader.open(path, CTextReaderLine::kUtf8))
        return CError::add(error, ZYN_HERE);
    return readLines(reader);
}

void CControlSurfacePointList::readText(const void* data, int32_t size)
{
    CTextReaderLine reader;
    reader.openMemory(data, size, CTextReaderLine::kUtf8);
    // Bytes in memory always read.
    CError::logAndDelete(readLines(reader));
}

CError* CControlSurfacePointList::readLines(CTextReaderLine& reader)
{
    CString line;
    for (;;) {
        int32_t last = 0;
        if (CError* error = reader.readLine(line, last)) {
            // Half a file is not what the user saved: nothing of it counts.
            reset();
            return CError::add(error, ZYN_HERE);
        }
        if (last == 0)
            break;
        addLine(line);
    }
    return nullptr;
}

void CControlSurfacePointList::sort()
{
    // Stable, so points keep the file's order among equal x (there are none
    // closer than 0.01 Hz, but the order stays defined).
    for (int32_t i = 1; i < m_points.count(); ++i) {
        for (int32_t j = i; j > 0 && m_points[j]->x < m_points[j - 1]->x; --j) {
            Point* swap = m_points[j];
            m_points[j] = m_points[j - 1];
            m_points[j - 1] = swap;
        }
    }
}

} // namespace zyn
