/*
 * Copies a field assignment into the lines of a transfer memo that a field dialog edits, and reads
 * it back. It loops between that dialog and the assignment checks until the user declines or the
 * fields pass. The first four memo lines describe the list: label, path, record count and field
 * count. Each later line holds one field number, in an order set by whether the barcodes are
 * intelligent.
 */
#include "lists/identify.h"

#include "lists/field_guess.h"
#include "lists/source.h"
#include "settings/prefs.h"
#include "text/bytes.h"

namespace zolvane::lists {

namespace {

using Member = int FieldAssignment::*;

// Memo lines 4 onward, per dialog.
const std::vector<Member>& MemoOrder(bool imb) {
    // The two orders differ. A memo written with one value of the imb flag must be read back with
    // the same value, or the numbers land in the wrong members.
    static const std::vector<Member> kPostnet = {&FieldAssignment::address, &FieldAssignment::zip5,
                                                 &FieldAssignment::zip4,    &FieldAssignment::zip9,
                                                 &FieldAssignment::barcode, &FieldAssignment::dp};
    static const std::vector<Member> kImb = {&FieldAssignment::zip5,    &FieldAssignment::zip4,
                                             &FieldAssignment::zip9,    &FieldAssignment::dp,
                                             &FieldAssignment::address, &FieldAssignment::oel,
                                             &FieldAssignment::barcode, &FieldAssignment::serial};
    return imb ? kImb : kPostnet;
}

}  // namespace

std::vector<std::string> TransferMemoLines(const ListSource& source, const FieldAssignment& a,
                                           bool imb) {
    std::vector<std::string> lines = {std::string(FileKindLabel(source.Kind())),
                                      source.Path().string(), std::to_string(source.RecordCount()),
                                      std::to_string(source.FieldCount())};
    for (Member m : MemoOrder(imb)) lines.push_back(std::to_string(a.*m));
    return lines;
}

FieldAssignment ReadTransferMemo(const std::vector<std::string>& lines, bool imb) {
    FieldAssignment a;
    std::size_t i = 4;
    for (Member m : MemoOrder(imb)) {
        auto v = i < lines.size() ? text::ParseInteger(lines[i]) : std::nullopt;
        // A missing or unparsable line, or a number outside -1 to 1048575, becomes -1. For example
        // "7" gives field 7, while "abc" or "2000000" gives -1.
        a.*m = (v && *v >= -1 && *v < (1 << 20)) ? static_cast<int>(*v) : -1;
        ++i;
    }
    return a;
}

std::optional<FieldAssignment> IdentifyAndCheck(const ListSource& source,
                                                const FieldAssignment& guess,
                                                const settings::Prefs& prefs,
                                                const IdentifyHooks& hooks) {
    // A BarcodeKind of "0" selects the intelligent-barcode memo order; any other value selects the
    // POSTNET order.
    const bool imb = prefs.Get(settings::PrefLine::BarcodeKind) == "0";
    std::vector<std::string> memo = TransferMemoLines(source, guess, imb);
    for (;;) {
        // With noStop set the dialog is never shown and the guess is checked just once. A declined
        // dialog returns nothing.
        if (!hooks.noStop && !hooks.showDialog(memo)) return std::nullopt;
        FieldAssignment chosen = ReadTransferMemo(memo, imb);
        // The dialog is the user's choice of every field; without it the
        // fields are the guess.
        chosen.barcodeChosen = chosen.serialChosen = !hooks.noStop;
        auto problems = CheckFieldAssignment(chosen, source, prefs);
        for (const auto& p : problems)
            if (hooks.showNotice) hooks.showNotice(p);
        if (problems.empty()) return chosen;
        // Without noStop a failed check goes round the loop to the dialog again, so the user can
        // correct the fields.
        if (hooks.noStop) return std::nullopt;
    }
}

}  // namespace zolvane::lists
