/*
 * Opens a mailing list by passing its path to the reader for its kind, and builds the messages
 * shown when a list cannot be read, saved or created. OpenMailingList first checks with stat that
 * the path is a plain file. It then chooses a reader by extension alone: dBase, workbook, Access,
 * or text for every other extension. Most messages name only the file, and the not-found message
 * gives the whole path.
 */
#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "lists/access/access_source.h"
#include "lists/dbase_source.h"
#include "lists/source.h"
#include "lists/text_source.h"
#include "lists/workbook/workbook_source.h"

namespace zolvane::lists {

namespace {

// The first letter of the strerror text is lower-cased so that it reads mid-sentence inside the
// parentheses of a message.
std::string LowerReason(int error) {
    std::string why = std::strerror(error);
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return why;
}

// What is at the path, for a path that is not a plain file.
const char* WhatItIs(const std::filesystem::path& path) {
    struct stat st;
    // A failed stat here gives the general "not a file" wording.
    if (::stat(path.c_str(), &st) != 0) return "not a file";
    if (S_ISDIR(st.st_mode)) return "a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "a pipe, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
    if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
    return "not a plain file";
}

}  // namespace

Notice CouldNotReadNotice(const std::filesystem::path& path) {
    return {"Zolvane could not read " + path.filename().string() +
                ". The file may be in use by another application.",
            NoticeIcon::Error, NoticeBeep::Warning};
}

Notice ReadFailureNotice(const std::filesystem::path& path, int error) {
    const std::string name = path.filename().string();
    std::string text;
    // ENOENT and ENOTDIR both mean something in the path is missing or not a folder. So this
    // message shows the full path rather than just the name.
    if (error == ENOENT || error == ENOTDIR) {
        text =
            "Zolvane could not find " + path.string() + ". Please check the name and the folder.";
    } else if (error == EACCES || error == EPERM) {
        text = "Zolvane may not read " + name +
               ": you do not have permission to open it. Please ask whoever owns it, or copy it "
               "somewhere you may use it.";
    } else if (error == 0 || error == EISDIR) {
        text = name + " is " + WhatItIs(path) +
               ", so it cannot hold a mailing list. Please choose the file that holds your list.";
    } else {
        text = "Zolvane could not read " + name + " (" + LowerReason(error) +
               "). The file may be in use by another application.";
    }
    return {text, NoticeIcon::Error, NoticeBeep::Warning};
}

std::string WriteFailureText(const std::filesystem::path& file) {
    return "Zolvane could not save the barcodes in " + file.filename().string() +
           ". The disk may be full, or the folder may not allow changes. The file has not been "
           "changed.";
}

std::string ReadOnlyListText(const std::filesystem::path& list) {
    return "Sorry, Zolvane could not save the barcodes in the file " + list.filename().string() +
           ". It may be open in another application, locked or marked read-only. The file has "
           "not been changed; you may correct the problem and re-run the file.";
}

std::string CreateFailureText(const std::filesystem::path& file, int error, bool newCopy) {
    std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent, which is shown as "." so the message still names a
    // folder.
    if (folder.empty()) folder = ".";
    std::string text = "Zolvane could not create this output file: " +
                       std::string(newCopy ? "a new copy of " : "") + file.filename().string() +
                       " in the folder " + folder.string();
    // An error of 0 adds no reason in parentheses.
    if (error != 0) text += " (" + LowerReason(error) + ")";
    return text + ".";
}

OpenResult OpenMailingList(const std::filesystem::path& path, const OpenOptions& options) {
    struct stat st;
    // statError stays 0 both on success and for a path that exists but is not a plain file.
    // ReadFailureNotice words that second case by what the path is, not by an errno.
    const int statError = ::stat(path.c_str(), &st) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
        OpenResult result;
        result.notices.push_back(ReadFailureNotice(path, statError));
        return result;
    }
    switch (KindFromExtension(path)) {
        case FileKind::DBase:
            return OpenDbaseList(path);
        case FileKind::Excel:
            return OpenWorkbookList(path, options);
        case FileKind::Access:
        case FileKind::Access2007:
            // Both Access kinds share one opener, which is given the kind again to tell .mdb from
            // .accdb.
            return access::OpenAccessList(path, KindFromExtension(path), options);
        default:
            // Every other extension, Unknown included, is opened as a text list.
            return OpenTextList(path);
    }
}

}  // namespace zolvane::lists
