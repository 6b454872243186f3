#include "platform/Paths.h"

#include "platform/DataRootGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::Paths {

namespace {
QString overrideRoot() { return qEnvironmentVariable("BRASKVPN_ROOT"); }

QString xdg(const char* variable, const QString& fallbackUnderHome)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty())
        base = QDir::homePath() + fallbackUnderHome;
    return base + QStringLiteral("/BraskVPN");
}
} // namespace

QString dataRoot()
{
    const QString root = overrideRoot();
    return root.isEmpty() ? xdg("XDG_DATA_HOME", QStringLiteral("/.local/share")) : root + QStringLiteral("/data");
}

QString configRoot()
{
    const QString root = overrideRoot();
    return root.isEmpty() ? xdg("XDG_CONFIG_HOME", QStringLiteral("/.config")) : root + QStringLiteral("/config");
}

bool runtimeRootIsShared()
{
    return overrideRoot().isEmpty() && !qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty();
}

QString dataRootKey()
{
    // The folder's identity, not its path's text: every path to one folder (a bind mount, a link) gives
    // one key, and a new folder made where a moved or deleted one was gives another. The birth time tells
    // a reused inode number apart where the filesystem keeps one.
    struct statx info {};
    const QByteArray root = QFile::encodeName(dataRoot());
    QByteArray identity;
    if (::statx(AT_FDCWD, root.constData(), 0, STATX_INO | STATX_BTIME, &info) == 0) {
        identity = QByteArray::number(quint64(makedev(info.stx_dev_major, info.stx_dev_minor))) + ':' +
                   QByteArray::number(quint64(info.stx_ino));
        if (info.stx_mask & STATX_BTIME)
            identity += ':' + QByteArray::number(qint64(info.stx_btime.tv_sec)) + '.' +
                        QByteArray::number(info.stx_btime.tv_nsec);
    } else {
        identity = QFile::encodeName(QDir::cleanPath(QDir(dataRoot()).absolutePath()));
    }
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16));
}

QString runtimeRoot()
{
    const QString root = overrideRoot();
    if (!root.isEmpty())
        return root + QStringLiteral("/run");
    const QString xdgRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return xdgRuntime.isEmpty() ? dataRoot() + QStringLiteral("/run") : xdgRuntime + QStringLiteral("/BraskVPN");
}

bool ensurePrivateDir(const QString& path, QString* reason)
{
    const auto refuse = [reason](const QString& why, int error) {
        if (reason)
            *reason = why;
        errno = error;
        return false;
    };
    const auto fail = [&refuse](int error) { return refuse(qt_error_string(error), error); };
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // A data root that was moved away is no longer this process's to create or repair.
    if (!DataRootGuard::allowsWrite(target))
        return fail(ESTALE);
    const QString roots[] = {QDir::cleanPath(QDir(dataRoot()).absolutePath()),
                             QDir::cleanPath(QDir(runtimeRoot()).absolutePath())};
    const auto owned = [&](const QString& folder) {
        return std::any_of(std::begin(roots), std::end(roots), [&](const QString& root) {
            return folder == root || folder.startsWith(root + QLatin1Char('/'));
        });
    };
    // Walk down from "/", making what is missing and closing what is ours.
    QString folder;
    const QStringList parts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        folder += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(folder);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0) {
            if (errno != ENOENT || (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST))
                return fail(errno);
            // mkdir's mode went through the umask, which may only have taken bits away; say it exactly.
            if (::lstat(name.constData(), &info) != 0)
                return fail(errno);
            if (!S_ISDIR(info.st_mode))
                return fail(ENOTDIR);
            if ((info.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
                return fail(errno);
            continue;
        }
        // A link is followed (a user may have moved a root elsewhere); the rule below holds for what it
        // points to.
        if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0)
            return fail(errno);
        if (!S_ISDIR(info.st_mode))
            return fail(ENOTDIR);
        if (!owned(folder))
            continue;
        // The one rule for the roots' folders, the app's and its helpers' alike: the user's own, and closed.
        if (info.st_uid != ::geteuid())
            return refuse(QStringLiteral("%1 belongs to another user; use a folder of your own").arg(folder), EACCES);
        if ((info.st_mode & 077) && ::chmod(name.constData(), 0700) != 0)
            return fail(errno);
    }
    return true;
}

bool ensurePrivateFile(const QString& path)
{
    if (!DataRootGuard::allowsWrite(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO found there cannot hang the open. Nothing is written here; another user's file is
    // refused before anyone writes through it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                    ((info.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
    ::close(fd);
    return ok;
}

} // namespace platform::Paths
