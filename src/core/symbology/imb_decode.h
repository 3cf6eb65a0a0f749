#pragma once

// Reading an Intelligent Mail barcode back: 65 bar letters become the
// 20-digit tracking code and the routing code they hold, following the
// encoder's steps backwards. A reading whose check fails is tried with each
// single bar changed, and repaired only when exactly one such reading holds.

#include <string>
#include <string_view>

namespace zolvane::symbology {

enum class ImbDecodeError {
    None,
    WrongLength,    // not 65 letters
    NotABarLetter,  // a letter other than A, D, F, T
    NotACharacter,  // a bar pattern that is no character of the table
    NoSuchValue,    // characters that no tracking and routing code gives
    CheckMismatch,  // the frame check sequence does not match the data
};

std::string_view ImbDecodeErrorMessage(ImbDecodeError error);

struct ImbDecoded {
    ImbDecodeError error = ImbDecodeError::None;
    std::string tracking;  // 20 digits
    std::string routing;   // none, 5, 9 or 11 digits
    std::string letters;   // the 65 letters that decoded, upper case; repaired when repairedBar
    int repairedBar = 0;   // 1..65: the one bar that was changed to decode; 0 for none
    int validRepairs = 0;  // on a failure: readings with one bar changed that decode (0 or 2+)
    bool ok() const { return error == ImbDecodeError::None; }
};

// Letters may be upper or lower case.
ImbDecoded DecodeIMB(std::string_view letters);

// What a tracking code holds. The mailer ID has 9 digits when it begins with
// 9, otherwise 6; the serial number is the rest.
struct TrackingFields {
    std::string barcodeId, serviceType, mailerId, serial;
};
// Precondition: 20 digits.
TrackingFields SplitTrackingCode(std::string_view tracking);

}  // namespace zolvane::symbology
