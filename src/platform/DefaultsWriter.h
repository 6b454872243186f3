#pragma once

#include "platform/StorageOutcome.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// The one thread that performs queued writes of settings files, keychain items and the files the app
// hands the tunnel, so a change never waits for the disk, a lock or another process on the GUI thread. Writes run one at a time in the order
// they were queued. A value queued for a key is what reads in this process see until its write is done.
// A write that cannot finish now (a full disk, a suite lock another process holds) stays first in line
// and is tried again, less often the longer it waits, and is reported in one line once it has waited
// for a bound; a write that is refused (it could never succeed as things are) is dropped, reported once,
// and reads see the file again. A synchronous write of a file waits for the queued writes of that file
// first, so no older value lands after a newer one.
class DefaultsWriter {
public:
    // `files` names the files a write changes (so synchronous writers of those files wait for it).
    // `overlay`, when given, is the value reads of `key` in the first of `files` return until the write
    // is done (an invalid value: the key, or the keychain item, reads as removed). Such a write stores
    // that one value only: a later one for the same key that comes while it waits takes its place in
    // line, and the futures of both carry the outcome of the later one. The future carries whether it
    // was written.
    struct Overlay {
        QString key;
        QVariant value;
    };
    static QFuture<bool> enqueue(QStringList files, std::function<StorageOutcome()> write,
                                 std::optional<Overlay> overlay = std::nullopt);
    // A write that is either done or refused (false), never tried again.
    static QFuture<bool> enqueue(QStringList files, std::function<bool()> write,
                                 std::optional<Overlay> overlay = std::nullopt);

    // The queued value of `key` in `file`, if a write of it is still pending (an invalid one: removed).
    static std::optional<QVariant> pendingValue(const QString& file, const QString& key);

    // Blocks until no queued write of `file` is left (returns at once on the writer thread itself).
    static void waitForFile(const QString& file);
    // Blocks until every queued write is done.
    static void waitForAll();

    // What was still not written when a wait gave up: how many writes, the files they name, and why the
    // first of them last failed (empty while it was simply running).
    struct Unwritten {
        int writes = 0;
        QStringList files; // sorted, each once
        QString reason;
    };
    // As waitForAll(), but gives up at `deadline`; `writes` is 0 when everything queued was written.
    static Unwritten waitForAllUntil(QDeadlineTimer deadline);
    // For the end of a process that must end whatever storage does (a suite's lock that another process
    // never lets go, a full or hung disk): waits for every queued write until `deadline`. Past it, says
    // in one line on stderr what was not written and ends the process at once with exit code 1, without
    // waiting for the writer thread (it may be stuck in the system). It also runs, with a bound of its
    // own, when the application object is destroyed, so a process that returns from main loses no
    // queued write that storage takes.
    static void finishOrGiveUp(QDeadlineTimer deadline);

    // How long a write may wait before it is reported (tests shorten it).
    static void setReportBound(std::chrono::milliseconds bound);
};

} // namespace platform
