#pragma once

// A printed sheet of tray and sack tags: ten positions, two across and five
// down, each tag drawn in one of three layouts. Everything is computed here
// as page data in printer pixels; the desktop program and zolvane-cli only
// paint it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/printed_page.h"
#include "tags/mail_types.h"
#include "tags/tag_checks.h"
#include "tags/tag_content.h"

namespace zolvane::tags {

inline constexpr int kTagsPerPage = 10;

// fonts.dat as tag printing reads it.
struct TagFonts {
    std::string family;         // line 1: every text on every tag
    double trayLeft = 12;       // line 2: destination and content line of a 2-inch tag
    double trayRight = 14;      // line 3: its ZIP code
    double trayBottom = 9;      // line 4: its barcode digits and origin
    double sackLeft = 9;        // line 5: destination, content and origin of a 1-inch tag
    double sackRight = 10;      // line 6: its ZIP code
    bool oneInchSacks = false;  // line 7 is "0"
};

// The installed fonts.dat: the font and the sizes a line falls back to when
// it holds no size.
inline constexpr std::string_view kDefaultTagFont = "DejaVu Sans";
inline constexpr int kDefaultTagSizes[5] = {12, 14, 9, 9, 10};

// A size line as the font dialog stores it: digits only, greater than zero.
bool ValidFontSize(std::string_view line);
// The lines of fonts.dat (line 0 first). A size line that holds no size, and
// a missing or empty font line, read as the installed default.
TagFonts TagFontsOf(std::span<const std::string> fontsLines);

enum class TagLayout {
    Intelligent,  // 24-digit Code 128, fixed sizes
    Tray,         // 2 inches, 10-digit Interleaved 2 of 5
    Sack,         // 1 inch, 8-digit Interleaved 2 of 5 and a cut line
};
TagLayout LayoutOf(TagKind kind, MailTypeId type, bool oneInchSacks);

// The barcode digits: ZIP field and CIN, then for tray tags "01" or "07";
// for intelligent tags "1" or "7", the mailer ID, the tray or sack number
// padded to fill 24 digits, and "1" (6-digit mailer ID) or "8". Empty when
// the tray or sack number does not fit.
std::string TagBarcodeDigits(TagLayout layout, MailTypeId type, const TopLine& top,
                             const Content& content, std::string_view mailerId,
                             std::string_view tray);
// The 24 digits in three groups as printed under the bars: ZIP, CIN and
// digit 9; the mailer ID; the rest.
std::string DigitGroups(std::string_view digits, std::string_view mailerId);

// The content line with the route or scheme text of a traditional tag: a
// 4-character route is written "C 043".
std::string TraditionalContentLine(std::string_view contentLine, std::string_view route);
// Intelligent tags add only a scheme letter (1 character) to the content line.
std::string IntelligentContentLine(std::string_view contentLine, std::string_view route);
// Printed large at the right of an intelligent tag: a route as typed, else
// "AUTO" for automation mail, else nothing.
std::string IntelligentRouteText(std::string_view route, MailTypeId type);

// Everything a sheet of tags needs.
struct TagSheet {
    TagKind kind = TagKind::Traditional;
    std::optional<MailTypeId> type;
    PeriodicalsKind periodicals = PeriodicalsKind::Per;
    std::vector<TagRow> rows;  // row N prints at position N; ten to a page
    std::string company;       // prefs line 7
    std::string origin;        // prefs line 8
    std::string mailerId;      // prefs line 9
    TagFonts fonts;
};

// The top-left corner of tag position n (1 to 10) in printer pixels,
// relative to the printable area.
struct TagOrigin {
    int x = 0;
    int y = 0;
};
TagOrigin TagPosition(int n, const print::PrintDevice& device);

// The page of one sheet's rows first .. first + 9 (0-based). Rows without a
// top line or a contents choice leave their position blank.
print::PrintedPage PrintTags(const TagSheet& sheet, std::size_t first,
                             const print::PrintDevice& device, print::TextMetrics& metrics);
// One page for every ten rows, at least one.
std::vector<print::PrintedPage> TagPages(const TagSheet& sheet, const print::PrintDevice& device,
                                         print::TextMetrics& metrics);

// A printer that cannot print in the top half inch starts the tags 2 1/2
// inches down, and the fifth row then runs off a letter-size sheet. The
// message when a filled row would, empty otherwise.
std::string TagsFitProblem(std::span<const TagRow> rows, const print::PrintDevice& device,
                           double sheetHeightPoints);

}  // namespace zolvane::tags
