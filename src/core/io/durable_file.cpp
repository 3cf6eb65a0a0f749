#include "io/durable_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane::io {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// Keeps "." + name + ".zlv-XXXXXX" within the 255 bytes a file name may have.
constexpr std::size_t kLongestNamePart = 200;

FileIdentity IdentityFrom(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return IdentityFrom(st);
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityFrom(st);
}

std::optional<FileAttributes> AttributesOf(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return FileAttributes{static_cast<unsigned>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

std::string ReplacementPrefix(const std::filesystem::path& destination) {
    std::string name = destination.filename().string();
    if (name.size() > kLongestNamePart) name.resize(kLongestNamePart);
    return "." + name + ".zlv-";
}

DurableFile::DurableFile(std::filesystem::path destination)
    : m_destination(std::move(destination)) {
    m_buffer.reserve(kBufferSize);
}

DurableFile::~DurableFile() {
    Abandon();
}

bool DurableFile::Open() {
    const std::filesystem::path folder = m_destination.parent_path();
    std::string name = (folder.empty() ? std::filesystem::path(".") : folder).string();
    name += '/';
    name += ReplacementPrefix(m_destination);
    name += "XXXXXX";
    // mkostemp creates with O_CREAT | O_EXCL: it never opens an existing file
    // or follows a link, and tries other names until one is free.
    if (Fault(kCreateFault)) {
        m_fd = -1;
        errno = EACCES;
    } else {
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    m_openError = m_fd < 0 ? errno : 0;
    m_failed = m_fd < 0;
    m_created = !m_failed;
    if (m_created) m_temp = name;
    return !m_failed;
}

bool DurableFile::FlushBuffer() {
    if (m_failed || m_fd < 0) return false;
    const char* p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        if (Fault(m_written)) {
            m_failed = true;
            return false;
        }
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        m_written += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return true;
}

bool DurableFile::Write(std::string_view bytes) {
    if (m_failed || m_fd < 0) return false;
    if (m_buffer.size() + bytes.size() > kBufferSize && !FlushBuffer()) return false;
    if (bytes.size() >= kBufferSize) {
        m_buffer.assign(bytes);
        return FlushBuffer();
    }
    m_buffer.append(bytes);
    return true;
}

int DurableFile::Descriptor() {
    return FlushBuffer() ? m_fd : -1;
}

bool DurableFile::SetAttributes() {
    if (!m_attributes) return ::fchmod(m_fd, static_cast<mode_t>(NewFileMode())) == 0;
    // The owner and group first: changing them may clear the set-id bits. A
    // process that may not give the file away keeps it as its own.
    if (::fchown(m_fd, m_attributes->owner, m_attributes->group) != 0)
        (void)::fchown(m_fd, static_cast<uid_t>(-1), m_attributes->group);
    return ::fchmod(m_fd, static_cast<mode_t>(m_attributes->mode)) == 0;
}

bool DurableFile::SyncFolder() const {
    const std::filesystem::path folder = m_destination.parent_path();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

CommitResult DurableFile::Commit() {
    bool ok = !m_failed && m_fd >= 0 && FlushBuffer();
    if (ok && !SetAttributes()) ok = false;
    if (ok && ::fsync(m_fd) != 0) ok = false;
    if (m_fd >= 0 && ::close(m_fd) != 0) ok = false;
    m_fd = -1;
    if (ok && m_expected && IdentityOf(m_destination) != m_expected) {
        m_failed = true;
        Abandon();
        return CommitResult::DestinationChanged;
    }
    if (ok && ::rename(m_temp.c_str(), m_destination.c_str()) != 0) ok = false;
    if (!ok) {
        m_failed = true;
        Abandon();
        return CommitResult::Failed;
    }
    m_created = false;
    if (Fault(kFolderSyncFault) || !SyncFolder()) return CommitResult::FolderNotSynced;
    return CommitResult::Done;
}

void DurableFile::Abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_created) {
        m_created = false;
        ::unlink(m_temp.c_str());
    }
    m_buffer.clear();
}

bool ReplaceFileWhole(const std::filesystem::path& destination, std::string_view content) {
    DurableFile file(destination);
    const int existing = ::open(destination.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (existing >= 0) {
        if (auto attributes = AttributesOf(existing)) file.KeepAttributes(*attributes);
        ::close(existing);
    }
    return file.Open() && file.Write(content) && file.Commit() == CommitResult::Done;
}

TargetKind ExamineTarget(const std::filesystem::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? TargetKind::New : TargetKind::Unreachable;
    if (S_ISLNK(st.st_mode)) return TargetKind::Link;
    if (S_ISDIR(st.st_mode)) return TargetKind::Folder;
    if (!S_ISREG(st.st_mode)) return TargetKind::Special;
    return IsReadOnly(path) ? TargetKind::ReadOnly : TargetKind::PlainFile;
}

bool IsReadOnly(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // The permission bits count even for a process that may write anything,
    // as a file marked read-only is meant to stay as it is.
    if ((st.st_mode & 0222) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

}  // namespace zolvane::io
