// Reading the deployment file: each outcome says what is wrong with the file in words of its own, and
// whichever way the read ends, no descriptor stays open behind it.
#include "TestRoot.h"
#include "platform/Deployment.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

namespace {
// Counts this process's open descriptors by listing /proc/self/fd; the listing opens a descriptor
// of its own, but it does so on both of the calls compared, so the extra one cancels out.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}
} // namespace

class TestDeploymentReader : public QObject {
    Q_OBJECT
private slots:
    void eachOutcomeSaysWhyAndLeavesNoDescriptorOpen_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<fifo>", "<directory>" and "<missing>" make no plain file
        QTest::addColumn<QString>("error");      // empty for a file that reads
        QTest::newRow("object") << QByteArray(R"({"relay_host_a":"127.0.38.1","relay_host_b":"127.0.38.2"})")
                                << QString();
        QTest::newRow("object without relays") << QByteArray("{}") << QStringLiteral("names no relay hosts");
        QTest::newRow("array") << QByteArray(R"([{"relay_host_a":"127.0.38.1"}])")
                               << QStringLiteral("holds a JSON array; a JSON object is expected");
        QTest::newRow("empty array") << QByteArray("[]")
                                     << QStringLiteral("holds a JSON array; a JSON object is expected");
        QTest::newRow("not JSON") << QByteArray("relay_host_a = 127.0.38.1")
                                  << QStringLiteral("is not a JSON object: ");
        // Both rows fail JSON parsing, so only the text up to the colon is matched and whatever
        // follows it is not checked.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("is not a JSON object: ");
        QTest::newRow("cut short") << QByteArray(R"({"relay_host_a":)") << QStringLiteral("is not a JSON object: ");
        QTest::newRow("FIFO") << QByteArray("<fifo>") << QStringLiteral("is not a regular file");
        QTest::newRow("directory") << QByteArray("<directory>") << QStringLiteral("is not a regular file");
        QTest::newRow("missing") << QByteArray("<missing>") << QStringLiteral("cannot read deployment file");
    }
    // Each row builds deployment.json in a fresh root and points BRASKVPN_DEPLOYMENT at it; load
    // must leave the descriptor count unchanged, record the path it read, and either succeed or
    // give an error naming both the file and the row's reason.
    void eachOutcomeSaysWhyAndLeavesNoDescriptorOpen()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        TestRoot root;
        const QString file = root.path() + QStringLiteral("/deployment.json");
        if (content == "<fifo>") {
            // The FIFO exists at the path but is not a regular file, and the reader is expected to
            // turn it away with that reason.
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        } else if (content == "<directory>") {
            // mkpath puts a directory where the file is expected.
            QVERIFY(QDir().mkpath(file));
        } else if (content != "<missing>") {
            QFile out(file);
            // The whole content must be written; the empty row leaves a zero-length file.
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        }
        // The variable stays set for the rest of the run, and each row sets it again before
        // loading.
        qputenv("BRASKVPN_DEPLOYMENT", QFile::encodeName(file));

        // Counting right before and right after load means that only descriptors load opened and
        // left open can change the number.
        const int before = openDescriptors();
        const platform::Deployment deployment = platform::Deployment::load();
        QCOMPARE(openDescriptors(), before);

        QCOMPARE(deployment.sourcePath, file);
        if (error.isEmpty()) {
            QVERIFY2(deployment.isValid(), qPrintable(deployment.error));
            // Only relay host B is compared for the valid row.
            QCOMPARE(deployment.relayHostB, QStringLiteral("127.0.38.2"));
        } else {
            QVERIFY2(deployment.error.contains(file) && deployment.error.contains(error), qPrintable(deployment.error));
        }
    }
};

QTEST_GUILESS_MAIN(TestDeploymentReader)
#include "tst_deployment_reader.moc"
