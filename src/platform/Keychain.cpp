#include "platform/Keychain.h"

#include "platform/AtomicFile.h"
#include "platform/DataRootGuard.h"
#include "platform/Paths.h"

#include <QFile>
#include <QUrl>

namespace platform::Keychain {

namespace {
// Percent-encodes every byte outside [A-Za-z0-9_-], dots included, so no name can climb out of its folder.
QString safeName(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), QByteArrayLiteral(".~")));
}

QString keychainRoot() { return Paths::dataRoot() + QStringLiteral("/Keychain"); }
} // namespace

QString itemPath(const QString& service, const QString& account)
{
    return keychainRoot() + QLatin1Char('/') + safeName(service) + QLatin1Char('/') + safeName(account);
}

ReadResult read(const QString& service, const QString& account)
{
    QFile file(itemPath(service, account));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ReadResult result;
    result.data = file.readAll();
    result.status = file.error() == QFileDevice::NoError ? Status::Success : Status::ItemNotFound;
    if (!result.found())
        result.data.clear();
    return result;
}

Status write(const QString& service, const QString& account, const QByteArray& data)
{
    if (!Paths::ensurePrivateDir(keychainRoot()) || !Paths::ensurePrivateDir(keychainRoot() + QLatin1Char('/') + safeName(service)))
        return Status::WriteFailed;
    return writeFileAtomically(itemPath(service, account), data) ? Status::Success : Status::WriteFailed;
}

Status remove(const QString& service, const QString& account)
{
    const QString path = itemPath(service, account);
    if (!QFile::exists(path))
        return Status::ItemNotFound;
    if (!DataRootGuard::allowsWrite(path))
        return Status::WriteFailed;
    return QFile::remove(path) ? Status::Success : Status::WriteFailed;
}

} // namespace platform::Keychain
