#pragma once

// Reads the Intelligent Mail and POSTNET barcodes on a picture of a printed
// or scanned page: finds every row of bars, tells each bar's kind from where
// it begins and ends, decodes the row, and measures its printed dimensions
// against the USPS ranges when the resolution is known.

#include <filesystem>
#include <string>
#include <vector>

#include "reading/grey_image.h"
#include "symbology/imb_decode.h"
#include "symbology/postnet_decode.h"

namespace zolvane::reading {

enum class Symbology { Imb, Postnet };

// One printed dimension and the range the USPS allows for it.
struct Dimension {
    std::string name;  // "bar width", "pitch", "full bar", "ascender", ...
    std::string unit;  // "in", or "bars/in" for the pitch
    double value = 0, min = 0, max = 0;
    int count = 0;  // bars measured
    bool InRange() const { return value >= min && value <= max; }
};

struct FoundBarcode {
    Symbology symbology = Symbology::Imb;
    bool decoded = false;
    std::string error;  // why it did not decode
    // IMb: the 65 letters (repaired when imb.repairedBar); POSTNET: F and H, frame bars included.
    std::string bars;
    symbology::ImbDecoded imb;          // IMb
    symbology::PostnetDecoded postnet;  // POSTNET: the digits, check digit last
    double x = 0, y = 0;                // the middle of the barcode, pixels from the top left
    double angle = 0;                   // degrees, clockwise on the picture
    bool upsideDown = false;
    std::vector<Dimension> dimensions;  // empty when the resolution is unknown

    bool AllInRange() const;
    // The decoded content: the IMb's letters or the POSTNET digits.
    const std::string& Text() const { return symbology == Symbology::Imb ? bars : postnet.digits; }
};

struct ReadOptions {
    double dpi = 0;  // the resolution; 0 takes the picture's own
};

// Every barcode found, top to bottom, decoded or not.
std::vector<FoundBarcode> ReadBarcodes(const GreyImage& image, const ReadOptions& options = {});

struct FileReading {
    std::string error;  // the picture could not be read
    double dpi = 0;     // the resolution used; 0 when unknown
    std::vector<FoundBarcode> barcodes;
};
FileReading ReadBarcodeFile(const std::filesystem::path& path, const ReadOptions& options = {});

}  // namespace zolvane::reading
