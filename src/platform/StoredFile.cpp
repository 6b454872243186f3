#include "platform/StoredFile.h"

#include "platform/LogText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStoredFile, "braskvpn.storage")

namespace platform::StoredFile {

namespace {
using std::chrono::steady_clock;

// How long the window waits for a read before it takes the last known contents: about a frame.
constexpr std::chrono::milliseconds kWindowWait(20);

Contents readNow(const QString& path)
{
    // Non-blocking, so a FIFO (or a device) is opened without waiting for a writer, then refused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Contents::State::Missing : Contents::State::Failed, {}, errno};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        static std::mutex reportedMutex;
        static QSet<QString> reported;
        std::lock_guard lock(reportedMutex);
        if (!reported.contains(path)) {
            reported.insert(path);
            qCWarning(lcStoredFile).noquote()
                << logEscaped(QStringLiteral("%1 is not a regular file; it is neither read nor replaced").arg(path));
        }
        return {Contents::State::Refused, {}, EINVAL};
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return {Contents::State::Failed, {}, error};
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return {Contents::State::Present, bytes};
}

struct Pending {
    bool done = false;
    Contents result;
    quint64 generation = 0;
    steady_clock::time_point started;
};

struct Known {
    std::optional<Contents> last;
    quint64 generation = 0; // moves on with every write this process makes
    std::shared_ptr<Pending> pending;
};

// Never destroyed: a read stuck on a hung disk may still finish while the process ends.
struct Store {
    std::mutex mutex;
    std::condition_variable finished;
    QHash<QString, Known> files;
};
Store& store()
{
    static auto* instance = new Store;
    return *instance;
}

// A read that started before this process wrote the file tells nothing newer than that write.
void settle(Store& s, const QString& path, const Contents& contents, quint64 generation)
{
    Known& known = s.files[path];
    if (known.generation == generation)
        known.last = contents;
}

thread_local int t_patience = 0;

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}

std::shared_ptr<Pending> startRead(Store& s, const QString& path, Known& known)
{
    auto pending = std::make_shared<Pending>();
    pending->generation = known.generation;
    pending->started = steady_clock::now();
    known.pending = pending;
    std::thread([&s, path, pending] {
        const Contents contents = readNow(path);
        std::lock_guard lock(s.mutex);
        pending->done = true;
        pending->result = contents;
        Known& known = s.files[path];
        if (known.pending == pending)
            known.pending.reset();
        settle(s, path, contents, pending->generation);
        s.finished.notify_all();
    }).detach();
    return pending;
}
} // namespace

Contents read(const QString& path)
{
    Store& s = store();
    if (!onWindowThread()) {
        quint64 generation = 0;
        {
            std::lock_guard lock(s.mutex);
            generation = s.files[path].generation;
        }
        const Contents contents = readNow(path);
        std::lock_guard lock(s.mutex);
        settle(s, path, contents, generation);
        return contents;
    }
    std::unique_lock lock(s.mutex);
    Known& known = s.files[path];
    // One read of a file at a time: one stuck on a hung disk is not joined by another each frame.
    const std::shared_ptr<Pending> pending = known.pending ? known.pending : startRead(s, path, known);
    const auto done = [&pending] { return pending->done; };
    if (t_patience > 0)
        s.finished.wait(lock, done);
    else
        s.finished.wait_until(lock, pending->started + kWindowWait, done);
    const Known& now = s.files[path];
    if (pending->done && now.generation == pending->generation)
        return pending->result;
    if (now.last)
        return *now.last;
    return {Contents::State::Failed, {}, ETIMEDOUT};
}

Patience::Patience() { ++t_patience; }
Patience::~Patience() { --t_patience; }

void remember(const QString& path, std::optional<QByteArray> bytes)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Known& known = s.files[path];
    ++known.generation;
    known.last = bytes ? Contents{Contents::State::Present, *bytes} : Contents{Contents::State::Missing, {}};
}

} // namespace platform::StoredFile
