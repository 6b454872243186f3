#include "platform/DefaultsWriter.h"

#include "platform/LogText.h"

#include <QCoreApplication>
#include <QHash>
#include <QPromise>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

thread_local bool onWriterThread = false;

struct Job {
    QStringList files;
    std::function<bool()> write;
    std::optional<DefaultsWriter::Overlay> overlay;
    quint64 sequence = 0;
    QPromise<bool> promise;
};

struct PendingValue {
    quint64 sequence = 0;
    QVariant value;
};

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
        QFuture<bool> future = job.promise.future();
        job.promise.start();
        {
            std::unique_lock lock(m_mutex);
            job.sequence = ++m_sequence;
            for (const QString& file : std::as_const(job.files))
                ++m_pendingFiles[file];
            if (job.overlay && !job.files.isEmpty())
                m_overlays[job.files.first()].insert(job.overlay->key, {job.sequence, job.overlay->value});
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable()) {
                m_thread = std::thread([this] { run(); });
                // Drained as the application object goes, before the static objects a write may use are
                // destroyed; without one, the queue's own destructor drains it.
                if (QCoreApplication::instance())
                    qAddPostRoutine(&DefaultsWriter::waitForAll);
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
            m_idle.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), done);
        if (onWriterThread || done())
            return {};
        // The running write still counts in m_pendingFiles until it is settled.
        QStringList files = m_pendingFiles.keys();
        files.sort();
        return {int(m_jobs.size()) + (m_busy ? 1 : 0), files};
    }

private:
    void run()
    {
        onWriterThread = true;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to write
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            const bool written = job.write();
            lock.lock();
            // Reads stop showing the queued value before anyone hears the outcome.
            settle(job);
            lock.unlock();
            job.promise.addResult(written);
            job.promise.finish();
            lock.lock();
            m_busy = false;
            m_idle.notify_all();
        }
    }

    // Written or refused, the job no longer stands between readers and the file.
    void settle(const Job& job)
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
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

} // namespace

QFuture<bool> DefaultsWriter::enqueue(QStringList files, std::function<bool()> write, std::optional<Overlay> overlay)
{
    Job job;
    job.files = std::move(files);
    job.write = std::move(write);
    job.overlay = std::move(overlay);
    return queue().enqueue(std::move(job));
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
    const QString files = unwritten.files.isEmpty() ? QStringLiteral("no file named")
                                                    : unwritten.files.join(QStringLiteral(", "));
    const QString line = QStringLiteral("gave up waiting for %1 queued settings write(s), not written: %2")
                             .arg(unwritten.writes)
                             .arg(files);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                 qUtf8Printable(logEscaped(line)));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace platform
