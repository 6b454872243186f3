#pragma once

#include <QString>

namespace platform {

// A lock that one process holds for as long as it lives: an advisory lock (flock) on a file, which the
// kernel drops when the process ends, however it ends. Only the lock decides who holds it; what the
// file contains never does (the holder writes its pid there for people and scripts to read). The file
// is owner-only (0600, whatever the umask, and whatever mode a file of our own was found with) and a
// symbolic link is never followed: one found at the path is replaced by a file of our own. Another
// user's file there is refused, never taken over.
class ProcessLock {
public:
    enum class Result {
        Acquired, // this process holds the lock now
        Held,     // a live process holds it
        Failed,   // it cannot be taken (error says why)
    };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Tries once, without waiting. Taking it again while held by this object returns Acquired.
    Result tryLock(const QString& path, QString* error);
    // The same lock on a folder itself, through its own descriptor: no file deleted, replaced or renamed
    // inside the folder can hand it to a second process. The folder must exist.
    Result tryLockFolder(const QString& folder, QString* error);
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
