#include "platform/DefaultsWriter.h"

#include "platform/DataRootGuard.h"

#include "platform/LogText.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPromise>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcStorage, "braskvpn.storage")

namespace platform {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

thread_local bool onWriterThread = false;

// A write that waits is tried again after this, twice as long each time up to the longest, so a lock or
// a disk that comes back is used soon without the writer spinning meanwhile.
constexpr milliseconds kFirstRetry(10);
constexpr milliseconds kLongestRetry(500);
// How long queued writes may take at the end of a process that did not bound the wait itself.
constexpr int kExitBoundMs = 5000;

std::atomic<milliseconds::rep> g_reportBoundMs{5000};

struct Job {
    QStringList files;
    std::function<StorageOutcome()> write;
    std::optional<DefaultsWriter::Overlay> overlay;
    quint64 sequence = 0;
    std::vector<QPromise<bool>> promises; // this write's, and those of the writes it replaced
};

struct PendingValue {
    quint64 sequence = 0;
    QVariant value;
};

bool sameValue(const Job& a, const Job& b)
{
    return a.overlay && b.overlay && !a.files.isEmpty() && !b.files.isEmpty() && a.files.first() == b.files.first() &&
           a.overlay->key == b.overlay->key;
}

void report(const QString& line) { qCWarning(lcStorage).noquote() << logEscaped(line); }

void drainAtExit() { DefaultsWriter::finishOrGiveUp(QDeadlineTimer(kExitBoundMs)); }

class Queue {
public:
    ~Queue()
    {
        // Whatever is still queued is written before the thread goes.
        {
            std::unique_lock lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    QFuture<bool> enqueue(Job job)
    {
        job.promises.resize(1);
        QFuture<bool> future = job.promises.front().future();
        job.promises.front().start();
        {
            std::unique_lock lock(m_mutex);
            job.sequence = ++m_sequence;
            for (const QString& file : std::as_const(job.files))
                ++m_pendingFiles[file];
            if (job.overlay && !job.files.isEmpty())
                m_overlays[job.files.first()].insert(job.overlay->key, {job.sequence, job.overlay->value});
            if (!replaceWaiting(job))
                m_jobs.push_back(std::move(job));
            if (!m_thread.joinable()) {
                m_thread = std::thread([this] { run(); });
                // Drained as the application object goes, before the static objects a write may use are
                // destroyed; without one, the queue's own destructor drains it.
                if (QCoreApplication::instance())
                    qAddPostRoutine(&drainAtExit);
            }
        }
        m_wake.notify_one();
        return future;
    }

    std::optional<QVariant> pendingValue(const QString& file, const QString& key)
    {
        std::unique_lock lock(m_mutex);
        const auto values = m_overlays.constFind(file);
        if (values == m_overlays.cend())
            return std::nullopt;
        const auto value = values->constFind(key);
        if (value == values->cend())
            return std::nullopt;
        return value->value;
    }

    void waitForFile(const QString& file)
    {
        if (onWriterThread)
            return;
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return !m_pendingFiles.contains(file); });
    }

    DefaultsWriter::Unwritten waitForAllUntil(QDeadlineTimer deadline)
    {
        std::unique_lock lock(m_mutex);
        const auto done = [&] { return m_jobs.empty() && !m_busy; };
        if (!onWriterThread && deadline.isForever())
            m_idle.wait(lock, done);
        else if (!onWriterThread)
            m_idle.wait_until(lock, deadline.deadline<steady_clock>(), done);
        if (onWriterThread || done())
            return {};
        // The running write still counts in m_pendingFiles until it is settled.
        QStringList files = m_pendingFiles.keys();
        files.sort();
        return {int(m_jobs.size()) + (m_busy ? 1 : 0), files, m_waitingReason};
    }

private:
    // A write of one value that has not started yet takes the later value of the same key and keeps its
    // place in line: the queue holds each value once however often it changes, and what was queued after
    // its first write still lands after it (a launch mark never lands before the credit it follows).
    bool replaceWaiting(Job& job)
    {
        for (Job& waiting : m_jobs) {
            if (!sameValue(waiting, job))
                continue;
            for (auto& promise : waiting.promises)
                job.promises.push_back(std::move(promise));
            unpend(waiting);
            waiting = std::move(job);
            return true;
        }
        return false;
    }

    void run()
    {
        onWriterThread = true;
        std::unique_lock lock(m_mutex);
        milliseconds retry = kFirstRetry;
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to write
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            StorageOutcome outcome = job.write();
            // Under a root that was moved or deleted meanwhile it can never land, however long it waits;
            // the app says so itself as it quits.
            if (outcome.kind == StorageOutcome::Kind::Later &&
                !std::all_of(job.files.cbegin(), job.files.cend(), &DataRootGuard::allowsWrite))
                outcome = StorageOutcome::refused({});
            lock.lock();
            m_busy = false;
            if (outcome.kind == StorageOutcome::Kind::Later) {
                // First in line again, so nothing queued after it overtakes it.
                noteWaiting(job, outcome.reason);
                m_jobs.push_front(std::move(job));
                const auto retryAt = steady_clock::now() + retry;
                retry = std::min(retry * 2, kLongestRetry);
                m_wake.wait_until(lock, retryAt, [&] { return steady_clock::now() >= retryAt; });
                continue;
            }
            retry = kFirstRetry;
            noteDone(job, outcome);
            // Reads stop showing the queued value before anyone hears the outcome.
            unpend(job);
            lock.unlock();
            for (auto& promise : job.promises) {
                promise.addResult(outcome.kind == StorageOutcome::Kind::Written);
                promise.finish();
            }
            lock.lock();
            m_idle.notify_all();
        }
    }

    void noteWaiting(const Job& job, const QString& reason)
    {
        m_waitingReason = reason;
        if (!m_waitingSince)
            m_waitingSince = steady_clock::now();
        if (m_waitReported || steady_clock::now() - *m_waitingSince < milliseconds(g_reportBoundMs.load()))
            return;
        m_waitReported = true;
        report(QStringLiteral("%1 is not written yet and is tried again until it can be: %2")
                   .arg(job.files.value(0), reason));
    }

    void noteDone(const Job& job, const StorageOutcome& outcome)
    {
        m_waitingSince.reset();
        m_waitReported = false;
        m_waitingReason.clear();
        if (outcome.kind == StorageOutcome::Kind::Written) {
            for (const QString& file : job.files)
                m_refusalsReported.remove(file);
            return;
        }
        // A refusal without a reason has been reported where it was found.
        const QString file = job.files.value(0);
        if (outcome.reason.isEmpty() || m_refusalsReported.contains(file))
            return;
        m_refusalsReported.insert(file);
        const QString key = job.overlay ? job.overlay->key : QString();
        const QString what = key.isEmpty() ? QStringLiteral("what it held") : QStringLiteral("its stored ") + key;
        report(QStringLiteral("%1 keeps %2, as it cannot be written: %3").arg(file, what, outcome.reason));
    }

    // Written, refused or replaced, the job no longer stands between readers and the file.
    void unpend(const Job& job)
    {
        for (const QString& file : job.files) {
            auto count = m_pendingFiles.find(file);
            if (count != m_pendingFiles.end() && --*count <= 0)
                m_pendingFiles.erase(count);
        }
        if (!job.overlay || job.files.isEmpty())
            return;
        auto values = m_overlays.find(job.files.first());
        if (values == m_overlays.end())
            return;
        auto value = values->find(job.overlay->key);
        // A later queued value of the same key stays until its own write is done.
        if (value != values->end() && value->sequence == job.sequence)
            values->erase(value);
        if (values->isEmpty())
            m_overlays.erase(values);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::thread m_thread;
    bool m_busy = false;
    bool m_stopping = false;
    quint64 m_sequence = 0;
    QHash<QString, int> m_pendingFiles;
    QHash<QString, QHash<QString, PendingValue>> m_overlays;
    // The write first in line that cannot finish now: since when, why, and whether that was said.
    std::optional<steady_clock::time_point> m_waitingSince;
    QString m_waitingReason;
    bool m_waitReported = false;
    QSet<QString> m_refusalsReported;
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

} // namespace

QFuture<bool> DefaultsWriter::enqueue(QStringList files, std::function<StorageOutcome()> write,
                                      std::optional<Overlay> overlay)
{
    Job job;
    job.files = std::move(files);
    job.write = std::move(write);
    job.overlay = std::move(overlay);
    return queue().enqueue(std::move(job));
}

QFuture<bool> DefaultsWriter::enqueue(QStringList files, std::function<bool()> write, std::optional<Overlay> overlay)
{
    return enqueue(
        std::move(files),
        std::function<StorageOutcome()>([write = std::move(write)] {
            return write() ? StorageOutcome::written() : StorageOutcome::refused({});
        }),
        std::move(overlay));
}

std::optional<QVariant> DefaultsWriter::pendingValue(const QString& file, const QString& key)
{
    return queue().pendingValue(file, key);
}

void DefaultsWriter::waitForFile(const QString& file) { queue().waitForFile(file); }

void DefaultsWriter::waitForAll() { queue().waitForAllUntil(QDeadlineTimer(QDeadlineTimer::Forever)); }

DefaultsWriter::Unwritten DefaultsWriter::waitForAllUntil(QDeadlineTimer deadline)
{
    return queue().waitForAllUntil(deadline);
}

void DefaultsWriter::finishOrGiveUp(QDeadlineTimer deadline)
{
    const Unwritten unwritten = waitForAllUntil(deadline);
    if (unwritten.writes == 0)
        return;
    QString line = QStringLiteral("gave up waiting for %1 queued settings write(s), not written: %2")
                       .arg(unwritten.writes)
                       .arg(unwritten.files.isEmpty() ? QStringLiteral("no file named")
                                                      : unwritten.files.join(QStringLiteral(", ")));
    if (!unwritten.reason.isEmpty())
        line += QStringLiteral(" (%1)").arg(unwritten.reason);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                 qUtf8Printable(logEscaped(line)));
    std::fflush(stderr);
    std::_Exit(1);
}

void DefaultsWriter::setReportBound(std::chrono::milliseconds bound) { g_reportBoundMs = bound.count(); }

} // namespace platform
