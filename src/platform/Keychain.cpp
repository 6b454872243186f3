/*
 * Keeps keychain items as files under the data root's Keychain folder, named by the
 * percent-encoded service and account. A read looks first at a change this process has queued with
 * DefaultsWriter, then at StoredFile's contents for the path. write and remove first wait for
 * queued changes to the same path, so the order of changes is kept. writeLater and removeLater
 * hand store or erase to DefaultsWriter together with an overlay value. store and erase refuse
 * paths that DataRootGuard rejects, and after success they tell StoredFile what the file now
 * holds.
 */
#include "platform/Keychain.h"

#include "platform/DataRootGuard.h"
#include "platform/DefaultsWriter.h"
#include "platform/Paths.h"
#include "platform/StorageOutcome.h"
#include "platform/StoredFile.h"

#include <QFile>
#include <QUrl>
#include <cerrno>
#include <unistd.h>

namespace platform::Keychain {

namespace {
// Percent-encodes every byte outside [A-Za-z0-9_-], dots included, so no name can climb out of its folder.
QString safeName(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), QByteArrayLiteral(".~")));
}

QString keychainRoot() { return Paths::dataRoot() + QStringLiteral("/Keychain"); }

StorageOutcome store(const QString& service, const QString& path, const QByteArray& data)
{
    if (!DataRootGuard::allowsWrite(path))
        return StorageOutcome::refused({}); // a moved root: the app says so as it quits
    QString reason;
    // The root is made before the service folder, so both levels get the private-folder checks.
    for (const QString& folder : {keychainRoot(), keychainRoot() + QLatin1Char('/') + safeName(service)}) {
        if (!Paths::ensurePrivateDir(folder, &reason)) {
            // errno is saved before building the message, because the string calls may change it.
            const int code = errno;
            return StorageOutcome::failed(code, QStringLiteral("cannot create %1: %2").arg(folder, reason));
        }
    }
    const StorageOutcome outcome = StorageOutcome::replaceFile(path, data);
    // StoredFile learns the new bytes only once the file was really replaced.
    if (outcome.kind == StorageOutcome::Kind::Written)
        StoredFile::remember(path, data);
    return outcome;
}

StorageOutcome erase(const QString& path)
{
    if (!DataRootGuard::allowsWrite(path))
        return StorageOutcome::refused({}); // a moved root: the app says so as it quits
    // ENOENT and ENOTDIR mean there is no item at that path, so the removal counts as done.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        const int code = errno;
        return StorageOutcome::failed(code, QStringLiteral("cannot remove %1: %2").arg(path, qt_error_string(code)));
    }
    StoredFile::remember(path, std::nullopt);
    return StorageOutcome::written();
}

ReadResult found(const QByteArray& data) { return {Status::Success, data}; }
} // namespace

QString itemPath(const QString& service, const QString& account)
{
    return keychainRoot() + QLatin1Char('/') + safeName(service) + QLatin1Char('/') + safeName(account);
}

ReadResult read(const QString& service, const QString& account)
{
    const QString path = itemPath(service, account);
    if (const auto pending = DefaultsWriter::pendingValue(path, {}))
        return pending->isValid() ? found(pending->toByteArray()) : ReadResult{};
    const StoredFile::Contents contents = StoredFile::read(path);
    return contents.present() ? found(contents.bytes) : ReadResult{};
}

Status write(const QString& service, const QString& account, const QByteArray& data)
{
    const QString path = itemPath(service, account);
    // A change queued earlier must not land after this one.
    DefaultsWriter::waitForFile(path);
    return store(service, path, data).kind == StorageOutcome::Kind::Written ? Status::Success : Status::WriteFailed;
}

Status remove(const QString& service, const QString& account)
{
    const QString path = itemPath(service, account);
    // Waiting first means the existence check sees the effect of any queued write or removal.
    DefaultsWriter::waitForFile(path);
    if (!QFile::exists(path))
        return Status::ItemNotFound;
    return erase(path).kind == StorageOutcome::Kind::Written ? Status::Success : Status::WriteFailed;
}

QFuture<bool> writeLater(const QString& service, const QString& account, const QByteArray& data)
{
    const QString path = itemPath(service, account);
    return DefaultsWriter::enqueue(
        {path}, [service, path, data] { return store(service, path, data); }, DefaultsWriter::Overlay{{}, data});
}

QFuture<bool> removeLater(const QString& service, const QString& account)
{
    const QString path = itemPath(service, account);
    return DefaultsWriter::enqueue({path}, [path] { return erase(path); }, DefaultsWriter::Overlay{{}, QVariant()});
}

} // namespace platform::Keychain
