#pragma once

#include "CGlyphInk.h"

#include <string>
#include <vector>

namespace zyn {

// A mark of whole pixels set over a capital letter where the face's own
// accent comes out too small to read. A form is rows of '#' (ink) and '.'
// (none) parted by '/', as "#./.#"; a mark may offer several forms parted
// by '|', the first the one it would rather take.
class CGlyphMark
{
public:
    // False, with the reason, for text that is not that or a form without ink.
    static bool parse(const std::string& forms, CGlyphMark& out, std::string& reason);

    // The rows of the lowest form: the least room the mark needs.
    uint32_t leastRows() const;

    // The letter `base` with this mark over it, across from where the face
    // put its accent (the ink of `accented` above the letter's ink). The
    // first form that fits under the line's top (`rowsAbove` over the
    // baseline) is taken, one row clear of the letter or, where the line
    // leaves no row between, right on it; the pen advances as for
    // `accented`, or further where the mark would reach the advance's last
    // column, which stays clear for the mark of a capital set next to it.
    // False when no form fits.
    bool placeOver(const CGlyphInk& base, const CGlyphInk& accented, long rowsAbove, CGlyphInk& out) const;

private:
    using Form = std::vector<std::string>;
    std::vector<Form> m_forms;
};

} // namespace zyn
