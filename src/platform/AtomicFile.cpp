#include "platform/AtomicFile.h"

#include "platform/DataRootGuard.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (!DataRootGuard::allowsWrite(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before any byte is in it; rename keeps the mode.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    // Asked again just before the rename: the root may have moved while the bytes were written.
    if (file.write(bytes) != bytes.size() || !DataRootGuard::allowsWrite(path)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
