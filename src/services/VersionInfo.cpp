#include "services/VersionInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<VersionInfo> decodeVersionInfo(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const auto required = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        return v.toString();
    };
    // Absent or null gives none; anything but a string fails the whole file.
    bool notesValid = true;
    const auto optional = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString())
            notesValid = false;
        return v.toString();
    };
    VersionInfo info;
    const auto latest = required("latest_version");
    const auto minimum = required("minimum_required");
    const auto download = required("download_url");
    info.releaseNotesRu = optional("release_notes_ru");
    info.releaseNotesEn = optional("release_notes_en");
    if (!latest || !minimum || !download || !notesValid)
        return std::nullopt;
    info.latestVersion = *latest;
    info.minimumRequired = *minimum;
    info.downloadURL = *download;
    return info;
}
