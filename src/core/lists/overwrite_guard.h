#pragma once

// The run's guard over the fields it writes into. A barcode or serial field
// that the user did not choose (it was only guessed, from its name or its
// contents) is written only while it holds nothing, or what a run writes
// there; anything else stops the run before the list is changed. A field too
// narrow for what it must hold is refused before the run starts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lists/field_assignment.h"

namespace zolvane::lists {

class ListSource;

// What the run writes, as the guard needs to know it.
struct WrittenFields {
    bool intoList = false;
    bool imb = false;             // 65-letter intelligent barcodes, else 14-character POSTNET
    bool serialsWritten = false;  // automatic serial numbers go into the serial field
    std::size_t serialWidth = 6;  // the digits of a serial number
};

// How a message names field `field` (from 0): "field 7 (SALARY)".
std::string FieldLabel(const std::vector<std::string>& names, int field);

// The refusal for a barcode or serial field narrower than what it must hold;
// empty when both fit (or their widths are not fixed).
std::string CheckFieldWidths(ListSource& source, const FieldAssignment& fields,
                             const WrittenFields& written);

class OverwriteGuard {
  public:
    OverwriteGuard(ListSource& source, const FieldAssignment& fields, const WrittenFields& written);

    // Empty when record s (from 1) may be written; otherwise the message that
    // stops the run.
    std::string Check(const std::vector<std::string>& record, std::size_t s) const;

  private:
    bool BarcodeLike(std::string_view value) const;
    bool SerialLike(std::string_view value) const;
    std::string Refusal(int field, const char* what, const char* role, std::string_view value,
                        std::size_t s) const;

    const ListSource& m_source;
    std::vector<std::string> m_names;
    FieldAssignment m_fields;
    WrittenFields m_written;
    bool m_guardBarcode = false;
    bool m_guardSerial = false;
};

}  // namespace zolvane::lists
