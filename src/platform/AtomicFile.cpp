#include "platform/AtomicFile.h"

#include "platform/DataRootGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
bool fail(FileError* error, int code, const QString& step, const QString& path)
{
    if (error)
        *error = {code, QStringLiteral("cannot %1 %2: %3").arg(step, path, qt_error_string(code))};
    return false;
}

// Writes all of `bytes`, however many calls that takes; false with errno set on the first failure.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// A name beside the file that no other writer picks: created with O_EXCL, so an existing one is never
// reused.
QByteArray temporaryName(const QString& fileName)
{
    return '.' + QFile::encodeName(fileName) + ".tmp" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}
} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, FileError* error)
{
    // The folder is opened first and the file is written through that descriptor: a root that moves
    // while the bytes are written takes the write with it, and a folder that has taken its path since
    // never gets it. Opened for reading, so the rename can be synced to the disk through it.
    const QFileInfo info(path);
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(error, errno, QStringLiteral("open the folder of"), path);
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    if (!DataRootGuard::allowsWrite(path))
        return fail(error, ESTALE, QStringLiteral("write (the data root was moved or deleted)"), path);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = temporaryName(info.fileName());
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, errno, QStringLiteral("create a temporary file for"), path);
    bool renamed = false;
    const auto dropTemporary = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
        if (!renamed)
            ::unlinkat(folder, temporary.constData(), 0);
    });
    // Owner-only before any byte is in it, whatever the umask took away; the rename keeps the mode.
    if (::fchmod(fd, 0600) != 0)
        return fail(error, errno, QStringLiteral("restrict"), path);
    if (!writeAll(fd, bytes))
        return fail(error, errno, QStringLiteral("write"), path);
    // A full disk may show itself only here: the bytes were taken, but had no room yet.
    if (::fsync(fd) != 0)
        return fail(error, errno, QStringLiteral("sync"), path);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(error, errno, QStringLiteral("finish writing"), path);
    if (::renameat(folder, temporary.constData(), folder, QFile::encodeName(info.fileName()).constData()) != 0)
        return fail(error, errno, QStringLiteral("replace"), path);
    renamed = true;
    // The new name lasts only once the folder is on the disk too; a filesystem that cannot sync a
    // folder keeps it anyway.
    if (::fsync(folder) != 0 && errno != EINVAL && errno != EROFS)
        return fail(error, errno, QStringLiteral("sync the folder of"), path);
    return true;
}

} // namespace platform
