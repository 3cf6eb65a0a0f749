// zolvane-cli decode and read: what a printed Intelligent Mail or POSTNET
// barcode holds, from its letters or from a picture of the page.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli.h"
#include "reading/barcode_reader.h"
#include "symbology/imb_decode.h"

namespace zolvane::cli {
namespace {

// TRACKING ROUTING and the fields of the tracking code, for decode and read.
std::string DescribeImb(const symbology::ImbDecoded& d) {
    const auto f = symbology::SplitTrackingCode(d.tracking);
    std::string s = d.tracking + ' ' + (d.routing.empty() ? "-" : d.routing);
    s += " barcode-id=" + f.barcodeId + " service-type=" + f.serviceType +
         " mailer-id=" + f.mailerId + " serial=" + f.serial;
    if (d.repairedBar) s += " repaired-bar=" + std::to_string(d.repairedBar);
    return s;
}

LineResult DecodeLine(std::string_view letters) {
    const auto d = symbology::DecodeIMB(letters);
    if (d.ok()) return {DescribeImb(d), {}};
    std::string why(symbology::ImbDecodeErrorMessage(d.error));
    if (d.validRepairs > 1)
        why += " " + std::to_string(d.validRepairs) +
               " readings with one bar changed would decode, so none is chosen.";
    return {{}, why};
}

void PrintLine(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

std::string Number(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

void PrintMeasurements(const reading::FoundBarcode& b, double dpi) {
    PrintLine("  at " + Number(b.x, 0) + "," + Number(b.y, 0) + " px, turned " +
              Number(b.angle, 1) + " degrees" + (b.upsideDown ? ", upside down" : ""));
    if (dpi <= 0) {
        PrintLine("  dimensions: unknown resolution; give --dpi N");
        return;
    }
    int outside = 0;
    for (const auto& d : b.dimensions) {
        const int decimals = d.unit == "in" ? 4 : 1;
        const int rangeDecimals = d.unit == "in" ? 3 : 0;
        PrintLine("  " + d.name + " " + Number(d.value, decimals) + " " + d.unit + " (USPS " +
                  Number(d.min, rangeDecimals) + "-" + Number(d.max, rangeDecimals) +
                  "): " + (d.InRange() ? "ok" : "OUT OF RANGE"));
        outside += d.InRange() ? 0 : 1;
    }
    PrintLine(outside == 0
                  ? "  dimensions: all within the USPS ranges"
                  : "  dimensions: " + std::to_string(outside) + " outside the USPS ranges");
}

// True when the picture held a barcode that decoded.
bool ReadOne(const std::string& path, const std::string& prefix, double dpi, bool measure) {
    const auto r = reading::ReadBarcodeFile(path, {dpi});
    if (!r.error.empty()) {
        Fail("read", path + ": " + r.error, kExitFailed);
        return false;
    }
    bool any = false;
    for (const auto& b : r.barcodes) {
        const std::string where = "at " + Number(b.x, 0) + "," + Number(b.y, 0) + " px";
        if (!b.decoded) {
            Fail("read", path + ": a barcode " + where + " did not decode: " + b.error,
                 kExitFailed);
            continue;
        }
        any = true;
        if (b.symbology == reading::Symbology::Imb)
            PrintLine(prefix + "imb " + b.bars + " " + DescribeImb(b.imb));
        else
            PrintLine(prefix + "postnet " + b.postnet.digits);
        if (measure) PrintMeasurements(b, r.dpi);
    }
    if (r.barcodes.empty()) Fail("read", path + ": no barcode found", kExitFailed);
    return any;
}

}  // namespace

int RunDecode(std::vector<std::string> args, Context&) {
    RefuseUnknownOptions(args, "decode");
    if (args.size() == 1 && args[0] == "-") return ForEachStdinLine("decode", DecodeLine);
    if (args.size() != 1)
        throw UsageError{"usage: zolvane-cli decode LETTERS, or decode - to read stdin."};
    const LineResult r = DecodeLine(args[0]);
    if (!r.error.empty()) return Fail("decode", r.error, kExitUsage);
    PrintLine(r.output);
    return kExitOk;
}

int RunRead(std::vector<std::string> args, Context&) {
    const bool measure = TakeFlag(args, "--measure");
    double dpi = 0;
    if (const auto given = TakeOption(args, "--dpi")) {
        char* end = nullptr;
        dpi = std::strtod(given->c_str(), &end);
        if (given->empty() || *end != '\0' || !(dpi >= 10 && dpi <= 10000))
            throw UsageError{"--dpi takes a resolution from 10 to 10000 dots per inch (got '" +
                             *given + "')."};
    }
    RefuseUnknownOptions(args, "read");
    if (args.empty()) throw UsageError{"usage: zolvane-cli read [--measure] [--dpi N] IMAGE..."};
    bool all = true;
    for (const auto& path : args)
        all = ReadOne(path, args.size() > 1 ? path + ": " : "", dpi, measure) && all;
    return all ? kExitOk : kExitFailed;
}

}  // namespace zolvane::cli
