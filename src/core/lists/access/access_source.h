#pragma once

// Access databases (.mdb: Jet 3 and Jet 4; .accdb: ACE) as mailing lists.
// libmdb reads the table's rows; a pass that writes barcodes copies the
// database beside itself, writes the rows of the copy with the page writer,
// reads the copy back with libmdb and compares it with the database, and
// only then puts the copy in the database's place.

#include <filesystem>
#include <optional>
#include <string>

#include "lists/notice.h"
#include "lists/source.h"

namespace zolvane::lists::access {

// kind: Access or Access2007 (by the file's extension).
OpenResult OpenAccessList(const std::filesystem::path& path, FileKind kind,
                          const OpenOptions& options);

// The lock file Access keeps beside a database it has open (NAME.ldb or
// NAME.laccdb), when there is one.
std::optional<std::filesystem::path> AccessLockFile(const std::filesystem::path& database);

Notice PasswordNotice();

// What the last pass that wrote into a database did, for the benchmarks.
struct AccessPassFigures {
    std::size_t rowsWritten = 0;
    std::size_t rowsMoved = 0;
    std::size_t pagesAdded = 0;
    double checkSeconds = 0;  // reading the copy back and comparing it
};
AccessPassFigures LastAccessPassFigures();

}  // namespace zolvane::lists::access
