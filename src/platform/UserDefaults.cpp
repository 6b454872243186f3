#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/DataRootGuard.h"
#include "platform/DefaultsWriter.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDefaults, "braskvpn.defaults")

namespace platform {

namespace {

QString preferencesDir() { return Paths::dataRoot() + QStringLiteral("/Preferences"); }

bool validSuiteName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

// Holds an exclusive advisory lock on <suite>.lock for the length of a read-modify-write.
class FileLock {
public:
    explicit FileLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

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
        return ok || value.toString() == QLatin1String("nan") ? QVariant(ok ? d : std::nan("")) : QVariant();
    }
    if (type == QLatin1String("integer")) {
        bool ok = false;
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
    static UserDefaults defaults(standardSuiteName());
    return defaults;
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString& suiteName)
{
    if (!validSuiteName(suiteName) || !Paths::ensurePrivateDir(preferencesDir()))
        return nullptr;
    return std::make_unique<UserDefaults>(suiteName);
}

QString UserDefaults::directory() const { return m_directory.isEmpty() ? preferencesDir() : m_directory; }

QString UserDefaults::filePath() const
{
    return directory() + QLatin1Char('/') + m_suiteName + QStringLiteral(".json");
}

UserDefaults::Values UserDefaults::read() const
{
    const QString path = filePath();
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QMutexLocker lock(&m_mutex);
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
            corrupt = true;
            static QMutex reportedMutex;
            static QSet<QString> reported;
            QMutexLocker reportedLock(&reportedMutex);
            if (!reported.contains(path)) {
                reported.insert(path);
                qCWarning(lcDefaults) << "defaults file" << path << "is corrupt; reading it as empty:"
                                      << error.errorString();
            }
        }
    }
    m_cachedCorrupt = corrupt;
    m_cachedBytes = bytes.isNull() ? QByteArray("") : bytes;
    m_cached = values;
    return values;
}

QVariant UserDefaults::object(const QString& key) const
{
    if (auto pending = DefaultsWriter::pendingValue(filePath(), key))
        return *pending;
    return read().value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.isValid() && v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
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
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double: return v.toString();
    default: return std::nullopt;
    }
}

bool UserDefaults::update(const std::function<void(Values&)>& change)
{
    const QString dir = directory();
    const QString path = filePath();
    // A value queued earlier must not land after this one.
    DefaultsWriter::waitForFile(path);
    if (!Paths::ensurePrivateDir(dir))
        return false;
    const QString lockPath = dir + QLatin1Char('/') + m_suiteName + QStringLiteral(".lock");
    if (!DataRootGuard::allowsWrite(lockPath))
        return false;
    FileLock lock(lockPath);
    if (!lock.held())
        return false;
    Values values = read();
    bool corrupt = false;
    {
        QMutexLocker cacheLock(&m_mutex);
        corrupt = m_cachedCorrupt;
    }
    if (corrupt) {
        // Keep the unreadable file for inspection before the write replaces it.
        QFile::remove(path + QStringLiteral(".corrupt"));
        QFile::copy(path, path + QStringLiteral(".corrupt"));
    }
    change(values);
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), encode(it.value()));
    if (!writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented)))
        return false;
    return true;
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
    default: return {};
    }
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
    Values stored;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant value = normalized(it.value());
        if (!value.isValid())
            return false;
        stored.insert(it.key(), value);
    }
    return update([&](Values& current) { current.insert(stored); });
}

QFuture<bool> UserDefaults::setValueLater(const QString& key, const QVariant& value)
{
    const QVariant stored = normalized(value);
    if (!stored.isValid())
        return QtFuture::makeReadyFuture(false);
    // The writer works on this suite's file as it is named now, wherever the data root moves later.
    const QString name = m_suiteName;
    const QString dir = directory();
    return DefaultsWriter::enqueue(
        {filePath()}, [name, dir, key, stored] { return UserDefaults(name, dir).setValue(key, stored); },
        DefaultsWriter::Overlay{key, stored});
}

bool UserDefaults::removeObject(const QString& key)
{
    return update([&](Values& values) { values.remove(key); });
}

} // namespace platform
