// The real BraskVPN executable when it cannot start: its lines say why, every outside value in them is
// escaped (nothing rewrites the terminal or forges a line of its own), and it exits non-zero.
#include "TestRoot.h"

#include "platform/LogText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <cerrno>

namespace {
constexpr int kFinishTimeoutMs = 30000;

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
        const QByteArray forged = "\x1b[31m:97\x1b]0;title\x07\nBraskVPN: forged line\r";
        QTest::newRow("DISPLAY") << forged << QByteArray() << QByteArray("xcb") << forged;
        QTest::newRow("WAYLAND_DISPLAY") << QByteArray() << forged << QByteArray("wayland") << forged;
        QTest::newRow("QT_QPA_PLATFORM") << QByteArray() << QByteArray() << "nosuch" + forged << "nosuch" + forged;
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
        for (const char control : {'\x1b', '\x07', '\r'})
            QVERIFY2(!run.errors.contains(control), run.errors.toPercentEncoding(" :/\n").constData());
        QVERIFY2(run.lines.size() >= 2, run.errors.constData());
        for (const QString& line : run.lines) {
            QVERIFY2(line.startsWith(QLatin1String("BraskVPN: ")), qPrintable(line));
            QVERIFY2(!line.startsWith(QLatin1String("BraskVPN: forged")), qPrintable(line));
        }
        QVERIFY2(run.lines.first().startsWith(QLatin1String("BraskVPN: cannot open a display (")),
                 qPrintable(run.lines.first()));
        QVERIFY2(run.lines.first().contains(platform::logEscaped(QString::fromLocal8Bit(forged))),
                 qPrintable(run.lines.first()));
        // Qt's own fatal message comes last, on one line of its own.
        QVERIFY2(run.lines.last().startsWith(QLatin1String("BraskVPN: Qt: ")) &&
                     run.lines.last().contains(QLatin1String("platform plugin")),
                 qPrintable(run.lines.last()));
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
