// The real BraskVPN executable when it cannot start: its lines say why, every outside value in them, and in
// what Qt said on the way, is escaped (nothing rewrites the terminal or forges a line of its own), and it
// exits non-zero.
#include "TestRoot.h"

#include "platform/LogText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <cerrno>

namespace {
constexpr int kFinishTimeoutMs = 30000;
// An outside value that carries terminal escapes and a line of its own.
const QByteArray kForged = "\x1b[31m:97\x1b]0;title\x07\nBraskVPN: forged line\r";

struct Run {
    int exitCode = -1;
    QStringList lines; // stderr, split at line ends
    QByteArray errors;
};

// Runs the app with `environment` added to this process's environment (an empty value removes a name).
Run runApp(const TestRoot& root, const QMap<QString, QByteArray>& environment)
{
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // Qt warns of a missing runtime folder of its own; that line is not the app's.
    processEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        if (it.value().isEmpty())
            processEnvironment.remove(it.key());
        else
            processEnvironment.insert(it.key(), QString::fromLocal8Bit(it.value()));
    }
    QProcess app;
    app.setProcessEnvironment(processEnvironment);
    app.start(qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/src/app/BraskVPN"), {});
    Run run;
    if (!app.waitForFinished(kFinishTimeoutMs)) {
        app.kill();
        app.waitForFinished(5000);
        return run;
    }
    run.errors = app.readAllStandardError();
    run.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    run.lines = QString::fromUtf8(run.errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// How the output of `run` could rewrite the terminal or forge a line of its own; empty when it cannot.
QString forgery(const Run& run)
{
    for (const char control : {'\x1b', '\x07', '\r'}) {
        if (run.errors.contains(control))
            return QStringLiteral("a raw control character in: ") +
                   QString::fromLatin1(run.errors.toPercentEncoding(" :/\n"));
    }
    for (const QString& line : run.lines) {
        if (line.startsWith(QLatin1String("BraskVPN: forged")))
            return QStringLiteral("a forged line: ") + line;
    }
    return {};
}
} // namespace

class TestStartupMessages : public QObject {
    Q_OBJECT
private slots:
    // A display variable that names no display, or a platform that does not exist: one line that quotes the
    // variables, then what Qt said, ending with its own fatal message.
    void noDisplaySaysWhyWithEveryValueEscaped_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("forged"); // the value that carries escapes and a line of its own
        QTest::newRow("DISPLAY") << kForged << QByteArray() << QByteArray("xcb") << kForged;
        QTest::newRow("WAYLAND_DISPLAY") << QByteArray() << kForged << QByteArray("wayland") << kForged;
        QTest::newRow("QT_QPA_PLATFORM") << QByteArray() << QByteArray() << "nosuch" + kForged << "nosuch" + kForged;
    }
    void noDisplaySaysWhyWithEveryValueEscaped()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, forged);
        TestRoot root;
        const Run run = runApp(root, {{QStringLiteral("DISPLAY"), display},
                                      {QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay},
                                      {QStringLiteral("QT_QPA_PLATFORM"), platform}});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(forgery(run).isEmpty(), qPrintable(forgery(run)));
        QVERIFY2(run.lines.size() >= 2, run.errors.constData());
        for (const QString& line : run.lines)
            QVERIFY2(line.startsWith(QLatin1String("BraskVPN: ")), qPrintable(line));
        QVERIFY2(run.lines.first().startsWith(QLatin1String("BraskVPN: cannot open a display (")),
                 qPrintable(run.lines.first()));
        QVERIFY2(run.lines.first().contains(platform::logEscaped(QString::fromLocal8Bit(forged))),
                 qPrintable(run.lines.first()));
        // Qt's own fatal message comes last, on one line of its own.
        QVERIFY2(run.lines.last().startsWith(QLatin1String("BraskVPN: Qt: ")) &&
                     run.lines.last().contains(QLatin1String("platform plugin")),
                 qPrintable(run.lines.last()));
    }

    // Qt cannot open the first platform of the list and starts on the next: what it said about the first
    // is passed on once the application object stands, escaped as when no platform starts. The damaged
    // runtime folder then ends the run, so the test sees the app get past the display.
    void fallbackPlatformPassesQtsWordsOnEscaped_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("quoted"); // the outside value Qt quotes in its warning
        QTest::newRow("DISPLAY names no display, then offscreen") << kForged << QByteArray("xcb;offscreen") << kForged;
        // Qt splits the platform list at ';' and ':' and lowers its case: a name that keeps its controls.
        const QByteArray name = "nosuch\x1b[2j\x07\nforged\r";
        QTest::newRow("no such platform, then offscreen") << QByteArray() << name + ";offscreen" << name;
    }
    void fallbackPlatformPassesQtsWordsOnEscaped()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, quoted);
        TestRoot root;
        QFile runFolder(root.path() + QStringLiteral("/run"));
        QVERIFY(runFolder.open(QIODevice::WriteOnly));
        const Run run = runApp(root, {{QStringLiteral("DISPLAY"), display},
                                      {QStringLiteral("WAYLAND_DISPLAY"), QByteArray()},
                                      {QStringLiteral("QT_QPA_PLATFORM"), platform}});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(!run.lines.isEmpty(), "no output");
        QVERIFY2(run.lines.last().startsWith(QLatin1String("BraskVPN: cannot create ")), qPrintable(run.lines.last()));
        QVERIFY2(forgery(run).isEmpty(), qPrintable(forgery(run)));
        // Qt's message is trimmed at its ends with its line end.
        const QString escaped = platform::logEscaped(QString::fromLocal8Bit(quoted).trimmed());
        QVERIFY2(std::any_of(run.lines.cbegin(), run.lines.cend(),
                             [&](const QString& line) { return line.contains(escaped); }),
                 run.errors.toPercentEncoding(" :/\n").constData());
    }

    // The runtime folder cannot be made inside the data root: the line names it and gives the system's reason.
    void runtimeFolderFailureGivesTheReason_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("error");
        QTest::newRow("a file where the folder belongs") << QStringLiteral("file") << ENOTDIR;
        QTest::newRow("a root name longer than a file name may be") << QStringLiteral("long name") << ENAMETOOLONG;
    }
    void runtimeFolderFailureGivesTheReason()
    {
        QFETCH(QString, damage);
        QFETCH(int, error);
        TestRoot root;
        QString dataRoot = root.path();
        if (damage == QLatin1String("file")) {
            QFile file(dataRoot + QStringLiteral("/run"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            dataRoot += QLatin1Char('/') + QString(300, QLatin1Char('n'));
        }
        const Run run = runApp(root, {{QStringLiteral("BRASKVPN_ROOT"), QFile::encodeName(dataRoot)}});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines, QStringList(QStringLiteral("BraskVPN: cannot create %1/run: %2")
                                            .arg(platform::logEscaped(dataRoot), qt_error_string(error))));
    }
};

QTEST_GUILESS_MAIN(TestStartupMessages)
#include "tst_startup_messages.moc"
