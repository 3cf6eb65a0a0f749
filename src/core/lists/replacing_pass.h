#pragma once

// What the passes over file lists share: opening the list for the pass
// (locked against other runs for as long as the pass lives), the replacement
// that a pass writes beside the list and renames over it when it commits,
// and the first error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "io/durable_file.h"
#include "lists/source.h"

namespace zolvane::lists {

class ReplacingPass : public ListPass {
  public:
    ~ReplacingPass() override;
    const std::string& Error() const override { return m_error; }

  protected:
    // Opens the list for the pass and returns its descriptor, which the pass
    // reads from and which stays open (and locked) until the pass goes; -1,
    // with the error set, when the pass cannot start. The list must be a
    // plain file, not locked by another run (a pass that writes locks it
    // exclusively, one that only reads shares it), not marked read-only when
    // the pass writes into it, and still the file that was opened: opened is
    // its identity then, or nothing to skip that check.
    int OpenList(const std::filesystem::path& list, const std::optional<io::FileIdentity>& opened,
                 const PassOptions& options);
    // Creates the replacement under a unique name in the list's real folder;
    // it takes the list's permissions, owner and group. False, with the error
    // set, when it cannot be made. Call after OpenList.
    bool OpenReplacement(const PassOptions& options);
    bool Replacing() const { return m_output.has_value(); }
    // The replacement being written; nothing when not replacing.
    io::DurableFile* Replacement() { return m_output ? &*m_output : nullptr; }
    bool WriteOut(std::string_view bytes);
    // Copies the list from offset to its end into the replacement; offset
    // ends past what was copied. False, with the error set, on failure.
    bool CopyListFrom(std::uint64_t& offset);
    // Renames the replacement over the list, provided the list is still the
    // file the pass opened (same file, size and modification time). A pass
    // that only read checks the same, so that what it read is still the list.
    bool CommitReplacement();
    void SetError(std::string error) {
        if (m_error.empty()) m_error = std::move(error);
    }
    bool Failed() const { return !m_error.empty(); }
    // A kind saved whole at the end (a workbook) gives this one message for
    // every save that cannot be made: a list or folder that may not be
    // written, a failed write or rename. Call before OpenList.
    void SetSaveFailureText(std::string text) { m_saveFailure = std::move(text); }

  private:
    std::filesystem::path m_list;
    int m_fd = -1;
    std::optional<io::FileIdentity> m_identity;
    std::optional<io::DurableFile> m_output;
    std::string m_error;
    std::string m_saveFailure;

    std::string SaveFailure(std::string usual) const {
        return m_saveFailure.empty() ? usual : m_saveFailure;
    }
};

// Closes a descriptor when it goes.
class ScopedDescriptor {
  public:
    explicit ScopedDescriptor(int fd) : m_fd(fd) {}
    ~ScopedDescriptor();
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// Opens a list to read it: the descriptor of the plain file at path, which the
// caller closes; -1 with the notice that says why not (not found, no
// permission, not a file).
int OpenListFile(const std::filesystem::path& path, Notice& failure);

// Reads exactly size bytes at offset; false when the file ends before or a
// read fails (errno tells which: 0 for the end).
bool ReadAt(int fd, std::uint64_t offset, char* into, std::size_t size);

// Where the replacement of a list is renamed to: the list's real path.
std::filesystem::path ReplacementTarget(const std::filesystem::path& list);

// The message for a list another run holds.
std::string ListBusyText(const std::filesystem::path& list);
// The message for a list that is no longer the file that was opened or read.
std::string ListChangedText(const std::filesystem::path& list);
// What the commit of a replacement means for the user: empty when done.
std::string CommitFailureText(io::CommitResult result, const std::filesystem::path& file);

// Why a file that barcodes alone are to be written to cannot be: not a plain
// file or a new name, or marked read-only. Empty when it can be written.
std::string BarcodesOnlyTargetProblem(const std::filesystem::path& file);

}  // namespace zolvane::lists
