#pragma once

#include "platform/StorageOutcome.h"
#include "platform/StoredFile.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Typed key-value settings, one JSON file per suite under <data root>/Preferences. Values are bool,
// integer (qint64), double or string, and keep that type across a round trip. The app and its tunnel
// extension both write the shared suite: every write is a locked read-modify-write of the whole file,
// replaced atomically, and every read sees the other process's latest write. A corrupt file reads as
// empty (reported once), is kept aside as <suite>.json.corrupt and is replaced by the next write.
// setValueLater() and removeObjectLater() leave the disk to the writer thread (DefaultsWriter): reads in
// this process see the change at once, other processes once it is written; they never wait for the
// suite's lock or the disk, which the GUI thread must not. A file that is not a regular file (a FIFO)
// reads as empty and is never written over.
class UserDefaults {
public:
    // The app's own suite.
    static UserDefaults& standard();
    // Another suite by name (e.g. the app group). nullptr when the suite cannot be opened.
    static std::unique_ptr<UserDefaults> suite(const QString& suiteName);

    // The value (QMetaType Bool, LongLong, Double or QString), or an invalid QVariant: a value this
    // process queued for the key and whose write is not done yet, otherwise the stored one.
    QVariant object(const QString& key) const;
    // What the file holds, leaving out writes still queued in this process.
    QVariant storedObject(const QString& key) const { return read().value(key); }
    bool contains(const QString& key) const { return object(key).isValid(); }
    // Conversions as the phone's defaults do them: missing or unconvertible gives false / 0 / 0.0 / empty.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // A string only when a string (or number) is stored; nullopt otherwise.
    std::optional<QString> stringForKey(const QString& key) const;

    // Writes one value. Supported types: bool, integer types, double, QString. Returns false when the
    // value could not be persisted (the suite file stays as it was).
    bool setValue(const QString& key, const QVariant& value);
    bool setBool(const QString& key, bool value) { return setValue(key, QVariant(value)); }
    bool setInteger(const QString& key, qint64 value) { return setValue(key, QVariant(value)); }
    bool setDouble(const QString& key, double value) { return setValue(key, QVariant(value)); }
    bool setString(const QString& key, const QString& value) { return setValue(key, QVariant(value)); }
    bool removeObject(const QString& key);
    // Writes several values in one step: another process sees all of them or none.
    bool setValues(const QVariantMap& values);
    // As setValues(), for the writer thread: a lock that another process holds makes it a write for later
    // rather than a wait.
    StorageOutcome setValuesUnlessLocked(const QVariantMap& values);
    // Queues the write of one value and returns at once; it is written after every write queued
    // before it. Until then object() returns the new value; when it fails, object() returns the stored
    // one again. The future tells whether it was stored (false at once for an unsupported type).
    QFuture<bool> setValueLater(const QString& key, const QVariant& value);
    // As removeObject(), queued as setValueLater() is.
    QFuture<bool> removeObjectLater(const QString& key);
    // Writes are durable when they return; kept for callers that flush explicitly.
    bool synchronize() { return true; }

    QString suiteName() const { return m_suiteName; }
    QString filePath() const;
    // The folder of the suite file: the one given, or <data root>/Preferences as it is now.
    QString directory() const;

    // A suite in `directory`, or in the data root's Preferences folder as it is at each access.
    explicit UserDefaults(QString suiteName, QString directory = {});

    static QString standardSuiteName() { return QStringLiteral("com.veltrano.BraskVPN"); }

private:
    using Values = QHash<QString, QVariant>;
    Values read() const;
    Values parsed(const StoredFile::Contents& contents) const;
    // The locked read-modify-write of the file; without `waitForLock`, a lock another process holds
    // makes it a write for later.
    StorageOutcome store(const std::function<void(Values&)>& change, bool waitForLock);
    StorageOutcome storeValues(const QVariantMap& values, bool waitForLock);
    // Queues the write of `value` for `key` (an invalid one removes the key).
    QFuture<bool> storeLater(const QString& key, const QVariant& value);

    QString m_suiteName;
    QString m_directory;
    mutable QMutex m_mutex;
    // The parsed form of the last bytes read: the file is read on every access (another process may
    // have replaced it) but parsed again only when its bytes changed.
    mutable QByteArray m_cachedBytes;
    mutable Values m_cached;
    mutable bool m_cachedCorrupt = false;
};

} // namespace platform
