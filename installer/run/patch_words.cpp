/*
 * Turns what the journal records of a patch into box words: a WTF-8 name is converted and quoted,
 * with "?" inside the quotes when conversion fails, an empty name stands for the patch without a
 * name, and a FILETIME becomes its UTC day as year-month-day.
 */
#include "installer/run/patch_words.hpp"

#include "common/format.hpp"
#include "common/wtf8.hpp"

namespace {

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
struct civil_date {
    std::int64_t year;
    unsigned month;
    unsigned day;
};
// Counts years from March (month is mp + 3 below 10), so January and February add one year; days =
// 0 gives era 4, day_of_era 135080, year_of_era 369, day_of_year 306, mp 10, hence day 1, month 1
// and year 369 + 1600 + 1 = 1970.
civil_date civil_from_days(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned mp = (5 * day_of_year + 2) / 153;
    const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::wstring two_digits(unsigned value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

}  // namespace

std::wstring quoted_patch_name(const std::string& name) { return L"\"" + from_wtf8(name).value_or(L"?") + L"\""; }

std::wstring patch_title(const std::string& name) {
    return name.empty() ? L"the patch without a name" : L"the patch " + quoted_patch_name(name);
}

std::wstring day_of(std::uint64_t filetime_ticks) {
    constexpr std::uint64_t ticks_per_day = 864'000'000'000ULL;
    constexpr std::int64_t days_1601_to_1970 = 134774;
    // Integer division drops the time of day; a FILETIME of 116444736000000000 ticks is 134774
    // days, which the subtraction turns into day 0, shown as 1970-01-01.
    const civil_date date =
        civil_from_days(static_cast<std::int64_t>(filetime_ticks / ticks_per_day) - days_1601_to_1970);
    return std::to_wstring(date.year) + L"-" + two_digits(date.month) + L"-" + two_digits(date.day);
}

std::wstring patch_list(const std::vector<patch_mention>& patches) {
    std::wstring text;
    for (const patch_mention& patch : patches) {
        if (!text.empty()) text += L"; ";
        text += patch.name.empty() ? L"a patch without a name" : quoted_patch_name(patch.name);
        if (patch.installed) text += L" (installed on " + day_of(*patch.installed) + L")";
    }
    return text;
}
