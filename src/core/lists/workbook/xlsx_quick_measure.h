#pragma once

// The shape of a worksheet part, and the shared strings, read by a scan of
// their tags, for the plain
// markup Excel and the usual libraries write. It finds what the full parse
// finds, several times faster; where the part holds anything else
// (comments, CDATA sections, processing instructions, a document type,
// character references in the values it reads, namespace declarations
// below the root) it gives up and the full parse decides.

#include "lists/workbook/byte_io.h"
#include "lists/workbook/sheet.h"

namespace zolvane::lists::workbook {

class SharedStrings;

enum class QuickMeasure { Done, NotPlain, Damaged };

QuickMeasure QuickMeasureSheet(ByteSource& in, const SharedStrings& strings, SheetShape& shape);

// The shared string table read by the same scan. Unless Done, `strings` is
// to be read again by the full parse.
QuickMeasure QuickLoadStrings(ByteSource& in, SharedStrings& strings);

}  // namespace zolvane::lists::workbook
