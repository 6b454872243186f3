/*
 * Maps a failed write's errno to an outcome. Codes about the path or permissions become refused(),
 * and every other code, such as a full disk, becomes later().
 */
#include "platform/StorageOutcome.h"

#include "platform/AtomicFile.h"

#include <cerrno>

namespace platform {

StorageOutcome StorageOutcome::failed(int code, QString reason)
{
    switch (code) {
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
        return refused(std::move(reason));
    default:
        return later(std::move(reason));
    }
}

StorageOutcome StorageOutcome::replaceFile(const QString& path, const QByteArray& bytes)
{
    FileError error;
    return writeFileAtomically(path, bytes, &error) ? written() : failed(error.code, error.text);
}

} // namespace platform
