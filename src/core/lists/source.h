#pragma once

// A mailing list opened for barcoding, whatever its kind. The field guess,
// the identification dialogs and the run talk to a list only through these
// operations; each kind (text lists, dBase tables, later Access and Excel)
// has one implementation.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/durable_file.h"
#include "lists/file_kind.h"
#include "lists/notice.h"

namespace zolvane::lists {

// One record during a pass over the list.
struct PassRecord {
    // Text kinds: the record as read, without its line end (a record of the
    // comma kinds may hold line breaks inside a quoted field).
    std::string_view line;
    // At least FieldCount() entries; those after PassOptions::highestField
    // may be left empty.
    std::vector<std::string> fields;
    bool deleted = false;  // dBase: marked deleted; its fields are all empty
};

// How a pass reads the list and writes the barcodes back into it.
struct PassOptions {
    bool intoList = true;  // false: the list is only read
    int barcodeField = -1;
    int serialField = -1;
    bool serialsWritten = false;
    // The run reads fields 0 to highestField only (-1: every field); a pass
    // need not read the others unless it writes the record back from them.
    int highestField = -1;
    // The ZIP fields: worksheets read the numbers in them as ZIP codes.
    int zip5Field = -1;
    int zip4Field = -1;
    int zip9Field = -1;
    io::WriteFaultHook faultHook = nullptr;  // tests: fail writes on purpose
    void* faultContext = nullptr;
};

// One pass over every record, in order. A pass that writes holds the list
// against other runs until it is destroyed and refuses to start on a list
// that is marked read-only, is locked by another run or has changed since it
// was opened. With PassOptions::intoList the records written go to a
// replacement that Commit() puts in the list's place whole, provided the list
// is still the file that was read; until then, and after any failure, the
// list is as it was.
class ListPass {
  public:
    virtual ~ListPass() = default;
    // False at the end of the list, or when reading failed (Error() says why).
    virtual bool Next(PassRecord& record) = 0;
    // Writes the record just read back with its barcode and serial text.
    virtual bool Write(const PassRecord& record, std::string_view barcode,
                       std::string_view serial) = 0;
    // Replaces the list with what was written. False on failure (the list
    // unchanged).
    virtual bool Commit() = 0;
    // Not empty once reading or writing failed.
    virtual const std::string& Error() const = 0;
};

class ListSource {
  public:
    virtual ~ListSource() = default;

    virtual FileKind Kind() const = 0;
    virtual const std::filesystem::path& Path() const = 0;
    virtual std::size_t RecordCount() const = 0;
    virtual std::size_t FieldCount() const = 0;

    // The field names in field order; empty for kinds that have none.
    virtual std::vector<std::string> FieldNames() = 0;
    // A field's width in characters where the kind fixes one (dBase).
    virtual std::optional<std::size_t> FieldWidth(std::size_t) const { return std::nullopt; }

    // The records the content guess examines, as it reads them: the first
    // three (text kinds, fewer lines give empty records), or the first one
    // counting for all three (dBase).
    virtual std::vector<std::vector<std::string>> GuessSamples() = 0;

    // The n-th record (from 1) as the identification dialog shows it; false
    // past the end.
    virtual bool ReadForView(std::size_t n, std::vector<std::string>& fields) = 0;

    virtual std::unique_ptr<ListPass> StartPass(const PassOptions& options) = 0;
};

// A table of a database or a sheet of a workbook, as the selector lists it.
struct TableEntry {
    std::string name;
    bool hidden = false;  // a hidden sheet: listed, and marked as hidden
};

// What opening a list gives: a source with at least one record, or nothing
// and perhaps a notice to show (an unrecognised text list gives neither).
// A file of several tables or sheets, none of them named (or the one named
// missing), gives no source but the tables to choose from: the caller lets
// the user choose and opens the list again with that name.
struct OpenResult {
    std::unique_ptr<ListSource> source;
    std::vector<Notice> notices;
    std::vector<TableEntry> tableChoices;
};

struct OpenOptions {
    std::string tableName;  // Access table or Excel sheet, when the file has several
};

OpenResult OpenMailingList(const std::filesystem::path& path, const OpenOptions& options = {});

// "Zolvane could not read NAME. The file may be in use by another application."
Notice CouldNotReadNotice(const std::filesystem::path& path);
// What is true when a list cannot be opened or read: not found, no
// permission, not a file, or a read error (error: the system's error number;
// 0 when what is at the path is not a plain file).
Notice ReadFailureNotice(const std::filesystem::path& path, int error);

// The message for barcodes that could not be saved in a file (the file is as
// it was before).
std::string WriteFailureText(const std::filesystem::path& file);
// The message for a list that may not be written: marked read-only, or open
// elsewhere and locked. Nothing has been changed.
std::string ReadOnlyListText(const std::filesystem::path& list);
// "Zolvane could not create this output file." with the file's name, its
// folder and the reason (error: the system's error number); newCopy: the
// file is the new copy of a list that is to replace it.
std::string CreateFailureText(const std::filesystem::path& file, int error, bool newCopy = false);

}  // namespace zolvane::lists
