#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The decoded version policy file.
struct VersionInfo {
    QString latestVersion;
    QString minimumRequired;
    QString downloadURL;
    std::optional<QString> releaseNotesRu;
    std::optional<QString> releaseNotesEn;
};

// The three required keys must hold strings; the release notes may be absent, null or strings. Anything
// else, or a body that is not one JSON object, gives none.
std::optional<VersionInfo> decodeVersionInfo(const QByteArray& body);
