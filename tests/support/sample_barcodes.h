#pragma once

// The shipped sample list after a run of Intelligent Mail barcodes with the
// shipped settings, checked against libzint.

#include <string>

namespace zolvane::testing {

// What is wrong with `list` (the sample's bytes after the run) for a 9-digit
// mailer ID and automatic serial numbers from 1: every one of its 20 records
// must carry the serial and, in the barcode field, the barcode libzint makes
// for its tracking code (barcode ID 00, service type 300 for First-Class
// basic service without address correction, the mailer ID, the serial) and
// routing code (the ZIP+4 and the delivery point of the street address).
// Empty when all is right.
std::string SampleAgainstLibzint(const std::string& list, const std::string& mailerId);

}  // namespace zolvane::testing
