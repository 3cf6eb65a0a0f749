#pragma once

// Advisory locks that keep two runs of the program apart: one on a mailing
// list for the whole of a run, one on a lock file beside the settings while
// they are read, changed and written. A lock belongs to one opening of a
// file, so two openings exclude each other even inside one process; it goes
// when the descriptor is closed, also when the process is killed.

#include <chrono>
#include <filesystem>

namespace zolvane::io {

enum class LockKind { Shared, Exclusive };

// Takes the lock without waiting. False when another opening holds a lock
// that excludes it (errno EWOULDBLOCK), or the file cannot be locked (errno
// says why).
bool TryLock(int fd, LockKind kind);

// An exclusive lock on a lock file, created when missing (never through a
// link), held until the object goes.
class LockFile {
  public:
    // Waits up to `patience` for another holder to let go.
    explicit LockFile(const std::filesystem::path& path,
                      std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // The lock is held, or the file system keeps no locks at all: the caller
    // may go ahead.
    bool Held() const { return m_held; }

  private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace zolvane::io
