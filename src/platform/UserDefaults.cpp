/*
 * Stores typed settings for one suite as a JSON object whose entries each hold a type tag and a
 * value, so bool, integer, double and string come back with the type they went in with. Reads go
 * through StoredFile::read and are parsed again only when the bytes differ from the last ones
 * seen; object() first asks DefaultsWriter for a value that is queued but not yet written. Every
 * write runs through store(): it waits for writes already queued for the same file, takes an
 * advisory lock on <suite>.lock, reads and parses the current file, applies the change, replaces
 * the file, and then tells StoredFile what it wrote. Queued writes take that same path later on
 * the writer thread.
 */
#include "platform/UserDefaults.h"

#include "platform/DataRootGuard.h"
#include "platform/DefaultsWriter.h"
#include "platform/Paths.h"
#include "platform/StoredFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDefaults, "braskvpn.defaults")

namespace platform {

namespace {

// Worked out on each call rather than cached, so it follows the data root as it is at that moment.
QString preferencesDir() { return Paths::dataRoot() + QStringLiteral("/Preferences"); }

bool validSuiteName(const QString& name)
{
    // Refuses an empty name, a name with a slash (it would reach into another folder) and a name
    // starting with a dot, such as "..".
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

// Holds an exclusive advisory lock on <suite>.lock for the length of a read-modify-write. Opened without
// waiting (a FIFO there would block the open) and refused unless it is a regular file.
class FileLock {
public:
    FileLock(const QString& path, bool wait)
    {
        // O_CREAT makes the lock file on first use with mode 0600; O_NONBLOCK affects only the
        // open, because flock's waiting is set by LOCK_NB.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat info {};
        // A FIFO or a directory at the lock path is closed and given EINVAL, which store() turns
        // into Refused.
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            release(EINVAL);
            return;
        }
        // Only EINTR is retried. Without `wait`, LOCK_NB makes a lock that another process holds
        // fail at once with EWOULDBLOCK.
        while (::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
            if (errno != EINTR) {
                release(errno);
                return;
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    bool held() const { return m_fd >= 0; }
    // Why it is not held: EWOULDBLOCK while another process holds it, EINVAL when it is no regular file.
    int error() const { return m_error; }

private:
    // Leaves the object not held and keeps the reason for error(); the destructor then has nothing
    // to close.
    void release(int error)
    {
        ::close(m_fd);
        m_fd = -1;
        m_error = error;
    }
    int m_fd = -1;
    int m_error = 0;
};

// Each entry is {type, value}. Integers are written as decimal text rather than JSON numbers,
// because a double cannot hold every qint64: 2^53 + 1 would come back changed. Any type other than
// bool, double, float or string falls through to integer via toLongLong().
QJsonObject encode(const QVariant& value)
{
    QJsonObject entry;
    switch (value.typeId()) {
    case QMetaType::Bool:
        entry.insert(QStringLiteral("type"), QStringLiteral("bool"));
        entry.insert(QStringLiteral("value"), value.toBool());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        entry.insert(QStringLiteral("type"), QStringLiteral("double"));
        // JSON has no infinities or NaN; keep them as text so the value survives.
        entry.insert(QStringLiteral("value"), std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::number(d)));
        break;
    }
    case QMetaType::QString:
        entry.insert(QStringLiteral("type"), QStringLiteral("string"));
        entry.insert(QStringLiteral("value"), value.toString());
        break;
    default:
        entry.insert(QStringLiteral("type"), QStringLiteral("integer"));
        entry.insert(QStringLiteral("value"), QString::number(value.toLongLong()));
        break;
    }
    return entry;
}

// A tag and a value that do not match, such as {"type":"bool","value":1}, give an invalid
// QVariant. parsed() then leaves that key out rather than rejecting the whole file.
QVariant decode(const QJsonValue& json)
{
    const QJsonObject entry = json.toObject();
    const QString type = entry.value(QStringLiteral("type")).toString();
    const QJsonValue value = entry.value(QStringLiteral("value"));
    if (type == QLatin1String("bool") && value.isBool())
        return value.toBool();
    if (type == QLatin1String("string") && value.isString())
        return value.toString();
    if (type == QLatin1String("double")) {
        if (value.isDouble())
            return value.toDouble();
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        // Text that parses as a number gives that number. The text "nan" gives NaN even when
        // parsing it does not report success. Any other text drops the entry.
        return ok || value.toString() == QLatin1String("nan") ? QVariant(ok ? d : std::nan("")) : QVariant();
    }
    if (type == QLatin1String("integer")) {
        bool ok = false;
        // Integers are normally stored as text, but a bare JSON number is accepted as well.
        const qint64 i = value.isString() ? value.toString().toLongLong(&ok) : value.toVariant().toLongLong(&ok);
        return ok ? QVariant(i) : QVariant();
    }
    return {};
}

} // namespace

UserDefaults::UserDefaults(QString suiteName, QString directory)
    : m_suiteName(std::move(suiteName)), m_directory(std::move(directory))
{
}

UserDefaults& UserDefaults::standard()
{
    // Built on first use with no folder of its own, so it always resolves to the current
    // Preferences folder.
    static UserDefaults defaults(standardSuiteName());
    return defaults;
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString& suiteName)
{
    // Creates the Preferences folder up front, so a bad name or a folder that cannot be made gives
    // nullptr instead of a suite that could never be written.
    if (!validSuiteName(suiteName) || !Paths::ensurePrivateDir(preferencesDir()))
        return nullptr;
    return std::make_unique<UserDefaults>(suiteName);
}

QString UserDefaults::directory() const { return m_directory.isEmpty() ? preferencesDir() : m_directory; }

QString UserDefaults::filePath() const
{
    // For example, suite "group" with no folder given: <data root>/Preferences/group.json.
    return directory() + QLatin1Char('/') + m_suiteName + QStringLiteral(".json");
}

UserDefaults::Values UserDefaults::read() const { return parsed(StoredFile::read(filePath())); }

UserDefaults::Values UserDefaults::parsed(const StoredFile::Contents& contents) const
{
    // A file that cannot be read reads as empty, as a missing one does.
    const QByteArray bytes = contents.present() ? contents.bytes : QByteArray("");
    QMutexLocker lock(&m_mutex);
    // Qt treats a null array and an empty one as equal, so the isNull test stops the very first
    // call, when nothing is cached yet, from matching. Unreadable or missing contents become "",
    // which is not null, so they are cached as usual.
    if (bytes == m_cachedBytes && !m_cachedBytes.isNull())
        return m_cached;
    m_cachedCorrupt = false;
    Values values;
    bool corrupt = false;
    if (!bytes.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (doc.isObject()) {
            const QJsonObject object = doc.object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                const QVariant v = decode(it.value());
                if (v.isValid())
                    values.insert(it.key(), v);
            }
        } else {
            // Anything other than a JSON object, such as an array, a bare number or broken text,
            // marks the file corrupt, and it reads as no values.
            corrupt = true;
            // Warned once per path for the whole process, however many instances or reads come
            // across it.
            static QMutex reportedMutex;
            static QSet<QString> reported;
            QMutexLocker reportedLock(&reportedMutex);
            const QString path = filePath();
            if (!reported.contains(path)) {
                reported.insert(path);
                qCWarning(lcDefaults) << "defaults file" << path << "is corrupt; reading it as empty:"
                                      << error.errorString();
            }
        }
    }
    // The flag belongs to the cached bytes; store() reads it right after its own parsed() call to
    // decide whether to keep a .corrupt copy.
    m_cachedCorrupt = corrupt;
    m_cachedBytes = bytes;
    m_cached = values;
    return values;
}

QVariant UserDefaults::object(const QString& key) const
{
    // A value this process queued and has not yet written takes precedence over the file, so a
    // caller sees its own change at once.
    if (auto pending = DefaultsWriter::pendingValue(filePath(), key))
        return *pending;
    return read().value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        // Strings count as true for "yes" or "true" in any case, or for text that parses as a
        // nonzero integer such as "2". "no" and "abc" parse to 0 and give false.
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.isValid() && v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Infinite, NaN or out-of-range doubles give 0 rather than an out-of-range conversion;
        // 9.2e18 sits just below 2^63 ≈ 9.22e18. A finite value truncates, so 3.9 gives 3.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(d) : 0;
    }
    return v.isValid() ? v.toLongLong() : 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant v = object(key);
    return v.isValid() ? v.toDouble() : 0.0;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = object(key);
    // A bool or a missing value gives nullopt. Integers and doubles come back as text, so 42 gives
    // "42".
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double: return v.toString();
    default: return std::nullopt;
    }
}

StorageOutcome UserDefaults::store(const std::function<void(Values&)>& change, bool waitForLock)
{
    const QString dir = directory();
    const QString path = filePath();
    // A value queued earlier must not land after this one.
    DefaultsWriter::waitForFile(path);
    // Every process that writes the suite locks this same <suite>.lock, which sits next to
    // <suite>.json.
    const QString lockPath = dir + QLatin1Char('/') + m_suiteName + QStringLiteral(".lock");
    if (!DataRootGuard::allowsWrite(lockPath))
        return StorageOutcome::refused({}); // a moved root: the app says so as it quits
    QString reason;
    if (!Paths::ensurePrivateDir(dir, &reason)) {
        // errno is copied straight away, before any other call can change it; failed() sorts it
        // into Refused or Later.
        const int code = errno;
        return StorageOutcome::failed(code, QStringLiteral("cannot create %1: %2").arg(dir, reason));
    }
    const FileLock lock(lockPath, waitForLock);
    if (!lock.held()) {
        // This can happen only when waitForLock is false. Later marks it as a state that may pass,
        // unlike the Refused cases below.
        if (lock.error() == EWOULDBLOCK)
            return StorageOutcome::later(QStringLiteral("another process holds %1").arg(lockPath));
        if (lock.error() == EINVAL)
            return StorageOutcome::refused(QStringLiteral("%1 is not a regular file").arg(lockPath));
        return StorageOutcome::failed(lock.error(), QStringLiteral("cannot lock %1: %2")
                                                        .arg(lockPath, qt_error_string(lock.error())));
    }
    // Read while the lock is held, so the change applies to whatever any process last wrote.
    const StoredFile::Contents contents = StoredFile::read(path);
    if (contents.state == StoredFile::Contents::State::Refused)
        return StorageOutcome::refused({}); // the read has said why
    // Written over, a file that could not be read would lose every value it holds.
    if (contents.state == StoredFile::Contents::State::Failed)
        return StorageOutcome::failed(contents.error,
                                      QStringLiteral("cannot read %1: %2").arg(path, qt_error_string(contents.error)));
    // parsed() also updates the cache and m_cachedCorrupt, which is read just below under the same
    // mutex.
    Values values = parsed(contents);
    bool corrupt = false;
    {
        QMutexLocker cacheLock(&m_mutex);
        corrupt = m_cachedCorrupt;
    }
    if (corrupt) {
        // Keep the unreadable file for inspection before the write replaces it.
        QFile::remove(path + QStringLiteral(".corrupt"));
        // QFile::copy will not overwrite an existing file, hence the remove first. A copy that
        // fails does not stop the write.
        QFile::copy(path, path + QStringLiteral(".corrupt"));
    }
    change(values);
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), encode(it.value()));
    // The whole file is rewritten each time. Keys the change did not touch come from the parsed
    // values, so entries that decode() dropped are not written back.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const StorageOutcome outcome = StorageOutcome::replaceFile(path, bytes);
    // Only a file that was actually written is remembered, so reads that cannot wait get these
    // bytes. After a failed write, StoredFile keeps what it knew before.
    if (outcome.kind == StorageOutcome::Kind::Written)
        StoredFile::remember(path, bytes);
    return outcome;
}

namespace {
// The value as stored (bool, LongLong, Double or QString), or an invalid QVariant for an unsupported type.
QVariant normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: break;
    // Any other type, such as a date or a list, is refused rather than written in a form decode()
    // could not read back.
    default: return {};
    }
    // For example, an int 5 is stored as qint64 5, so it reads back as LongLong, like every
    // integer.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong)
        return QVariant(value.toLongLong());
    if (value.typeId() == QMetaType::Float)
        return QVariant(value.toDouble());
    return value;
}
} // namespace

bool UserDefaults::setValue(const QString& key, const QVariant& value)
{
    return setValues(QVariantMap{{key, value}});
}

bool UserDefaults::setValues(const QVariantMap& values)
{
    // True only for Written; Refused and Later both give false.
    return storeValues(values, true).kind == StorageOutcome::Kind::Written;
}

StorageOutcome UserDefaults::setValuesUnlessLocked(const QVariantMap& values)
{
    return storeValues(values, false);
}

StorageOutcome UserDefaults::storeValues(const QVariantMap& values, bool waitForLock)
{
    Values stored;
    // Every value is checked before anything is written, so a single unsupported value refuses the
    // whole map and the file stays as it was.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant value = normalized(it.value());
        if (!value.isValid())
            return StorageOutcome::refused(QStringLiteral("%1 cannot hold the value of %2").arg(filePath(), it.key()));
        stored.insert(it.key(), value);
    }
    // The new values are merged in, so keys that are not in the map keep what the file holds.
    return store([&](Values& current) { current.insert(stored); }, waitForLock);
}

QFuture<bool> UserDefaults::setValueLater(const QString& key, const QVariant& value)
{
    const QVariant stored = normalized(value);
    if (!stored.isValid())
        return QtFuture::makeReadyFuture(false);
    return storeLater(key, stored);
}

// For storeLater(), an invalid QVariant means the key is to be removed.
QFuture<bool> UserDefaults::removeObjectLater(const QString& key) { return storeLater(key, QVariant()); }

QFuture<bool> UserDefaults::storeLater(const QString& key, const QVariant& value)
{
    // The writer works on this suite's file as it is named now, wherever the data root moves later. It
    // does not wait for the suite's lock: while another process holds it, the write waits in the queue.
    const QString name = m_suiteName;
    // The name and the folder are copied into the queued work, which builds a fresh UserDefaults
    // on the writer thread, so it does not depend on this object still existing.
    const QString dir = directory();
    return DefaultsWriter::enqueue(
        {filePath()},
        [name, dir, key, value] {
            // waitForLock is false, so a lock another process holds returns Later instead of
            // blocking the writer thread.
            return UserDefaults(name, dir).store(
                [&](Values& values) {
                    if (value.isValid())
                        values.insert(key, value);
                    else
                        values.remove(key);
                },
                false);
        },
        DefaultsWriter::Overlay{key, value});
}

bool UserDefaults::removeObject(const QString& key)
{
    // Removing a key that is not there still rewrites the whole file.
    return store([&](Values& values) { values.remove(key); }, true).kind == StorageOutcome::Kind::Written;
}

} // namespace platform
