#include "CGlyphMark.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zyn {
namespace {

// "a|b|c" or "a/b/c" split at the separator.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (true)
    {
        const size_t at = text.find(separator, pos);
        out.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos)
            return out;
        pos = at + 1;
    }
}

} // namespace

bool CGlyphMark::parse(const std::string& forms, CGlyphMark& out, std::string& reason)
{
    out.m_forms.clear();
    for (const std::string& text : split(forms, '|'))
    {
        Form form = split(text, '/');
        bool inked = false;
        for (const std::string& row : form)
        {
            if (row.empty() || row.find_first_not_of("#.") != std::string::npos || row.size() != form[0].size())
            {
                reason = "a mark's form is rows of '#' and '.' of one width, parted by '/', not '" + text + "'";
                return false;
            }
            inked = inked || row.find('#') != std::string::npos;
        }
        if (!inked)
        {
            reason = "the mark's form '" + text + "' has no ink";
            return false;
        }
        out.m_forms.push_back(std::move(form));
    }
    return true;
}

uint32_t CGlyphMark::leastRows() const
{
    size_t least = m_forms.empty() ? 0 : m_forms[0].size();
    for (const Form& form : m_forms)
        least = std::min(least, form.size());
    return static_cast<uint32_t>(least);
}

bool CGlyphMark::placeOver(const CGlyphInk& base, const CGlyphInk& accented, long rowsAbove, CGlyphInk& out) const
{
    // Across: the middle of the face's accent, weighted by its ink; the
    // middle of the letter when the face put no ink above it.
    double weight = 0, sum = 0;
    for (long row = accented.top(); row < base.top(); ++row)
        for (long column = accented.left(); column <= accented.right(); ++column)
        {
            weight += accented.alpha(column, row);
            sum += static_cast<double>(accented.alpha(column, row)) * static_cast<double>(column);
        }
    const double middle = weight > 0 ? sum / weight : (base.left() + base.right()) / 2.0;

    for (const Form& form : m_forms)
    {
        const long width = static_cast<long>(form[0].size()), height = static_cast<long>(form.size());
        long top = base.top() - 1 - height;
        if (top < -rowsAbove)
            ++top;
        if (top < -rowsAbove)
            continue;
        const long left = std::lround(middle - static_cast<double>(width - 1) / 2.0);
        // The last column of the advance stays clear of the mark: the next
        // glyph's ink starts at its pen, so two marked capitals side by side
        // keep a column between their marks. Over a narrow letter (the I) the
        // advance grows for it.
        long inkRight = LONG_MIN;
        for (const std::string& row : form)
            if (const size_t inked = row.rfind('#'); inked != std::string::npos)
                inkRight = std::max(inkRight, left + static_cast<long>(inked));
        const long advance = std::max(accented.advance(), inkRight + 2);
        out = CGlyphInk(advance, base.left(), base.top(), base.width(), base.height());
        for (long row = base.top(); row <= base.bottom(); ++row)
            for (long column = base.left(); column <= base.right(); ++column)
                out.setAlpha(column, row, base.alpha(column, row));
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                if (form[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    out.setAlpha(left + x, top + y, 255);
        return true;
    }
    return false;
}

} // namespace zyn
