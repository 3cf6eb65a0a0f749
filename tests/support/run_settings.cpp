#include "support/run_settings.h"

namespace zolvane::testing {

using settings::PrefLine;

settings::Prefs PostnetPrefs() {
    settings::Prefs p;
    p.Put(PrefLine::BarcodeKind, "1");
    p.Put(PrefLine::BarcodeOutput, "0");
    p.Put(PrefLine::BarcodesOnlyName, "0");
    p.Put(PrefLine::FrameBar, "/");
    return p;
}

settings::Prefs ImbPrefs(const char* mailerId, const char* nextSerial, const char* serialOption) {
    settings::Prefs p = PostnetPrefs();
    p.Put(PrefLine::BarcodeKind, "0");
    p.Put(PrefLine::MailerId, mailerId);
    p.Put(PrefLine::NextSerial, nextSerial);
    p.Put(PrefLine::MailClass, "0");
    p.Put(PrefLine::ImbService, "1");
    p.Put(PrefLine::AddressCorrection, "0");
    p.Put(PrefLine::Confirm, "f");
    p.Put(PrefLine::Oels, "f");
    p.Put(PrefLine::SerialOption, serialOption);
    return p;
}

lists::FieldAssignment Fields(int address, int zip5, int zip4, int zip9, int barcode, int dp,
                              int oel, int serial) {
    return {address, zip5, zip4, zip9, barcode, dp, oel, serial};
}

}  // namespace zolvane::testing
