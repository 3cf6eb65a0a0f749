#pragma once

// A file that replaces another whole or not at all. Bytes go to a new file
// created under a unique name in the destination's own folder, exclusively
// (never over an existing file or link); Commit() flushes them to disk and
// renames that file over the destination. Until then, and whatever fails,
// the destination keeps its old bytes; an uncommitted writer removes its
// file when it is destroyed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zolvane::io {

// Lets tests make a write fail on purpose: called before each block of bytes
// reaches the disk with the number of bytes written so far, with
// kCreateFault before the file is created and with kFolderSyncFault before
// the folder is flushed after the rename; returning false makes that step
// fail as a full, failing or forbidden disk would.
using WriteFaultHook = bool (*)(std::size_t bytesSoFar, void* context);
inline constexpr std::size_t kFolderSyncFault = static_cast<std::size_t>(-1);
inline constexpr std::size_t kCreateFault = static_cast<std::size_t>(-2);

// What tells one file from another, and a file from itself after a change.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(int fd);
// Follows links: the identity of the file the path leads to.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// The permission bits, owner and group a replacement takes over.
struct FileAttributes {
    unsigned mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};
std::optional<FileAttributes> AttributesOf(int fd);

// The prefix of every replacement's name: "." + the destination's name +
// ".zlv-", then six random characters.
std::string ReplacementPrefix(const std::filesystem::path& destination);

enum class CommitResult {
    Done,
    Failed,              // a write, flush or the rename failed: the destination is as it was
    DestinationChanged,  // the destination is no longer the expected file: left as it is now
    FolderNotSynced,     // renamed, but the disk did not confirm the folder's change
};

class DurableFile {
  public:
    explicit DurableFile(std::filesystem::path destination);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    void SetFaultHook(WriteFaultHook hook, void* context) {
        m_hook = hook;
        m_hookContext = context;
    }

    // The replacement takes these permissions, and the owner and group where
    // the process may set them; without, a new file's usual permissions.
    void KeepAttributes(const FileAttributes& attributes) { m_attributes = attributes; }
    // Commit() renames only while the destination is still this file.
    void ExpectDestination(const FileIdentity& identity) { m_expected = identity; }

    // Creates the replacement empty. False when it cannot be made; OpenError()
    // then holds the system's error number.
    bool Open();
    int OpenError() const { return m_openError; }
    // Buffered; false once any write has failed (later writes are ignored).
    bool Write(std::string_view bytes);
    // Flushes what was written and gives the replacement's descriptor, open
    // for reading and writing, to a caller that then changes the bytes in
    // place (the file stays this object's); -1 once anything failed.
    int Descriptor();
    // Flushes, syncs and renames; on any result but Done and FolderNotSynced
    // the replacement is removed.
    CommitResult Commit();
    // Removes the replacement; the destination is untouched.
    void Abandon();

    bool Failed() const { return m_failed; }
    const std::filesystem::path& TemporaryPath() const { return m_temp; }
    const std::filesystem::path& Destination() const { return m_destination; }

  private:
    bool FlushBuffer();
    bool Fault(std::size_t at) const { return m_hook && !m_hook(at, m_hookContext); }
    bool SetAttributes();
    bool SyncFolder() const;

    std::filesystem::path m_destination;
    std::filesystem::path m_temp;
    int m_fd = -1;
    int m_openError = 0;
    bool m_failed = false;
    bool m_created = false;
    std::string m_buffer;
    std::size_t m_written = 0;
    std::optional<FileAttributes> m_attributes;
    std::optional<FileIdentity> m_expected;
    WriteFaultHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};

// One call: the content replaces the file whole (keeping its permissions), or
// nothing changes.
bool ReplaceFileWhole(const std::filesystem::path& destination, std::string_view content);

// What is at a path that a new file is to replace.
enum class TargetKind {
    New,          // nothing there yet
    PlainFile,    // a plain file that may be replaced
    ReadOnly,     // a plain file marked read-only
    Link,         // a symbolic link
    Folder,       // a folder
    Special,      // a device, a pipe or a socket
    Unreachable,  // its folder cannot be read
};
TargetKind ExamineTarget(const std::filesystem::path& path);

// A plain file whose permission bits allow no one to write it, or that the
// process may not write.
bool IsReadOnly(const std::filesystem::path& path);

}  // namespace zolvane::io
