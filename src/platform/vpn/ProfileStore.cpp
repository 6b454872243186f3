/*
 * Keeps VPN profiles as a JSON object whose "profiles" array holds objects with unique, non-empty
 * "identifier" values. Every public operation re-reads and validates the whole file through
 * readAll(); save() and remove() then edit the array in memory and hand it to write(), which
 * bounds its size and replaces the file atomically inside the store directory. A read failure
 * stops the operation before write(), so a damaged file is left exactly as found.
 */
#include "platform/vpn/ProfileStore.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

namespace platform::vpn {

namespace {
const QString kProfiles = QStringLiteral("profiles");
const QString kIdentifier = QStringLiteral("identifier");

QString storeDir() {
    return Paths::dataRoot() + QStringLiteral("/VPN");
}
} // namespace

QString ProfileStore::path() {
    return storeDir() + QStringLiteral("/profiles.json");
}

std::optional<QJsonArray> ProfileStore::readAll(QString* error) const {
    const QFileInfo info(path());
    // A dangling symlink fails exists() but passes isSymLink(), so it falls through and fails the
    // isFile() test below instead of passing as an empty store.
    if (!info.exists() && !info.isSymLink())
        return QJsonArray();
    QFile file(path());
    // A directory or other non-regular file at the path is an error rather than an empty store.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The VPN configuration store cannot be read (%1)").arg(path());
        return std::nullopt;
    }
    // Checked before reading, so a file above 4 MiB (4 << 20 bytes) is never loaded into memory.
    if (file.size() > kMaxStoreBytes) {
        *error = QStringLiteral("The VPN configuration store is too large (%1)").arg(path());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonValue profiles = document.object().value(kProfiles);
    // A non-object document yields an empty object here, so profiles is not an array and all three
    // failures share one message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !profiles.isArray()) {
        *error = QStringLiteral("The VPN configuration store is damaged (%1)").arg(path());
        return std::nullopt;
    }
    QSet<QString> seen;
    for (const QJsonValue& value : profiles.toArray()) {
        const QString identifier = value.toObject().value(kIdentifier).toString();
        // A non-object entry reads as an empty identifier; a missing or repeated identifier makes
        // the whole store damaged, not just that entry.
        if (!value.isObject() || identifier.isEmpty() || seen.contains(identifier)) {
            *error = QStringLiteral("The VPN configuration store holds a damaged profile (%1)").arg(path());
            return std::nullopt;
        }
        seen.insert(identifier);
    }
    return profiles.toArray();
}

std::optional<QJsonObject> ProfileStore::find(const QString& identifier, QString* error) const {
    const std::optional<QJsonArray> profiles = readAll(error);
    if (!profiles)
        return std::nullopt;
    // Identifiers are unique after readAll(), so the first match is the only one.
    for (const QJsonValue& value : *profiles) {
        if (value.toObject().value(kIdentifier).toString() == identifier)
            return value.toObject();
    }
    *error = QStringLiteral("The VPN configuration was not found");
    return std::nullopt;
}

ProfileStore::SaveResult ProfileStore::save(const QJsonObject& profile, bool consent, QString* error) {
    std::optional<QJsonArray> profiles = readAll(error);
    if (!profiles)
        return SaveResult::Failed;
    const QString identifier = profile.value(kIdentifier).toString();
    bool replaced = false;
    for (qsizetype i = 0; i < profiles->size(); ++i) {
        if (profiles->at(i).toObject().value(kIdentifier).toString() == identifier) {
            (*profiles)[i] = profile;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // Consent matters only for a new identifier; replacing an existing profile needs none.
        if (!consent) {
            *error = QStringLiteral("Permission to add the VPN configuration was denied");
            return SaveResult::Refused;
        }
        profiles->append(profile);
    }
    if (!write(*profiles, error))
        return SaveResult::Failed;
    return replaced ? SaveResult::Saved : SaveResult::Created;
}

bool ProfileStore::remove(const QString& identifier, QString* error) {
    std::optional<QJsonArray> profiles = readAll(error);
    if (!profiles)
        return false;
    for (qsizetype i = 0; i < profiles->size(); ++i) {
        if (profiles->at(i).toObject().value(kIdentifier).toString() == identifier) {
            profiles->removeAt(i);
            return write(*profiles, error);
        }
    }
    // An unknown identifier succeeds without writing, so the file is untouched.
    return true;
}

bool ProfileStore::write(const QJsonArray& profiles, QString* error) {
    // The limit is checked on the serialized bytes, since the indentation adds to their size.
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{kProfiles, profiles}}).toJson(QJsonDocument::Indented);
    if (bytes.size() > kMaxStoreBytes) {
        // Written, it could never be read again.
        *error = QStringLiteral("The VPN configuration is too large to be saved");
        return false;
    }
    // The directory is prepared first; either step failing gives the same error and leaves the old
    // file in place.
    if (!Paths::ensurePrivateDir(storeDir()) || !writeFileAtomically(path(), bytes)) {
        *error = QStringLiteral("The VPN configuration could not be saved (%1)").arg(path());
        return false;
    }
    return true;
}

} // namespace platform::vpn
