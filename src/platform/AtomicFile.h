#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces a file in one step (write to a temporary sibling, flush, rename), so a reader in another
// process or a crash mid-write sees either the old or the new bytes, never a mix. The file is created
// owner-only (0600). Returns false and leaves the old file untouched on any error.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
