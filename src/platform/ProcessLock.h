#pragma once

#include <QString>
#include <sys/types.h>

namespace platform {

// A lock that one process holds for as long as it lives: an advisory lock (flock) on a regular file
// opened for writing (on an NFS client flock is a byte-range lock, which needs one), and the kernel drops
// it when the process ends, however it ends. Only the lock decides who holds it; what the file contains
// never does (the holder writes its pid there for people and scripts to read).
//
// Only its owner can take it: the folder must be the user's own and closed to others, and the file is
// owner-only (0600, whatever the umask, and whatever mode a file of our own was found with). A symbolic
// link is never followed: one found at the path is replaced by a file of our own. Another user's folder
// or file is refused, never taken over.
class ProcessLock {
public:
    enum class Result {
        Acquired, // this process holds the lock now
        Held,     // a live process holds it
        Failed,   // it cannot be taken (error says why)
    };
    // A file's or folder's identity for as long as it exists, whatever path names it.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Tries once, without waiting. Taking it again while held by this object returns Acquired.
    Result tryLock(const QString& path, QString* error);
    bool isLocked() const { return m_fd >= 0; }
    // Once acquired: the lock file, and the folder it was taken in.
    FileId file() const { return m_file; }
    FileId folder() const { return m_folder; }

private:
    int m_fd = -1;
    FileId m_file;
    FileId m_folder;
};

} // namespace platform
