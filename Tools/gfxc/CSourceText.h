#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zyn {

// The readable sources of the graphics: lines of blank-separated words, "#"
// and a blank starting a comment, double quotes around a word that is empty or holds
// blanks. Every error names the file and the line.
class CSourceText
{
public:
    struct Line
    {
        int number = 0;
        std::vector<std::string> words;
    };

    // Reads and splits the file; an unreadable file, text that is not UTF-8 or
    // an unclosed quote is a CToolError.
    explicit CSourceText(const std::string& path);

    const std::string& path() const { return m_path; }
    const std::vector<Line>& lines() const { return m_lines; }

    [[noreturn]] void fail(const Line& line, const std::string& message) const;
    [[noreturn]] void fail(const std::string& message) const;

    // Number words; anything else, or a value outside the limits, fails on the line.
    double number(const Line& line, const std::string& word) const;
    int64_t integer(const Line& line, const std::string& word, int64_t minimum, int64_t maximum) const;
    // "key=value" words after the first `from` words; a word without "=" or a
    // key that is not in allowed fails.
    std::map<std::string, std::string> options(const Line& line, size_t from,
                                               const std::vector<std::string>& allowed) const;
    // "a,b,..." with exactly count numbers.
    std::vector<double> numbers(const Line& line, const std::string& word, size_t count) const;

private:
    std::string m_path;
    std::vector<Line> m_lines;
};

} // namespace zyn
