/*
 * Guesses which fields of a list hold the address, the zip parts, the barcode, the delivery point,
 * the OEL and the serial, and checks an assignment before a run. GuessFields first matches
 * upper-cased field names against fixed rows of names. When those do not cover what the settings
 * need, it votes over three sample records. A named address field then clears delivery point and
 * serial fields that the names did not give, and Normalize settles the zip and address choice.
 * CheckFieldAssignment turns an assignment that cannot work with the barcode kind and output
 * settings into notices.
 */
#include "lists/field_guess.h"

#include "lists/source.h"
#include "settings/prefs.h"
#include "text/bytes.h"

namespace zolvane::lists {

using settings::PrefLine;

namespace {

bool IsImb(const settings::Prefs& prefs) {
    // Barcode kind "0" counts as the intelligent barcode and "1" as POSTNET; any other value is
    // neither, which turns off the checks tied to a kind.
    return prefs.Get(PrefLine::BarcodeKind) == "0";
}
bool IsPostnet(const settings::Prefs& prefs) {
    return prefs.Get(PrefLine::BarcodeKind) == "1";
}

// Exact match only: the names must already be upper case, and the first matching position is
// returned.
int FindName(const std::vector<std::string>& upperNames, std::string_view name) {
    for (std::size_t i = 0; i < upperNames.size(); ++i)
        if (upperNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Sets member from the names in order; a later name present replaces an
// earlier one.
void ByNames(const std::vector<std::string>& upper, std::initializer_list<std::string_view> names,
             int& member) {
    // Example: with ZIP4 at 3 and PLUS4 at 7, PLUS4 is tried first and sets 7, then ZIP4 replaces
    // it with 3.
    for (auto name : names)
        if (int i = FindName(upper, name); i >= 0) member = i;
}

bool DigitsAt(std::string_view v, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (!text::IsDigit(v[i])) return false;
    return true;
}

bool AllBarLetters(std::string_view v) {
    for (char c : v)
        if (std::string_view("ADTFadtf").find(c) == std::string_view::npos) return false;
    return true;
}

}  // namespace

FieldAssignment GuessFromNames(const std::vector<std::string>& names) {
    std::vector<std::string> upper;
    upper.reserve(names.size());
    for (const auto& n : names) upper.push_back(text::AsciiUpper(n));
    FieldAssignment a;
    // In each row the names that exports commonly use come first, so that a
    // name of the program's own older lists, later in the row, still wins.
    ByNames(upper, {"PLUS4", "PLUS 4", "ZIP_4", "ZIP4"}, a.zip4);
    // ZIP+4 and the owner and taxpayer zip names all take the 9-digit slot; the later row wins
    // when both are present.
    ByNames(upper, {"ZIP+4"}, a.zip9);
    ByNames(upper, {"ZIP5"}, a.zip5);
    ByNames(upper, {"OWNERZIP", "TAXPAYERZIP"}, a.zip9);
    for (auto name : {"POSTAL CODE", "POSTALCODE", "POSTAL_CODE", "POSTCODE", "ZIP", "ZIPCODE",
                      "ZIP CODE", "ZIP_CODE"}) {
        // A generic zip name is the 5-digit part when a +4 field was already found, otherwise the
        // 9-digit field: ZIP with PLUS4 sets zip5, and ZIP alone sets zip9.
        if (int i = FindName(upper, name); i >= 0) (a.zip4 >= 0 ? a.zip5 : a.zip9) = i;
    }
    ByNames(upper,
            {"MAILING ADDRESS", "MAILING_ADDRESS", "STREET ADDRESS", "STREET_ADDRESS",
             "ADDRESS LINE 1", "ADDRESS_LINE_1", "ADDRESSLINE1", "ADDRESS 1", "ADDRESS_1", "STREET",
             "ADDR1", "ADDRESS", "ADDRESS1", "TAXPAYERADDR1", "STREETNO"},
            a.address);
    ByNames(upper, {"USER5", "BARCODE"}, a.barcode);
    ByNames(upper,
            {"DPBC", "DELIVERY_POINT", "DELIVERY POINT", "DELIVERY PT", "DELIVERY PT.", "DELVPOINT",
             "DELVPT", "DEL POINT", "DEL PT", "DEL. POINT", "DEL. PT.", "DP", "OWNERDELIVERYPT"},
            a.dp);
    ByNames(upper, {"OEL", "ENDORSEMENT", "USER9"}, a.oel);
    ByNames(upper, {"SERIAL"}, a.serial);
    return a;
}

bool NamesAreEnough(const FieldAssignment& a, const settings::Prefs& prefs) {
    // The names are enough only with a zip (9-digit, or both 5 and 4), an address or delivery
    // point, a barcode field unless barcode output is "1", and a serial field unless the barcode
    // is POSTNET or the serial option is "2".
    return (a.zip9 >= 0 || (a.zip5 >= 0 && a.zip4 >= 0)) && (a.address >= 0 || a.dp >= 0) &&
           (a.barcode >= 0 || prefs.Get(PrefLine::BarcodeOutput) == "1") &&
           (a.serial >= 0 || IsPostnet(prefs) || prefs.Get(PrefLine::SerialOption) == "2");
}

FieldAssignment GuessFromContents(FileKind kind, const FieldAssignment& byName,
                                  const std::vector<std::vector<std::string>>& samples,
                                  const settings::Prefs& prefs) {
    const bool imb = IsImb(prefs);
    const bool postnet = IsPostnet(prefs);
    const bool nineDigitMailer = prefs.Get(PrefLine::MailerId).size() == 9;
    // One candidate assignment per sample; OEL and serial start from the named ones, so a named
    // field keeps that slot from being guessed.
    FieldAssignment per[3];
    for (std::size_t k = 0; k < 3; ++k) {
        FieldAssignment& c = per[k];
        c = FieldAssignment{};
        c.oel = byName.oel;
        c.serial = byName.serial;
        // With fewer than three samples, the missing candidates stay empty except for the named
        // OEL and serial.
        if (k >= samples.size()) continue;
        const auto& record = samples[k];
        for (std::size_t f = 0; f < record.size(); ++f) {
            const int i = static_cast<int>(f);
            std::string_view v = record[f];
            while (v.size() > 1 && v.back() == ' ') v.remove_suffix(1);
            // Within one sample the first field of each shape wins, because every case checks that
            // its slot is still -1.
            switch (v.size()) {
                case 2:
                case 3:
                    if (c.dp == -1 && text::AllDigits(v)) c.dp = i;
                    break;
                case 4:
                    if (c.zip4 == -1 && c.zip9 == -1 && text::AllDigits(v)) c.zip4 = i;
                    break;
                case 5:
                    if (c.zip5 == -1 && c.zip9 == -1 && text::AllDigits(v)) c.zip5 = i;
                    break;
                case 6:
                    if (nineDigitMailer && imb && c.serial == -1 && text::AllDigits(v))
                        c.serial = i;
                    break;
                case 9:
                    if (c.zip9 == -1 && text::AllDigits(v)) c.zip9 = i;
                    // A 9-digit zip drops 5- and 4-digit fields found earlier in this sample, and
                    // the 4- and 5-digit cases skip any later ones.
                    if (c.zip9 != -1) c.zip5 = c.zip4 = -1;
                    break;
                case 10:
                    // Example: "12345-6789" passes: digits at 0-4, a hyphen at 5 and digits at
                    // 6-9.
                    if (c.zip9 == -1 && DigitsAt(v, 0, 5) && v[5] == '-' && DigitsAt(v, 6, 10))
                        c.zip9 = i;
                    if (c.zip9 != -1) c.zip5 = c.zip4 = -1;
                    break;
                case 14:
                    // Only positions 1 to 12 must be digits; the first and last of the 14
                    // characters may be anything.
                    if (postnet && c.barcode == -1 && DigitsAt(v, 1, 13)) c.barcode = i;
                    break;
                case 65:
                    if (imb && c.barcode == -1 && AllBarLetters(v)) c.barcode = i;
                    break;
                default:
                    if (imb && v.size() > 12 && c.oel == -1 && v.substr(0, 3) == "***") c.oel = i;
                    break;
            }
            // A value of any length that starts with two asterisks is also taken as the OEL.
            if (imb && c.oel == -1 && v.substr(0, 2) == "**") c.oel = i;
            // Every field longer than two characters seen before the first zip or barcode field
            // replaces the address, so the last one of them wins; ASCII bar lists never get an
            // address from their contents.
            if (kind != FileKind::AsciiBar && c.zip5 == -1 && c.zip4 == -1 && c.zip9 == -1 &&
                c.barcode == -1 && v.size() > 2)
                c.address = i;
        }
    }
    FieldAssignment a = byName;
    // Only slots the names left at -1 are voted on; delivery point candidates 3, 3 and 5 give 3,
    // while 3, 4 and 5 give -1.
    auto vote = [&](int FieldAssignment::*member) {
        if (a.*member == -1)
            a.*member = MajorityOfThree(per[0].*member, per[1].*member, per[2].*member);
    };
    for (auto m : {&FieldAssignment::address, &FieldAssignment::zip5, &FieldAssignment::zip4,
                   &FieldAssignment::zip9, &FieldAssignment::barcode, &FieldAssignment::dp})
        vote(m);
    // Under any other kind, OEL and serial keep only what the names gave.
    if (imb) {
        vote(&FieldAssignment::oel);
        vote(&FieldAssignment::serial);
    }
    return a;
}

FieldAssignment Normalize(FieldAssignment a) {
    // A delivery point field makes the address field unnecessary, so the address is cleared.
    if (a.dp >= 0) a.address = -1;
    // A complete 5-plus-4 pair beats a 9-digit field, and a half pair is dropped: zip5 2, zip4 -1
    // and zip9 4 leave only zip9 4.
    if (a.zip5 >= 0 && a.zip4 >= 0) {
        a.zip9 = -1;
    } else {
        a.zip5 = a.zip4 = -1;
    }
    return a;
}

FieldAssignment GuessFields(ListSource& source, const settings::Prefs& prefs) {
    // Kinds that are not text always have field names; text kinds have them only when the kind has
    // a name line.
    const bool hasNames = !IsTextKind(source.Kind()) || HasFieldNameLine(source.Kind());
    const FieldAssignment byName =
        hasNames ? GuessFromNames(source.FieldNames()) : FieldAssignment{};
    FieldAssignment a = byName;
    if (!hasNames || !NamesAreEnough(a, prefs))
        a = GuessFromContents(source.Kind(), a, source.GuessSamples(), prefs);
    // The check looks at the name guess, not the merged one, so a delivery point or serial found
    // only in the contents is removed when the names gave an address.
    return Normalize(TrustNamedAddress(byName, a));
}

FieldAssignment TrustNamedAddress(const FieldAssignment& byName, FieldAssignment a) {
    if (byName.address < 0) return a;
    if (byName.dp < 0) a.dp = -1;
    if (byName.serial < 0) a.serial = -1;
    return a;
}

}  // namespace zolvane::lists

namespace zolvane::lists {

namespace {

const char* const kNeedAddressOrDp =
    "Zolvane cannot proceed until you tell it either which field contains the 2-digit delivery "
    "point code (best) or which field contains the street address.";
const char* const kNeedZip =
    "Zolvane cannot proceed until you tell it which field(s) contains the zip codes. "
    "You can identify either a single field containing 9-digit zip codes, "
    "or two fields, one containing the first 5 digits and the other containing the +4 digits.";
const char* const kNeedBarcodeField =
    "Zolvane cannot proceed until you tell it in which field the barcodes should be placed.";

// An unknown width never counts as too narrow, so such a field is not refused here.
bool FieldNarrower(const ListSource& source, int field, std::size_t width) {
    auto w = source.FieldWidth(static_cast<std::size_t>(field));
    return w && *w < width;
}

}  // namespace

std::vector<Notice> CheckFieldAssignment(const FieldAssignment& f, const ListSource& source,
                                         const settings::Prefs& prefs) {
    std::vector<Notice> out;
    const FileKind kind = source.Kind();
    // Only barcode output "0" writes into the list; most checks of written fields apply only then.
    const bool intoList = prefs.Get(PrefLine::BarcodeOutput) == "0";
    const bool noZip = f.zip9 == -1 && (f.zip5 == -1 || f.zip4 == -1);
    auto fail = [&](const char* text, NoticeIcon icon) {
        out.push_back({text, icon, NoticeBeep::None});
    };
    // Most checks run only while no earlier check of this pass has failed.
    auto clear = [&] { return out.empty(); };

    // Any kind but the intelligent barcode gets four checks, each one run only after all earlier
    // ones passed, so at most one notice comes back.
    if (!IsImb(prefs)) {
        if (f.address == -1 && f.dp == -1) fail(kNeedAddressOrDp, NoticeIcon::Warning);
        if (clear() && noZip) fail(kNeedZip, NoticeIcon::Warning);
        // Text kinds are exempt from needing a barcode field when writing into the list.
        if (clear() && f.barcode == -1 && intoList && !IsTextKind(kind))
            fail(kNeedBarcodeField, NoticeIcon::Warning);
        if (clear() && f.barcode >= 0 && intoList && FieldNarrower(source, f.barcode, 14))
            fail(
                "The field you chose for barcodes is too short. It must be able to hold at least "
                "14 characters.",
                NoticeIcon::Warning);
        return out;
    }
    const std::string& serialOption = prefs.Get(PrefLine::SerialOption);
    // These two checks run independently of each other, so a list lacking both gets two notices;
    // the checks after them wait until none has failed.
    if (f.address == -1 && f.dp == -1) fail(kNeedAddressOrDp, NoticeIcon::Warning);
    if (noZip) fail(kNeedZip, NoticeIcon::Error);
    if (clear() && f.oel == -1 && prefs.Get(PrefLine::Oels) == "t")
        fail(
            "Zolvane cannot proceed until you tell it in which field contains the Optional "
            "Endorsement Lines (OELs). Intelligent Barcodes encode the OELs into the barcodes for "
            "flat-sized pieces, so Zolvane must be able to read the OELs from your file. If you "
            "are mailing letter-sized pieces, or are not using OELs, please click OK, click "
            "cancel, start over and turn off the OEL option when you get to the Intelligent "
            "Barcode Setup screen.",
            NoticeIcon::Error);
    if (clear() && f.barcode == -1 && intoList && !IsTextKind(kind))
        fail(kNeedBarcodeField, NoticeIcon::Error);
    if (clear() && f.barcode >= 0 && intoList && FieldNarrower(source, f.barcode, 65))
        fail(
            "The field you chose for barcodes is too short. It must be able to hold at least 65 "
            "characters.",
            NoticeIcon::Error);
    // Serial option "0" needs a field to write serials into, but only for kinds that are not text
    // and only when writing into the list.
    if (clear() && f.serial == -1 && intoList && serialOption == "0" && !IsTextKind(kind))
        fail(
            "Zolvane cannot proceed until you tell it in which field the mailpiece serial "
            "numbers should be placed.",
            NoticeIcon::Error);
    // Serial numbers have 6 digits with a 9-digit mailer ID and 9 with a
    // 6-digit one.
    const std::size_t serialWidth = prefs.Get(PrefLine::MailerId).size() == 9 ? 6 : 9;
    // Example: with a 9-digit mailer ID, a serial field 5 wide fails and the notice asks for 6.
    if (clear() && f.serial >= 0 && intoList && FieldNarrower(source, f.serial, serialWidth)) {
        out.push_back(
            {"The field you chose for serial numbers is too short. It must be able to "
             "hold at least " +
                 std::to_string(serialWidth) + " characters.",
             NoticeIcon::Error, NoticeBeep::None});
    }
    // Serial option "1" needs the field whatever the output, since the notice asks which field
    // contains the serials.
    if (clear() && f.serial == -1 && serialOption == "1")
        fail(
            "Zolvane cannot proceed until you tell it which field contains the mailpiece serial "
            "numbers. If you want Zolvane to create the serial numbers, please click OK, click "
            "cancel, start over and choose that option when you get to the Intelligent Barcode "
            "Setup screen.",
            NoticeIcon::Error);
    return out;
}

}  // namespace zolvane::lists
