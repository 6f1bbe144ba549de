#pragma once

#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "Platform/CLocalDate.h"
#include "UI/CTextView.h"
#include "UI/CURLOpener.h"

namespace zyn {

// Element "ui:last-check-date": a label that opens the product's version
// check page and shows when that was last done. Its command "check" asks its
// child ".url-opener" to open its address (posted, so the page opens after
// the command), records today's local date in the product's application
// data (item "last-check-date", one stream string such as "Jan 2, 1980")
// and shows it: "title" as it stood when the children were built is the
// template, every "%date%" in it replaced by the date; with no date
// recorded, the label is empty. The stored item is read once, when the
// label is built, and taken only when it holds one date of that form.
class CLastCheckDate : public CTextView
{
public:
    static constexpr const char* kItemName = "last-check-date";
    // More than any date text of ours.
    static constexpr int32_t kMaxStoredBytes = 64;

    ~CLastCheckDate() override;

    ZYN_MUST_CHECK CError* initChilds() override;

    // --- command "check" ---
    ZYN_MUST_CHECK virtual CError* check(CAttrMap& attrs);

    // "title" from the template and the date.
    ZYN_MUST_CHECK CError* updateTitle();

    const CString& dateText() const { return m_dateText; }
    const CString& titleTemplate() const { return m_titleTemplate; }

    // "Jan 2, 1980": the English month abbreviation, the day without a
    // leading zero, a comma, the year. False for a date out of range.
    static bool formatDate(const CLocalDate::Date& date, CString& text);
    // Whether the text has exactly that form.
    static bool isDateText(const CString& text);

    static void registerHandlers(CClassInfo& info);

private:
    // The stored date, or empty when none is stored or the item is not one
    // date of ours (traced).
    CString readStoredDate() const;

    CString m_dateText;
    CString m_titleTemplate;
    CTarget<CURLOpener*> m_urlOpener;
};

} // namespace zyn
