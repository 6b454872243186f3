#pragma once

#include <QString>

namespace platform {

// A lock that one process holds for as long as it lives: an advisory lock (flock) on a file, which the
// kernel drops when the process ends, however it ends. Only the lock decides who holds it; what the
// file contains never does (the holder writes its pid there for people and scripts to read). The file
// is owner-only (0600, whatever the umask) and a symbolic link is never followed: one found at the path
// is replaced by a file of our own.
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
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
