#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts `program` detached: in a session of its own, a child of init rather than of this process, so
// it outlives us and is never left for us to reap. Its input is /dev/null, its output and errors are
// appended to `outputPath` (created owner-only when missing). It begins with every signal at its
// default action and none blocked, whatever this process ignores or blocks. False, with the system's
// reason in `error`, when it could not be started.
bool startDetached(const QString& program, const QStringList& arguments, const QString& outputPath,
                   QString* error = nullptr);

} // namespace platform
