#include "platform/ProcessLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Closes a descriptor when it goes out of scope (which also drops any flock held through it).
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// Launches repair a lock path one at a time, each holding this file's lock for a few calls. One stopped or
// hung in between must not keep every later launch waiting, so the wait has an end.
const QByteArray kGuardName = ".lock-guard";
constexpr int kGuardWaitMs = 3000;
constexpr int kGuardRetryMs = 10;

// The guard of the folder, locked; -1 with errno set (EWOULDBLOCK once the wait is over) when it cannot be.
int lockGuard(int folder)
{
    Descriptor guard{::openat(folder, kGuardName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              0600)};
    if (guard.fd < 0)
        return -1;
    const QDeadlineTimer deadline(kGuardWaitMs);
    while (::flock(guard.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired())
            return -1;
        QThread::msleep(kGuardRetryMs);
    }
    return guard.release();
}
} // namespace

ProcessLock::~ProcessLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // the kernel drops the lock; the file stays, its content means nothing
}

ProcessLock::Result ProcessLock::tryLock(const QString& path, QString* error)
{
    if (m_fd >= 0)
        return Result::Acquired;
    const QFileInfo info(path);
    const QByteArray folderName = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());

    Descriptor folder{::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(info.absolutePath(), reason());
        return Result::Failed;
    }
    // Only the owner may hold a lock: in a folder that another user owns, or may write in, anyone could
    // take it first or put a file of their own there.
    struct stat folderInfo {};
    if (::fstat(folder.fd, &folderInfo) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(info.absolutePath(), reason());
        return Result::Failed;
    }
    if (folderInfo.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1 belongs to another user; use a folder of your own").arg(info.absolutePath());
        return Result::Failed;
    }
    if (folderInfo.st_mode & 077) {
        *error = QStringLiteral("%1 is open to other users; make it owner-only (chmod 700)").arg(info.absolutePath());
        return Result::Failed;
    }
    // The guard keeps a launch from replacing a link after another has already put its locked file there.
    Descriptor guard{lockGuard(folder.fd)};
    if (guard.fd < 0) {
        const QString guardPath = info.absolutePath() + QLatin1Char('/') + QFile::decodeName(kGuardName);
        *error = errno == EWOULDBLOCK ? QStringLiteral("cannot lock %1: another launch keeps it locked").arg(guardPath)
                                      : QStringLiteral("cannot lock %1: %2").arg(guardPath, reason());
        return Result::Failed;
    }
    struct stat found {};
    if (::fstatat(folder.fd, name.constData(), &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(found.st_mode) &&
        ::unlinkat(folder.fd, name.constData(), 0) != 0 && errno != ENOENT) {
        *error = QStringLiteral("%1 is a symbolic link that cannot be replaced: %2").arg(path, reason());
        return Result::Failed;
    }
    // Another user's file is never taken over (the folder is ours, so ours to remove); one of our own is
    // made owner-only before the open, which a mode without read and write would refuse.
    if (::fstatat(folder.fd, name.constData(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
        if (found.st_uid != ::geteuid()) {
            *error = QStringLiteral("%1 belongs to another user; remove it and start again").arg(path);
            return Result::Failed;
        }
        if (S_ISREG(found.st_mode) && (found.st_mode & 07777) != 0600 &&
            ::fchmodat(folder.fd, name.constData(), 0600, AT_SYMLINK_NOFOLLOW) != 0) {
            *error = QStringLiteral("cannot make %1 owner-only: %2").arg(path, reason());
            return Result::Failed;
        }
    }
    // O_NOFOLLOW: a link put there since is refused, never written through. O_NONBLOCK: a FIFO cannot
    // hang the open.
    Descriptor file{::openat(folder.fd, name.constData(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)};
    if (file.fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, reason());
        return Result::Failed;
    }
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        *error = QStringLiteral("%1 is not a regular file; remove it").arg(path);
        return Result::Failed;
    }
    // Created through the umask, or found with other bits: owner-only either way.
    if ((opened.st_mode & 07777) != 0600 && ::fchmod(file.fd, 0600) != 0) {
        *error = QStringLiteral("cannot make %1 owner-only: %2").arg(path, reason());
        return Result::Failed;
    }
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Result::Held;
        *error = QStringLiteral("cannot lock %1: %2").arg(path, reason());
        return Result::Failed;
    }
    // Whatever was in the file (a crash's, a full disk's, a stray edit's) is replaced by our pid.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Only informative: the lock is held whether or not the pid could be written (a full disk).
    [[maybe_unused]] const bool recorded =
        ::ftruncate(file.fd, 0) == 0 && ::pwrite(file.fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    m_fd = file.release();
    m_file = {opened.st_dev, opened.st_ino};
    m_folder = {folderInfo.st_dev, folderInfo.st_ino};
    return Result::Acquired;
}

} // namespace platform
