#include "io/file_lock.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zolvane::io {

bool TryLock(int fd, LockKind kind) {
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        if (::flock(fd, operation) == 0) return true;
        if (errno != EINTR) return false;
    }
}

LockFile::LockFile(const std::filesystem::path& path, std::chrono::milliseconds patience) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0) return;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (TryLock(m_fd, LockKind::Exclusive)) {
            m_held = true;
            return;
        }
        if (errno != EWOULDBLOCK) {
            // A file system that keeps no locks: nothing to wait for.
            m_held = errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUp) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

LockFile::~LockFile() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace zolvane::io
