#include "support/sample_barcodes.h"

#include <vector>

#include "address/units.h"
#include "lists/ascii_records.h"
#include "settings/lines_file.h"
#include "support/zint_reference.h"

namespace zolvane::testing {

std::string SampleAgainstLibzint(const std::string& list, const std::string& mailerId) {
    const std::vector<std::string> lines = settings::SplitLines(list);
    if (lines.size() != 21) return "the sample has " + std::to_string(lines.size()) + " lines";
    if (lines[0] != "Name,Company,Address,City,State,Zip,Zip4,barcode,serial")
        return "field names: " + lines[0];
    std::string problems;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f;
        lists::SplitRecord(lists::FileKind::AsciiMerge, 9, lines[i], f);
        std::string serial = std::to_string(i);
        serial.insert(0, 6 - serial.size(), '0');
        const std::string routing =
            f[5] + f[6] + std::string(address::AsText(address::HighriseDeliveryPoint(f[2])));
        if (f[8] != serial || f[7] != ZintImbLetters("00300" + mailerId + serial, routing))
            problems += "record " + std::to_string(i) + ": " + lines[i] + "\n";
    }
    return problems;
}

}  // namespace zolvane::testing
