/*
 * Shared machinery for passes that read a list and may replace it. OpenList opens the list as a
 * plain file, locks it (exclusive when writing, shared when only reading) and records its
 * identity. OpenReplacement then creates a DurableFile aimed at the list's real path, and WriteOut
 * and CopyListFrom feed it. CommitReplacement moves it into the list's place, or, for a pass that
 * only read, checks again that the list is still the same file. Only the first error is kept; once
 * one is set, WriteOut and CommitReplacement return false without acting.
 */
#include "lists/replacing_pass.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/file_lock.h"

namespace zolvane::lists {

namespace {

// Only the last path component goes into messages: a/b/list.txt gives list.txt.
std::string Name(const std::filesystem::path& file) {
    return file.filename().string();
}

}  // namespace

ScopedDescriptor::~ScopedDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
}

// The descriptor is opened non-blocking first. Once fstat shows it is a plain file, the flag is
// cleared so that later reads block as usual.
int OpenListFile(const std::filesystem::path& path, Notice& failure) {
    // Not blocking: a pipe put in the list's place must not stall the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        failure = ReadFailureNotice(path, errno);
        return -1;
    }
    struct stat st;
    // fstat is run on the open descriptor, so the check applies to the file actually opened and
    // not to whatever the path names later. Error 0 marks something that is not a plain file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        failure = ReadFailureNotice(path, 0);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// pread may return fewer bytes than asked for, so the loop keeps going until size reaches 0. For
// example, asking for 100 bytes where the first read returns 60 advances offset by 60 and asks for
// the other 40. An interrupted read is retried.
bool ReadAt(int fd, std::uint64_t offset, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // A return of 0 is the end of the file, not a failure, so errno is cleared to let the
            // caller tell the two apart.
            if (got == 0) errno = 0;
            return false;
        }
        into += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::filesystem::path ReplacementTarget(const std::filesystem::path& list) {
    // A list reached through a link is replaced where it really is, so the
    // link stays a link.
    std::error_code ec;
    // canonical fails when the path cannot be resolved, for example when it does not exist; the
    // given path is then used as it is.
    auto real = std::filesystem::canonical(list, ec);
    return ec ? list : real;
}

std::string ListBusyText(const std::filesystem::path& list) {
    return "Zolvane is already adding barcodes to " + Name(list) +
           " in another window or program. Please wait until that run has finished and try "
           "again. The file has not been changed.";
}

std::string ListChangedText(const std::filesystem::path& list) {
    return Name(list) +
           " was changed by another program (or another Zolvane run) while Zolvane was working "
           "on it, so Zolvane has left it as it now is and saved no barcodes in it. Please open "
           "it again and re-run it.";
}

std::string CommitFailureText(io::CommitResult result, const std::filesystem::path& file) {
    switch (result) {
        case io::CommitResult::Done:
            return {};
        case io::CommitResult::Failed:
            return WriteFailureText(file);
        case io::CommitResult::DestinationChanged:
            return ListChangedText(file);
        case io::CommitResult::FolderNotSynced:
            return "The barcodes have been written to " + Name(file) +
                   ", but the disk did not confirm that its folder was saved: after a power "
                   "failure the file might be as it was before. Please check the disk.";
    }
    // Reached only for a value outside the cases above.
    return WriteFailureText(file);
}

std::string BarcodesOnlyTargetProblem(const std::filesystem::path& file) {
    const std::string name = file.string();
    auto refuse = [&](const char* what) {
        return name + " is " + what +
               ", not a plain file: Zolvane will not replace it with the barcodes. Please "
               "choose another name for the barcodes-only file.";
    };
    switch (io::ExamineTarget(file)) {
        case io::TargetKind::New:
        case io::TargetKind::PlainFile:
            return {};
        case io::TargetKind::ReadOnly:
            return "Sorry, Zolvane could not save the barcodes in the file " + name +
                   ". It is marked read-only. Please choose another name, or correct the "
                   "problem and re-run the file.";
        case io::TargetKind::Link:
            return refuse("a symbolic link");
        case io::TargetKind::Folder:
            return refuse("a folder");
        case io::TargetKind::Special:
            return refuse("a device, pipe or socket");
        case io::TargetKind::Unreachable:
            // A target that cannot be examined is reported as if access were denied.
            return CreateFailureText(file, EACCES);
    }
    return {};
}

ReplacingPass::~ReplacingPass() {
    m_output.reset();  // removes an uncommitted replacement before the lock goes
    if (m_fd >= 0) ::close(m_fd);
}

// The order matters: the identity is read only after the lock is held, so no other run can change
// the file between the check and the pass.
int ReplacingPass::OpenList(const std::filesystem::path& list,
                            const std::optional<io::FileIdentity>& opened,
                            const PassOptions& options) {
    m_list = list;
    Notice failure;
    m_fd = OpenListFile(list, failure);
    if (m_fd < 0) {
        SetError(failure.text);
        return -1;
    }
    const auto lock = options.intoList ? io::LockKind::Exclusive : io::LockKind::Shared;
    // A file system that keeps no locks leaves the identity checks alone to
    // guard the list.
    if (!io::TryLock(m_fd, lock) && errno == EWOULDBLOCK) {
        SetError(ListBusyText(list));
        return -1;
    }
    m_identity = io::IdentityOf(m_fd);
    // Three checks: the identity can be read, it matches what the caller saw when the list was
    // first opened, and the path still names this same file rather than one put in its place
    // since.
    if (!m_identity || (opened && *opened != *m_identity) || io::IdentityOf(list) != m_identity) {
        SetError(ListChangedText(list));
        return -1;
    }
    // Only a pass that writes cares whether the list is read-only.
    if (options.intoList && io::IsReadOnly(list)) {
        SetError(SaveFailure(ReadOnlyListText(list)));
        return -1;
    }
    return m_fd;
}

// Copying the attributes and setting the expected destination both depend on m_fd and m_identity,
// which is why OpenList must come first. The expected identity lets the commit notice a list that
// changed in the meantime.
bool ReplacingPass::OpenReplacement(const PassOptions& options) {
    const std::filesystem::path target = ReplacementTarget(m_list);
    m_output.emplace(target);
    if (auto attributes = io::AttributesOf(m_fd)) m_output->KeepAttributes(*attributes);
    if (m_identity) m_output->ExpectDestination(*m_identity);
    m_output->SetFaultHook(options.faultHook, options.faultContext);
    if (m_output->Open()) return true;
    SetError(SaveFailure(CreateFailureText(target, m_output->OpenError(), true)));
    // Dropping the failed file makes Replacing() false.
    m_output.reset();
    return false;
}

bool ReplacingPass::WriteOut(std::string_view bytes) {
    // A pass that only reads has no replacement, so every write is refused.
    if (Failed() || !m_output) return false;
    if (m_output->Write(bytes)) return true;
    SetError(SaveFailure(WriteFailureText(m_list)));
    return false;
}

// Reads 64 KiB chunks until pread returns 0. For example, 100000 bytes from offset 0 take chunks
// of 65536 and 34464 bytes, and offset ends at 100000.
bool ReplacingPass::CopyListFrom(std::uint64_t& offset) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, sizeof buffer, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetError(ReadFailureNotice(m_list, errno).text);
            return false;
        }
        if (got == 0) return true;
        offset += static_cast<std::uint64_t>(got);
        if (!WriteOut({buffer, static_cast<std::size_t>(got)})) return false;
    }
}

bool ReplacingPass::CommitReplacement() {
    if (Failed()) return false;
    if (!m_output) {
        // Only read: what was read must still be the list, or the barcodes
        // made from it would not match it.
        if (m_identity && io::IdentityOf(m_list) != m_identity) SetError(ListChangedText(m_list));
        return !Failed();
    }
    const io::CommitResult result = m_output->Commit();
    if (result == io::CommitResult::Done) return true;
    // Only a plain write failure is replaced by the save-failure text. The other results keep
    // their own messages, and FolderNotSynced also returns false even though the data was written.
    SetError(result == io::CommitResult::Failed ? SaveFailure(WriteFailureText(m_list))
                                                : CommitFailureText(result, m_list));
    return false;
}

}  // namespace zolvane::lists
