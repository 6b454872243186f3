// The app refuses a deployment file it must not read: a FIFO (a blocking read would hang the start for
// good), a directory, or a file far larger than any deployment. It exits 1 with one line that names the
// file and says why, as it does for a missing file.
#include "TestRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <sys/stat.h>

namespace {
QString appProgram()
{
    return qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/src/app/BraskVPN");
}
} // namespace

class TestDeploymentFile : public QObject {
    Q_OBJECT
private slots:
    void refusedWithOneLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("is not a regular file");
        QTest::newRow("directory") << QStringLiteral("directory") << QStringLiteral("is not a regular file");
        QTest::newRow("2 MiB of JSON") << QStringLiteral("oversized") << QStringLiteral("is too large");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("cannot read deployment file");
    }
    void refusedWithOneLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestRoot root;
        const QString file = root.path() + QStringLiteral("/deployment.json");
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("oversized")) {
            // Valid JSON all the same: the size alone refuses it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("{\"relay_host_a\":\"127.0.37.1\",\"relay_host_b\":\"127.0.37.2\"" +
                      QByteArray(2 << 20, ' ') + "}");
        }

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRASKVPN_DEPLOYMENT"), file);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
        app.setProcessEnvironment(environment);
        app.start(appProgram(), {});
        // A start that opened the FIFO for reading would wait for a writer forever.
        const bool finished = app.waitForFinished(30000);
        if (!finished) {
            app.kill();
            app.waitForFinished(5000);
        }
        QVERIFY2(finished, "the app hung on its deployment file");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        const QStringList lines = errors.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^BraskVPN: ")));
        QVERIFY2(lines.size() == 1, qPrintable(errors));
        QVERIFY2(lines.first().contains(file) && lines.first().contains(reason), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestDeploymentFile)
#include "tst_deployment_file.moc"
