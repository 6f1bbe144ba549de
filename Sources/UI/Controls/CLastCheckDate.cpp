/*
 * Keeps a date text in step between the label's title and a stored application data item. Building
 * the children captures the title template, reads the stored item through strict checks and
 * renders the title; the command "check" later replaces the date, stores it and renders again.
 * Both paths end in updateTitle, which works from the date and template members. formatDate and
 * isDateText must agree on the form, or a date written by one run would be rejected by the next.
 */
#include "UI/Controls/CLastCheckDate.h"

#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CTrace.h"
#include "UI/CURLOpener.h"

#include <cstring>

namespace zyn {

namespace {

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isDigitUnit(uint16_t c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits without a leading zero from at; false when there is
// none or it is longer than maxDigits.
bool readNumber(const CString& text, int32_t& at, int32_t maxDigits, int32_t& value)
{
    const int32_t start = at;
    value = 0;
    // One digit more than allowed is taken, so that a run that is too long shows up in the count:
    // with maxDigits 2, "123" reads three digits and fails below. The limit also keeps value
    // small, at most five digits for a year.
    while (at < text.length() && isDigitUnit(text.at(at)) && at - start < maxDigits + 1) {
        value = value * 10 + int32_t(text.at(at) - '0');
        ++at;
    }
    const int32_t digits = at - start;
    // The digit count is tested first, so text.at(start) is reached only when a digit was read
    // there. Refusing a leading zero also refuses the number 0.
    return digits >= 1 && digits <= maxDigits && text.at(start) != '0';
}

bool matchesAt(const CString& text, int32_t at, const char* literal)
{
    const int32_t n = int32_t(std::strlen(literal));
    // The length test comes first, so the loop below stays inside the text.
    if (at + n > text.length())
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (text.at(at + i) != uint8_t(literal[i]))
            return false;
    return true;
}

} // namespace

CLastCheckDate::~CLastCheckDate() = default;

void CLastCheckDate::registerHandlers(CClassInfo& info)
{
    CTextView::registerHandlers(info);
    info.setEventHandler("check", ZYN_EVENT_DATA_THUNK(CLastCheckDate, check));
}

bool CLastCheckDate::formatDate(const CLocalDate::Date& date, CString& text)
{
    text = CString();
    // The month test guards the index into kMonthNames. The year limit of 9999 matches the four
    // digits isDateText accepts, so a formatted date reads back. The day is held to 1 to 31
    // whatever the month.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.year < 1 || date.year > 9999)
        return false;
    text = kMonthNames[date.month - 1];
    text.append(CString(" "));
    text.append(CString::fromInt(date.day));
    text.append(CString(", "));
    text.append(CString::fromInt(date.year));
    return true;
}

bool CLastCheckDate::isDateText(const CString& text)
{
    bool monthFound = false;
    for (const char* month : kMonthNames)
        monthFound = monthFound || matchesAt(text, 0, month);
    // Each month name has three characters, so the rest starts at index 3. For "Jan 2, 1980" the
    // day is read at 4, the ", " matches at 5, and the year runs from 7 to 11, which is the text's
    // length.
    int32_t at = 3;
    int32_t day = 0, year = 0;
    if (!monthFound || !matchesAt(text, at, " "))
        return false;
    ++at;
    if (!readNumber(text, at, 2, day) || day > 31 || !matchesAt(text, at, ", "))
        return false;
    at += 2;
    // The year must end the text; anything after it makes the whole text invalid.
    return readNumber(text, at, 4, year) && at == text.length();
}

CString CLastCheckDate::readStoredDate() const
{
    CMemoryBlock stored;
    CLocalData::instance().read(CString(kItemName), stored, CApplicationData::kTypeString, false);
    if (stored.isEmpty())
        return CString();
    // One stream string and nothing else: its byte count, then the bytes.
    CString text;
    uint32_t count = 0;
    // The size is tested before four bytes are copied out. The count must then account for the
    // remaining bytes exactly: "Jan 2, 1980" has 11 characters, so its block is 15 bytes long.
    bool isValid = stored.size() >= 4;
    if (isValid) {
        std::memcpy(&count, stored.data(), 4);
        isValid = count <= uint32_t(kMaxStoredBytes) && int64_t(count) == int64_t(stored.size()) - 4;
    }
    if (isValid) {
        // The reader starts at the block's beginning, because readString takes the byte count
        // itself.
        CMemoryReader reader(stored.data(), stored.size());
        CError* error = reader.readString(text);
        isValid = !error && isDateText(text);
        // A read error counts as an invalid item and goes no further, so it is released here;
        // deleting null does nothing.
        delete error;
    }
    if (isValid)
        return text;
    CTrace::write(getFullName(), "Stored last-check date ignored: not one date (%i bytes)", int(stored.size()));
    return CString();
}

CError* CLastCheckDate::initChilds()
{
    if (CError* error = CTextView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_urlOpener.init(this, CString(".url-opener"));
    m_urlOpener.isReportNotFound = true;
    // Must be taken before updateTitle runs, which overwrites "title" with the rendered text and
    // would lose the placeholders.
    m_titleTemplate = getAttrString("title");
    m_dateText = readStoredDate();
    if (CError* error = updateTitle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CLastCheckDate::updateTitle()
{
    CString title;
    if (!m_dateText.isEmpty()) {
        // Each "%date%" once, left to right: a date is never searched again.
        const CString placeholder("%date%");
        const int32_t n = placeholder.length();
        int32_t start = 0;
        // start marks the first template character not yet copied, at the one being tested. With
        // "Last: %date%" the match comes at 6: "Last: " and the date are appended, and both move
        // to 12, the end.
        for (int32_t at = start; at + n <= m_titleTemplate.length();) {
            if (m_titleTemplate.mid(at, n) == placeholder) {
                title.append(m_titleTemplate.mid(start, at - start));
                title.append(m_dateText);
                at += n;
                start = at;
            } else {
                ++at;
            }
        }
        // Copies what follows the last placeholder, or the whole template when it has none.
        title.append(m_titleTemplate.mid(start));
    }
    // The title is shown as it is: neither the date nor the template's text
    // is read as a value reference again.
    if (CError* error = setAttrVerbatim("title", title, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CLastCheckDate::check(CAttrMap&)
{
    // Without an opener the date is still recorded and shown.
    if (CURLOpener* opener = m_urlOpener.getChecked()) {
        CAttrMap attrs;
        opener->postEventToSelf(getFullName(), "open-url", attrs);
    }
    CLocalDate::Date today;
    CString date;
    // When today's date can't be had or formatted, the earlier date stays in place and nothing is
    // written.
    if (CLocalDate::today(today) && formatDate(today, date)) {
        m_dateText = date;
        CMemoryWriteBuffer buffer;
        // Failures to serialise or store are logged rather than returned, so the label still shows
        // the new date, which m_dateText already holds.
        if (CError* error = buffer.writeString(m_dateText)) {
            CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        } else {
            CMemoryBlock value;
            buffer.getData(value, true);
            CError::logAndDelete(
                CLocalData::instance().write(CString(kItemName), value, this, CApplicationData::kTypeString));
        }
    }
    if (CError* error = updateTitle())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
