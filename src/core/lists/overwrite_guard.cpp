/*
 * Checks that the barcode and serial fields a run writes into can take what is written, both
 * before the run and record by record. CheckFieldWidths compares any fixed field widths with the
 * barcode length and the serial width, once. OverwriteGuard is built once per run, with the field
 * names read at construction. Its Check then examines each record's current value in a guessed
 * field. Fields marked as chosen are not guarded, and both checks are skipped when nothing goes
 * into the list.
 */
#include "lists/overwrite_guard.h"

#include "lists/source.h"
#include "settings/prefs_check.h"
#include "text/bytes.h"

namespace zolvane::lists {

namespace {

// The lengths of a POSTNET barcode and an intelligent barcode. The width check and the shape check
// in BarcodeLike both use them.
constexpr std::size_t kPostnetLength = 14;
constexpr std::size_t kImbLength = 65;

std::string_view FieldAt(const std::vector<std::string>& record, int field) {
    // A field of -1, or one past the record's end, reads as empty, so it never stops the run.
    if (field < 0 || static_cast<std::size_t>(field) >= record.size()) return {};
    return record[static_cast<std::size_t>(field)];
}

std::string WidthRefusal(const std::vector<std::string>& names, int field, std::size_t width,
                         std::size_t needed, const char* what) {
    return "The " + FieldLabel(names, field) + " that is to receive the " + what + " is " +
           std::to_string(width) + " characters wide; it must be able to hold at least " +
           std::to_string(needed) + " characters. Please choose a wider field.";
}

}  // namespace

std::string FieldLabel(const std::vector<std::string>& names, int field) {
    // Fields count from 1 in messages, and a name is added only when present. Field 6 named SALARY
    // gives "field 7 (SALARY)".
    std::string label = "field " + std::to_string(field + 1);
    if (field >= 0 && static_cast<std::size_t>(field) < names.size() &&
        !names[static_cast<std::size_t>(field)].empty())
        label += " (" + names[static_cast<std::size_t>(field)] + ")";
    return label;
}

std::string CheckFieldWidths(ListSource& source, const FieldAssignment& fields,
                             const WrittenFields& written) {
    if (!written.intoList) return {};
    auto width = [&](int field) {
        // A field of -1 has no width, and the source may return no width for a field it does not
        // fix.
        return field < 0 ? std::nullopt : source.FieldWidth(static_cast<std::size_t>(field));
    };
    const std::size_t barcodeLength = written.imb ? kImbLength : kPostnetLength;
    const auto barcodeWidth = width(fields.barcode);
    const auto serialWidth = written.serialsWritten ? width(fields.serial) : std::nullopt;
    // Names are fetched only when a refusal is written. When both fields are too narrow, only the
    // barcode field is reported.
    if (!(barcodeWidth && *barcodeWidth < barcodeLength) &&
        !(serialWidth && *serialWidth < written.serialWidth))
        return {};
    const std::vector<std::string> names = source.FieldNames();
    if (barcodeWidth && *barcodeWidth < barcodeLength)
        return WidthRefusal(names, fields.barcode, *barcodeWidth, barcodeLength, "barcodes");
    return WidthRefusal(names, fields.serial, *serialWidth, written.serialWidth, "serial numbers");
}

OverwriteGuard::OverwriteGuard(ListSource& source, const FieldAssignment& fields,
                               const WrittenFields& written)
    : m_source(source), m_fields(fields), m_written(written) {
    // A guard is set only for a field that is written into the list, is assigned, and is not
    // marked as chosen.
    m_guardBarcode = written.intoList && fields.barcode >= 0 && !fields.barcodeChosen;
    m_guardSerial =
        written.intoList && written.serialsWritten && fields.serial >= 0 && !fields.serialChosen;
    // Names are read once here, and only when some field is guarded, for the text of a refusal.
    if (m_guardBarcode || m_guardSerial) m_names = source.FieldNames();
}

bool OverwriteGuard::BarcodeLike(std::string_view v) const {
    if (m_written.imb) {
        if (v.size() != kImbLength) return false;
        for (char c : v) {
            // Clearing bit 0x20 turns a, d, f and t into A, D, F and T, so either case passes.
            const char upper = static_cast<char>(c & ~0x20);
            if (upper != 'A' && upper != 'D' && upper != 'F' && upper != 'T') return false;
        }
        return true;
    }
    // A POSTNET value passes at 14 characters whose middle 12 are digits; the first and last
    // characters are not checked.
    return v.size() == kPostnetLength && text::AllDigits(v.substr(1, 12));
}

// A serial number a run wrote: digits, and a list that also carries barcodes
// (a run that writes serial numbers always writes a barcode beside them).
bool OverwriteGuard::SerialLike(std::string_view v) const {
    // Between 6 and 9 digits pass, and only when the list has a barcode field assigned.
    return m_fields.barcode >= 0 && v.size() >= 6 && v.size() <= 9 && text::AllDigits(v);
}

std::string OverwriteGuard::Check(const std::vector<std::string>& record, std::size_t s) const {
    if (m_guardBarcode) {
        // After TrimControl, an empty value may always be written over. So may one already shaped
        // like a barcode, so a second run over the same list passes.
        const std::string_view v = text::TrimControl(FieldAt(record, m_fields.barcode));
        if (!v.empty() && !BarcodeLike(v))
            return Refusal(m_fields.barcode, "barcodes", "barcode", v, s);
    }
    if (m_guardSerial) {
        const std::string_view v = text::TrimControl(FieldAt(record, m_fields.serial));
        if (!v.empty() && !SerialLike(v))
            return Refusal(m_fields.serial, "serial numbers", "serial", v, s);
    }
    return {};
}

std::string OverwriteGuard::Refusal(int field, const char* what, const char* role,
                                    std::string_view value, std::size_t s) const {
    const std::string r = role;
    // The --fields hint uses the field number from 0 while the label counts from 1. A guessed
    // barcode in "field 7 (SALARY)" is suggested as barcode=6.
    return "Zolvane has not changed " + m_source.Path().filename().string() + ": the " +
           FieldLabel(m_names, field) + ", which it guessed would receive the " + what +
           ", holds other data (" + settings::ShownValue(value) + " in record " +
           std::to_string(s) + ") that the " + what +
           " would replace. If that is the right field, choose it yourself (in the field "
           "identification dialog, or with --fields " +
           r + "=" + std::to_string(field) +
           " in zolvane-cli); otherwise choose the right field, or none with --fields " + r +
           "=-1.";
}

}  // namespace zolvane::lists
