/*
 * Decodes the version policy file the web server sends and compares dotted version strings for the
 * update check. decodeVersionInfo turns one JSON object body into a VersionInfo or none.
 * versionComponents reduces a version string to its numeric pieces, and isVersion compares two
 * such lists.
 */
#include "services/VersionInfo.h"

#include "services/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

std::optional<VersionInfo> decodeVersionInfo(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse error and valid JSON that is not an object, such as an array, both give none.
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
        // For a number or bool, toString gives an empty string, but the flag set above makes the
        // caller drop the whole result.
        return v.toString();
    };
    VersionInfo info;
    const auto latest = required("latest_version");
    const auto minimum = required("minimum_required");
    const auto download = required("download_url");
    // Both notes are read before the check below, so a bad note fails the file even when a
    // required key is also missing.
    info.releaseNotesRu = optional("release_notes_ru");
    info.releaseNotesEn = optional("release_notes_en");
    if (!latest || !minimum || !download || !notesValid)
        return std::nullopt;
    info.latestVersion = *latest;
    info.minimumRequired = *minimum;
    info.downloadURL = *download;
    return info;
}

// The version arithmetic of the update check lives with the policy decoding: both read what the web
// server sends, and neither needs the network.
QList<qint64> UpdateChecker::versionComponents(const QString& version)
{
    QList<qint64> components;
    // SkipEmptyParts turns "1..2" into [1, 2].
    for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const qsizetype digitsFrom = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
        // A piece that is only a sign has no digits and is skipped.
        if (piece.size() == digitsFrom)
            continue;
        // A piece with any other character is dropped, not read as 0. For example, "2.0b.1" gives
        // [2, 1].
        if (!std::all_of(piece.begin() + digitsFrom, piece.end(), isAsciiDigit))
            continue;
        bool ok = false;
        // toLongLong fails beyond the qint64 range, and such a piece is dropped too.
        const qint64 value = piece.toLongLong(&ok);
        if (ok)
            components.append(value);
    }
    return components;
}

bool UpdateChecker::isVersion(const QString& version, const QString& lowerThan)
{
    const QList<qint64> a = versionComponents(version);
    const QList<qint64> b = versionComponents(lowerThan);
    // The shorter list is padded with zeros, so "1.2" against "1.2.0" is not lower. Pieces compare
    // as numbers, so "1.9" is lower than "1.10" because 9 < 10.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a.at(i) : 0;
        const qint64 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y;
    }
    return false;
}
