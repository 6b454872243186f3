// A second process on the app group's defaults, standing in for the tunnel extension.
//   braskvpn_defaults_peer read
//       prints the settings mirror as one JSON line; values keep their stored type, missing ones are null
//   braskvpn_defaults_peer write <prefix> <count>
//       waits for a line on stdin (so concurrent writers start together), then writes <prefix><i> = i
//       for i in [0, count), one write each; exits 1 when any write fails
//   braskvpn_defaults_peer queue <prefix> <count>
//       queues the same writes for the defaults writer thread and returns from main at once: what is
//       still queued must be written before the process ends
//   braskvpn_defaults_peer queue-suites <prefix> <count>
//       queues "value" = i for the suite <prefix><i>, i in [0, count), and returns from main once the first
//       of them is written (whatever a write sets up on first use then exists before main returns)
//   braskvpn_defaults_peer hold-lock <file>
//       takes an exclusive flock on <file> (made if missing), says "held" and keeps it until stdin closes
//   braskvpn_defaults_peer queue-stuck <suite>
//       queues a write of <suite> behind one that never ends, then finishes the queue with a deadline
//       that has already passed, as a quitting app whose writes hang does; returns 0 only if that returns
// BRASKVPN_ROOT from the environment selects the store.
#include "platform/AppGroupContainer.h"
#include "platform/DefaultsWriter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

int readMirror()
{
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    if (!shared)
        return 2;
    QJsonObject out;
    for (const char* key : {"selectedDNS", "bypassRussianSites", "killSwitch", "autoConnect", "selectedLanguage"}) {
        const QVariant value = shared->object(QLatin1String(key));
        out.insert(QLatin1String(key), value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue());
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

int writeKeys(const QString& prefix, qint64 count)
{
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    if (!shared || count <= 0)
        return 2;
    std::string go;
    std::getline(std::cin, go);
    for (qint64 i = 0; i < count; ++i) {
        if (!shared->setInteger(prefix + QString::number(i), i))
            return 1;
    }
    return 0;
}

int queueKeys(const QString& prefix, qint64 count)
{
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    if (!shared || count <= 0)
        return 2;
    for (qint64 i = 0; i < count; ++i)
        shared->setValueLater(prefix + QString::number(i), i);
    return 0;
}

int queueSuites(const QString& prefix, qint64 count)
{
    if (count <= 0)
        return 2;
    for (qint64 i = 0; i < count; ++i) {
        const auto suite = platform::UserDefaults::suite(prefix + QString::number(i));
        if (!suite)
            return 2;
        QFuture<bool> queued = suite->setValueLater(QStringLiteral("value"), i);
        if (i == 0)
            queued.waitForFinished();
    }
    return 0;
}

int holdLock(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 2;
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int queueStuck(const QString& name)
{
    const auto suite = platform::UserDefaults::suite(name);
    if (!suite)
        return 2;
    // Never ends: the process has to end without it.
    platform::DefaultsWriter::enqueue({suite->filePath()}, [] {
        for (;;)
            ::pause();
        return true;
    });
    suite->setValueLater(QStringLiteral("value"), 1);
    platform::DefaultsWriter::finishOrGiveUp(QDeadlineTimer(0));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("read"))
        return readMirror();
    if (args.size() == 4 && args[1] == QLatin1String("write"))
        return writeKeys(args[2], args[3].toLongLong());
    if (args.size() == 4 && args[1] == QLatin1String("queue"))
        return queueKeys(args[2], args[3].toLongLong());
    if (args.size() == 4 && args[1] == QLatin1String("queue-suites"))
        return queueSuites(args[2], args[3].toLongLong());
    if (args.size() == 3 && args[1] == QLatin1String("hold-lock"))
        return holdLock(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("queue-stuck"))
        return queueStuck(args[2]);
    std::fprintf(stderr, "usage: braskvpn_defaults_peer read | write <prefix> <count> | queue <prefix> <count> | "
                         "queue-suites <prefix> <count> | hold-lock <file> | queue-stuck <suite>\n");
    return 2;
}
