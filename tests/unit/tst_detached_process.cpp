// A program started detached: not our child, its output appended to the file it is given, and a program
// that cannot be started reported with the reason.
#include "platform/DetachedProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Returns an empty array when the file cannot be opened, so the QTRY check below simply keeps
// polling until the output shows up.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestDetachedProcess : public QObject {
    Q_OBJECT
private slots:
    // The log already holds a line, and the child's output must follow that line rather than
    // replace it.
    void outputIsAppendedAndTheParentIsNotUs() {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("out.log"));
        QFile earlier(output);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier run\n") > 0);
        earlier.close();

        QString error;
        QVERIFY2(platform::startDetached(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("echo parent $PPID; echo done >&2")},
                                         output, &error),
                 qPrintable(error));
        // Polls until the line sent to stderr appears, because the detached child runs on its own
        // schedule.
        QTRY_VERIFY(contents(output).endsWith("done\n"));
        const QByteArray text = contents(output);
        QVERIFY2(text.startsWith("earlier run\nparent "), text.constData());
        // The shell reports a parent other than this test process, so the program was not started
        // as our direct child.
        QVERIFY2(!text.contains("parent " + QByteArray::number(::getpid()) + '\n'), text.constData());
    }

    void aProgramThatCannotStartIsAnError() {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!platform::startDetached(dir.filePath(QStringLiteral("missing")), {},
                                         dir.filePath(QStringLiteral("out.log")), &error));
        // The reason reported for the missing program ends with the system's text for ENOENT.
        QVERIFY2(error.endsWith(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDetachedProcess)
#include "tst_detached_process.moc"
