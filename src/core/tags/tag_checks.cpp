#include "tags/tag_checks.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "settings/prefs.h"
#include "settings/setup_checks.h"
#include "text/bytes.h"

namespace zolvane::tags {

using settings::PrefLine;

namespace {

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string TagMessage(int number, std::string_view rest) {
    return "Tag " + std::to_string(number) + std::string(rest);
}

// The number of the first row for which `faulty` holds; 0 when none.
int FirstFaulty(std::span<const TagRow> rows, int firstNumber,
                const std::function<bool(const TagRow&)>& faulty) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (faulty(rows[i])) return firstNumber + static_cast<int>(i);
    return 0;
}

bool Incomplete(const TagRow& row, TagKind kind) {
    const bool top = !row.topLine.empty();
    const bool contents = !row.contents.empty();
    if (top != contents) return true;
    if (kind == TagKind::Traditional) return false;
    const bool tray = !row.tray.empty();
    return (top || contents) ? !tray : tray;
}

bool HasDuplicateTrays(std::span<const TagRow> rows) {
    std::unordered_set<std::string_view> seen;
    for (const TagRow& row : rows)
        if (!row.tray.empty() && !seen.insert(row.tray).second) return true;
    return false;
}

}  // namespace

std::string CheckMailTypeForm(TagKind kind, const MailTypeForm& form) {
    if (form.cityState.empty())
        return "Sorry, your mailer city and state must be filled in before you leave this "
               "screen.";
    if (kind == TagKind::Traditional) return {};
    if (form.company.empty())
        return "Sorry, your mailer company name must be filled in before you leave this screen.";
    if (form.mailerId.size() != 6 && form.mailerId.size() != 9)
        return "Sorry, your mailer ID must be a 6-digit or 9-digit number. It is assigned to you "
               "by USPS. (It is NOT the same as your permit number or nonprofit number.)";
    if (!text::AllDigits(form.mailerId)) return "Sorry, your mailer ID may only contain digits.";
    // The first digit tells a 6-digit from a 9-digit mailer ID.
    return settings::CheckMailerId(form.mailerId);
}

std::string StoredCityState(std::string_view cityState) {
    std::string stored(cityState);
    std::erase(stored, ',');
    return stored;
}

std::string StoreMailTypeForm(TagKind kind, const MailTypeForm& form, settings::Prefs& prefs) {
    prefs.Put(PrefLine::TagMailType,
              StoredMailTypeCode(prefs.Get(PrefLine::TagMailType), form.type, form.kind));
    prefs.Put(PrefLine::TagMailerName, form.company);
    prefs.Put(PrefLine::TagMailerCityState, StoredCityState(form.cityState));
    prefs.Put(PrefLine::MailerId, form.mailerId);
    return CheckMailTypeForm(kind, form);
}

std::size_t TrayNumberLimit(std::string_view mailerId) {
    return mailerId.size() == 6 ? 8 : 5;
}

bool RowComplete(const TagRow& row, TagKind kind) {
    return !row.topLine.empty() && !row.contents.empty() &&
           (kind == TagKind::Traditional || !row.tray.empty());
}

bool AnyRowComplete(std::span<const TagRow> rows, TagKind kind) {
    return std::any_of(rows.begin(), rows.end(),
                       [kind](const TagRow& row) { return RowComplete(row, kind); });
}

std::string CheckTags(std::span<const TagRow> rows, TagKind kind, std::string_view mailerId,
                      int firstNumber) {
    if (int n = FirstFaulty(rows, firstNumber,
                            [kind](const TagRow& row) { return Incomplete(row, kind); }))
        return TagMessage(n,
                          " is incomplete. Please fill in the necessary fields before printing.");
    if (int n = FirstFaulty(rows, firstNumber, [](const TagRow& row) {
            return !row.topLine.empty() &&
                   TrimSpaces(row.topLine).find(' ') == std::string_view::npos;
        }))
        return TagMessage(n,
                          " is incomplete. It must have both a destination name and a zip code.");
    if (kind == TagKind::Traditional) return {};
    if (int n = FirstFaulty(rows, firstNumber,
                            [](const TagRow& row) { return !text::AllDigits(row.tray); }))
        return TagMessage(n, " is incomplete. The tray/sack number must be all digits.");
    const std::size_t limit = TrayNumberLimit(mailerId);
    if (int n = FirstFaulty(rows, firstNumber,
                            [limit](const TagRow& row) { return row.tray.size() > limit; }))
        return TagMessage(n, " has too long a tray/sack number. With a " +
                                 std::to_string(mailerId.size() == 6 ? 6 : 9) +
                                 "-digit mailer ID it may have at most " + std::to_string(limit) +
                                 " digits.");
    if (HasDuplicateTrays(rows))
        return "Each tray/sack number must be unique. You have duplicate tray/sack numbers.";
    return {};
}

}  // namespace zolvane::tags
