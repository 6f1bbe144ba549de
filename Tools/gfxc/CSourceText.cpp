/*
 * Splits a text file into numbered lines of words once, in the constructor, and then turns single
 * words into checked values on request. The readers work on a line and word the caller passes in
 * and change nothing, so they can be called in any order. Each of them reports bad input through
 * fail, which throws and never returns, so the code after a check can rely on it.
 */
#include "CSourceText.h"

#include "../common/CToolError.h"
#include "../common/CToolFile.h"
#include "../common/CUtf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zyn {

CSourceText::CSourceText(const std::string& path) : m_path(path)
{
    const std::string text = CToolFile::read(path);
    if (const size_t bad = CUtf8::findInvalid(text); bad != std::string::npos)
        throw CToolError::atOffset(path, text, bad, "the file is not valid UTF-8");
    int number = 0;
    // The <= lets an empty file, or the empty rest after a final newline, pass once as a line
    // without words; the break at the end stops the loop.
    for (size_t pos = 0; pos <= text.size();)
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        Line line;
        line.number = number;
        for (size_t i = 0; i < raw.size();)
        {
            const char c = raw[i];
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++i;
                continue;
            }
            // "#" before a blank (or the end) starts a comment; "#a0b0c0" is a word.
            if (c == '#' && (i + 1 == raw.size() || raw[i + 1] == ' ' || raw[i + 1] == '\t' || raw[i + 1] == '\r'))
                break;
            std::string word;
            // A quote counts only at the start of a word. An option whose value holds blanks is
            // therefore quoted whole, "key=two words"; key="two words" would split at the blank.
            // Nothing escapes a quote inside quotes.
            if (c == '"')
            {
                const size_t close = raw.find('"', i + 1);
                if (close == std::string::npos)
                    throw CToolError(path, number, "the quoted word is not closed");
                word = raw.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            else
            {
                while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r')
                    word.push_back(raw[i++]);
            }
            line.words.push_back(word);
        }
        // Blank and comment lines are dropped but still counted, so the kept numbers match the
        // file. A line holding just "" stays, with one empty word.
        if (!line.words.empty())
            m_lines.push_back(std::move(line));
        if (end == text.size())
            break;
    }
}

void CSourceText::fail(const Line& line, const std::string& message) const
{
    throw CToolError(m_path, line.number, message);
}

void CSourceText::fail(const std::string& message) const
{
    throw CToolError(m_path, message);
}

double CSourceText::number(const Line& line, const std::string& word) const
{
    // strtod sets errno on a range error but never clears it, so an old value would reject a good
    // word.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word must be used up: "1.5x" stops at the x and fails. The last test refuses "inf"
    // and "nan", which strtod accepts.
    if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        fail(line, "'" + word + "' is not a number");
    return value;
}

int64_t CSourceText::integer(const Line& line, const std::string& word, int64_t minimum, int64_t maximum) const
{
    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed, so "010" is 10 and "0x10" fails at the x. Both limits are themselves
    // allowed.
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE)
        fail(line, "'" + word + "' is not a whole number");
    if (value < minimum || value > maximum)
        fail(line, "'" + word + "' lies outside " + std::to_string(minimum) + " to " + std::to_string(maximum));
    return value;
}

std::map<std::string, std::string> CSourceText::options(const Line& line, size_t from,
                                                        const std::vector<std::string>& allowed) const
{
    std::map<std::string, std::string> out;
    for (size_t i = from; i < line.words.size(); ++i)
    {
        const std::string& word = line.words[i];
        // The first "=" splits the word, so "a=b=c" gives key "a" and value "b=c"; a value may be
        // empty.
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            fail(line, "expected key=value, found '" + word + "'");
        const std::string key = word.substr(0, equals);
        bool known = false;
        for (const std::string& name : allowed)
            known = known || name == key;
        if (!known)
            fail(line, "unknown option '" + key + "'");
        if (!out.emplace(key, word.substr(equals + 1)).second)
            fail(line, "option '" + key + "' given twice");
    }
    return out;
}

std::vector<double> CSourceText::numbers(const Line& line, const std::string& word, size_t count) const
{
    std::vector<double> out;
    size_t pos = 0;
    while (true)
    {
        const size_t comma = word.find(',', pos);
        // An empty piece, as in "1,,2" or "1,", fails in number before the count is compared.
        out.push_back(number(line, word.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos)));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    if (out.size() != count)
        fail(line, "'" + word + "' needs " + std::to_string(count) + " numbers separated by commas");
    return out;
}

} // namespace zyn
