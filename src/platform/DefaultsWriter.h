#pragma once

#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace platform {

// The one thread that performs queued defaults writes, so a settings change never waits for the disk
// on the GUI thread. Writes run one at a time in the order they were queued, each the usual locked,
// atomic replace of a suite file. A value queued for a key is what reads in this process see until its
// write is done; a write that fails is dropped and reads see the file again. A synchronous write of a
// suite waits for the queued writes of that suite first, so no older value lands after a newer one.
class DefaultsWriter {
public:
    // Runs `write` on the writer thread after everything queued before it. `files` names the suite files
    // it writes (so synchronous writers of those files wait for it). `overlay`, when given, is the
    // value reads of `key` in the first of `files` return until the write is done. The future carries
    // what `write` returned.
    struct Overlay {
        QString key;
        QVariant value;
    };
    static QFuture<bool> enqueue(QStringList files, std::function<bool()> write,
                                 std::optional<Overlay> overlay = std::nullopt);

    // The queued value of `key` in `file`, if a write of it is still pending.
    static std::optional<QVariant> pendingValue(const QString& file, const QString& key);

    // Blocks until no queued write of `file` is left (returns at once on the writer thread itself).
    static void waitForFile(const QString& file);
    // Blocks until every queued write is done. It also runs when the application object is destroyed
    // (and at exit without one), so a process that returns from main loses no queued write.
    static void waitForAll();

    // What was still not written when a wait gave up: how many writes, and the files they name.
    struct Unwritten {
        int writes = 0;
        QStringList files; // sorted, each once
    };
    // As waitForAll(), but gives up at `deadline`; `writes` is 0 when everything queued was written.
    static Unwritten waitForAllUntil(QDeadlineTimer deadline);
    // For the end of a process that must end even when a write hangs (a suite's lock that another
    // process never lets go): waits for every queued write until `deadline`. Past it, says in one line
    // on stderr what was not written and ends the process at once with exit code 1 (returning would
    // wait for those writes again as the application object goes).
    static void finishOrGiveUp(QDeadlineTimer deadline);
};

} // namespace platform
