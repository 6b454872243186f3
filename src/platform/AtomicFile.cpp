#include "platform/AtomicFile.h"

#include "platform/DataRootGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // The folder is opened first and the file is written through that descriptor: a root that moves
    // while the bytes are written takes the write with it, and a folder that has taken its path since
    // never gets it.
    const QFileInfo info(path);
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    if (!DataRootGuard::allowsWrite(path))
        return false;
    QSaveFile file(QStringLiteral("/proc/self/fd/%1/%2").arg(folder).arg(info.fileName()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before any byte is in it; rename keeps the mode.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
