// zolvane-cli: the program's barcodes and delivery points for scripts and
// batch work, on the same core as the desktop program.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "settings/lines_file.h"

namespace {

// The help text printed by main. Its last line states the same exit statuses main returns: 0,
// kExitFailed and kExitUsage.
constexpr const char* kHelp =
    R"(zolvane-cli - USPS barcodes for mailing lists, from a terminal or a script

Usage:
  zolvane-cli imb TRACKING [ROUTING]
      The Intelligent Mail barcode for a 20-digit tracking code and an optional
      routing code (a 5-, 9- or 11-digit ZIP code), as 65 letters for a barcode
      font: T tracker, D descender, A ascender, F full bar.
  zolvane-cli postnet [--frame C] DIGITS
      The POSTNET barcode text: the digits, their check digit, and the frame-bar
      character of your barcode font in front and behind.
  zolvane-cli dp [--primary] [--frame C] ADDRESS ZIP9
      The POSTNET text for a 9-digit ZIP+4 and the delivery point taken from the
      street address: from its apartment, suite or other unit when it has one,
      otherwise from its house or box number. --primary ignores the unit.

  zolvane-cli barcode [options] LIST
      Adds a barcode to every record of a mailing list (a tab-, comma- or
      bar-delimited text file, a mail-merge file with field names, a dBase
      table, or a worksheet of an Excel workbook (.xlsx, .xlsm, .xls) or an
      OpenDocument spreadsheet (.ods), whose first row counts as a record),
      as the desktop program does: it guesses which fields hold the
      ZIP code, delivery point, address, OEL and serial number, checks them,
      and rewrites the list whole (or leaves it untouched if anything fails).
      Prints a summary of what was added and skipped.
        --imb | --postnet        the kind of barcode, for this run only
        --into-list              write the barcodes into the list itself
        --barcodes-only[=FILE]   write them to FILE instead (default:
                                 Barcode.txt beside the list)
        --fields ROLE=N,...      correct the guess: roles address zip5 zip4
                                 zip9 barcode dp oel serial, 0-based field
                                 positions, -1 for none
        --table NAME             the table or sheet of a database or workbook
                                 that holds several (without it, they are
                                 listed)
  zolvane-cli reply [--postnet] [--type TYPE] [--confirm] [--mailer-id ID]
                    ZIP [DP] [--pdf FILE] [--svg FILE]
      The single reply-mail barcode, as the desktop program's "Create a Single
      Reply Mail Barcode" makes it: the barcode characters for the Zolvbars12
      font. ZIP is the ZIP+4 (12345-6789 or 123456789); DP the 2-digit delivery
      point, which Permit, Courtesy and Metered Reply need and Business and
      Qualified Business Reply do not take. Nothing is saved to the settings.
        --postnet                a POSTNET barcode (default: Intelligent Mail)
        --type TYPE              business (default), qualified, permit,
                                 courtesy or metered
        --confirm                the piece uses the Confirm service
        --mailer-id ID           6 or 9 digits (default: the one in your
                                 settings)
        --pdf FILE               the page "Print Code" prints: US Letter, the
                                 bars one inch from the left and top
        --svg FILE               the barcode alone at its true printed size,
                                 with the USPS clear zone, for a card designer
  zolvane-cli settings [NAME=VALUE ...]
      Shows the settings, or changes them with the checks of the desktop
      program's preferences and intelligent barcode setup, and saves them.
      For example: zolvane-cli settings barcode-kind=imb mailer-id=123456789
  zolvane-cli tags (--traditional | --intelligent) [options] --pdf FILE ROWS
      Barcoded tray and sack tags, ten to a US Letter page, as the desktop
      program prints them. ROWS is a file (- for standard input) with one tag
      per line, fields separated by tabs: the top line (destination and ZIP
      code), the contents choice as the desktop program lists it (such as
      5-Digit Scheme), the carrier route or scheme letter, the tray/sack
      number (intelligent tags); the last two may be left out. An empty line
      leaves its place on the page blank. The rows are checked as the tag
      dialog checks them; the first problem is reported and nothing written.
        --mail-type NAME   FLA, SLM, PFN, DSE, BFC ... (the mail type dialog's
                           names, any case; default: your settings)
        --news             Periodicals as News (otherwise Per)
        --origin TEXT      mailer city and state   } default: your settings,
        --company TEXT     mailer company          } nothing is saved
        --mailer-id ID     USPS mailer ID          }
        --dpi N            the printer resolution the page is laid out for
                           (default 600)

  zolvane-cli decode LETTERS
      What an Intelligent Mail barcode's 65 letters hold: prints TRACKING
      ROUTING (- when there is no routing code), then the barcode identifier,
      service type identifier, mailer ID and serial number of the tracking
      code. A reading that decodes only with one bar changed, and with no
      other, is repaired and says repaired-bar=N.
  zolvane-cli read [--measure] [--dpi N] IMAGE...
      Finds and decodes every Intelligent Mail and POSTNET barcode on a
      picture of a printed or scanned page (PNG, or the PGM of
      pdftoppm -gray). One line per barcode, top to bottom:
        imb LETTERS TRACKING ROUTING barcode-id=.. service-type=..
            mailer-id=.. serial=..
        postnet DIGITS            (the check digit included)
      With several pictures each line begins with the picture's name.
        --measure   after each barcode, its place and its printed dimensions
                    (bar width, pitch, each kind of bar's height), each with
                    the USPS range and "ok" or "OUT OF RANGE"
        --dpi N     the resolution, when the picture does not give it
      Exits 0 when every picture held a barcode that decoded, 1 otherwise.

  Give - in place of the input to read one input per line from standard input
  and print one line per input line (imb: TRACKING or TRACKING ROUTING;
  postnet: DIGITS; dp: ADDRESS, a tab, ZIP9; decode: LETTERS). A refused input prints an empty
  line and its reason on standard error.

Options:
  --frame C   the frame-bar character (default: the one in your settings;
              --frame '' for none)
  --help      this text

Settings are read from prefs.dat in the data folder, shared with the desktop
program: $ZOLVANE_DATA_DIR, else $XDG_DATA_HOME/Zolvane, else
~/.local/share/Zolvane. A new data folder is filled with the installed copies.

Exit status: 0 done; 1 the work could not be done; 2 a bad argument or input.
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace zolvane::cli;
    // The arguments without the program name; each command gets them without its own name too.
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the help goes to standard error and the exit is kExitUsage, because
    // nothing was asked for. An explicit --help, -h or help prints it to standard output and exits
    // kExitOk.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kHelp, args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    // The command is copied before it is erased, because a reference to args[0] would not survive
    // the erase.
    const std::string command = args[0];
    args.erase(args.begin());
    // --help or -h anywhere after the command prints the help and exits 0 before any command runs,
    // even when it appears as another option's value, such as "--origin --help".
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return kExitOk;
        }
    }
    // One Context is shared by whichever command runs, which reads its data folder and settings
    // through it.
    Context context;
    // Commands are matched by exact name, and each returns its own exit status.
    try {
        if (command == "imb") return RunImb(args, context);
        if (command == "postnet") return RunPostnet(args, context);
        if (command == "dp") return RunDp(args, context);
        if (command == "barcode") return RunBarcode(args, context);
        if (command == "settings") return RunSettings(args, context);
        if (command == "reply") return RunReply(args, context);
        if (command == "tags") return RunTags(args, context);
        if (command == "decode") return RunDecode(args, context);
        if (command == "read") return RunRead(args, context);
        // An unknown command goes through the same handler as a bad argument, so it also exits
        // kExitUsage.
        throw UsageError{"unknown command '" + command + "'. Try 'zolvane-cli --help'."};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zolvane-cli: %s\n", e.message.c_str());
        return kExitUsage;
    } catch (const zolvane::settings::SettingsError& e) {
        std::fprintf(stderr, "zolvane-cli: %s\n", e.what());
        return kExitFailed;
    }
}
