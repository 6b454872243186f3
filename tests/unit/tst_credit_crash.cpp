#include "TestRoot.h"
#include "platform/Keychain.h"
#include "services/TimeManager.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

class TestCreditCrash : public QObject {
    Q_OBJECT

private slots:
    void creditSurvivesKillsAtRandomMoments() {
        const QString saver =
            qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/tests/creditcrash/credit-saver");
        QVERIFY2(QFileInfo(saver).isExecutable(), qPrintable(saver));
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);

        // Several devices, so the first launch is cut short as well as the saves that follow it.
        int restartsRead = 0;
        for (int device = 0; device < 6; ++device) {
            TestRoot root;
            QSet<QString> saved{TimeManager::doubleText(TimeManager::kFirstLaunchGrant)};
            for (int run = 1; run <= 10; ++run) {
                QProcess process;
                process.setProgram(saver);
                process.setArguments({QString::number(run)});
                QSignalSpy finished(&process, &QProcess::finished);
                QByteArray output;
                // Killed either at a random moment of the restore (a few ms after "starting") or after
                // a random number of announced saves.
                const bool duringRestore = random.bounded(2) == 0;
                const int delayMs = int(random.bounded(10));
                const int lines = 2 + int(random.bounded(60));
                bool timerSet = false;
                connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
                    output += process.readAllStandardOutput();
                    if (duringRestore && !timerSet) {
                        timerSet = true;
                        QTimer::singleShot(delayMs, &process, [&] { process.kill(); });
                    } else if (!duringRestore && output.count('\n') >= lines) {
                        process.kill();
                    }
                });
                process.start();
                QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
                QVERIFY(finished.wait(10000));
                output += process.readAllStandardOutput();

                // A cut-off last line was never followed by a save.
                QList<QByteArray> said = output.split('\n');
                said.removeLast();
                for (const QByteArray& line : said) {
                    if (line.startsWith("loaded ")) {
                        const QString value = QString::fromUtf8(line.mid(7));
                        QVERIFY2(
                            saved.contains(value),
                            qPrintable(
                                QStringLiteral("device %1 run %2 read %3").arg(device).arg(run).arg(value)));
                        ++restartsRead;
                    } else if (line != "starting") {
                        QVERIFY(line.startsWith("saving "));
                        saved.insert(QString::fromUtf8(line.mid(7)));
                    }
                }
            }
            // What is left on disk reads back as one of the saved values, too.
            TimeManager manager;
            QVERIFY(saved.contains(TimeManager::doubleText(manager.remainingTime())));
        }
        QVERIFY(restartsRead > 0);
    }
};

QTEST_GUILESS_MAIN(TestCreditCrash)
#include "tst_credit_crash.moc"
