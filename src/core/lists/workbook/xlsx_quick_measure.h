#pragma once

// The shape of a worksheet part read by a scan of its tags, for the plain
// markup Excel and the usual libraries write. It gives the same shape as
// the full parse, several times faster; where the part holds anything else
// (comments, CDATA sections, processing instructions, a document type,
// character references in the values it reads, namespace declarations
// below the root) it gives up and the full parse decides.

#include "lists/workbook/byte_io.h"
#include "lists/workbook/sheet.h"

namespace zolvane::lists::workbook {

class SharedStrings;

enum class QuickMeasure { Done, NotPlain, Damaged };

QuickMeasure QuickMeasureSheet(ByteSource& in, const SharedStrings& strings, SheetShape& shape);

}  // namespace zolvane::lists::workbook
