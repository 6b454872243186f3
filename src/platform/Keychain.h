#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace platform {

// Generic-password items: (service, account) -> bytes. Each item is an owner-only file under
// <data root>/Keychain/<service>/<account> (names percent-encoded), replaced atomically. A read that
// fails for any reason (missing, unreadable, not a regular file, store absent) reports ItemNotFound, so
// callers fall back to their own mirror.
namespace Keychain {

enum class Status { Success, ItemNotFound, WriteFailed };

struct ReadResult {
    Status status = Status::ItemNotFound;
    QByteArray data;
    bool found() const { return status == Status::Success; }
};

// The item as this process last wrote or queued it, otherwise as stored.
ReadResult read(const QString& service, const QString& account);
// Adds the item or replaces its data.
Status write(const QString& service, const QString& account, const QByteArray& data);
Status remove(const QString& service, const QString& account);
// As write() and remove(), left to the writer thread (DefaultsWriter) so the caller never waits for the
// disk: reads in this process see the change at once. A store that cannot take it now (a full disk)
// keeps it queued and tries again. The future tells whether it was done.
QFuture<bool> writeLater(const QString& service, const QString& account, const QByteArray& data);
QFuture<bool> removeLater(const QString& service, const QString& account);

// The file that holds one item (tests corrupt or inspect it).
QString itemPath(const QString& service, const QString& account);

} // namespace Keychain
} // namespace platform
