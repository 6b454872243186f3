#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace platform::vpn {

// The saved VPN profiles: <data root>/VPN/profiles.json, owner-only, replaced atomically. Read on every
// use, so an edit or damage from outside is seen at once. A store that cannot be read is an error of
// every operation and is never written over: the user's profiles are not lost to a bad file.
class ProfileStore {
public:
    // The largest store read or written. The service's messages carry the whole store, so the socket's
    // line limit is derived from this one.
    static constexpr qint64 kMaxStoreBytes = 4 << 20;

    static QString path();

    // Every profile in store order; an empty list when there is no store yet.
    std::optional<QJsonArray> readAll(QString* error) const;
    std::optional<QJsonObject> find(const QString& identifier, QString* error) const;

    enum class SaveResult { Saved, Created, Refused, Failed };
    // Replaces the profile with the same identifier, leaving every other entry as it was;
    // adds it when new, but only with the user's consent.
    SaveResult save(const QJsonObject& profile, bool consent, QString* error);
    // Removes the profile with this identifier, leaving every other entry as it was. True also when
    // there is no such profile; false (with `error`) when the store cannot be read or written.
    bool remove(const QString& identifier, QString* error);

private:
    bool write(const QJsonArray& profiles, QString* error);
};

} // namespace platform::vpn
