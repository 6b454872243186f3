#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Why a file could not be written: the system's error number and one line for people that names the
// file and the step that failed.
struct FileError {
    int code = 0;
    QString text;
};

// Replaces a file in one step (write every byte to a temporary sibling, sync it, rename it over the file,
// sync the folder), so a reader in another process or a crash mid-write sees either the old or the new
// bytes, never a mix. The file is created owner-only (0600). Returns false and leaves the old file whole
// on any error (a full disk included), with the reason in `error`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, FileError* error = nullptr);

} // namespace platform
