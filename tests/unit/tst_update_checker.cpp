// The update check: the version comparison, and the whole check against a loopback HTTPS server that
// presents certificates of a test authority (tests/fixtures/tls, test-only).
#include "TestRoot.h"
#include "VersionServer.h"
#include "platform/BundleInfo.h"
#include "services/SafeUrl.h"
#include "services/UpdateChecker.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTimer>
#include <QtTest>

namespace {

// Thin wrapper so the tests here can name fixture files without the VersionServer prefix.
QString fixture(const QString& name)
{
    return VersionServer::fixture(name);
}

// The default download URL is the one policyApplied expects back; policyApplied also shows this
// body reports latest_version 3.1.4.
QByteArray policy(const QString& minimum, const QString& download = QStringLiteral("https://downloads.example/app"))
{
    return VersionServer::policy(minimum, download);
}

// Snapshot of the three checker getters, taken once its check has finished.
struct Outcome {
    bool updateRequired;
    QString latestVersion;
    QUrl downloadURL;
};

} // namespace

// Stands in for the browser: records what would have been opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Must be a slot: QDesktopServices calls the handler by the method name "open".
    void open(const QUrl& url) { opened.append(url); }
};

class TestUpdateChecker : public QObject {
    Q_OBJECT

private:
    // Runs one check against `server` with a deployment that trusts the test authority (or not).
    Outcome check(VersionServer& server, bool trustTestAuthority = true, int timeoutMs = 5000)
    {
        // Each check gets a fresh TestRoot, so deployment, trust and timeout never carry over
        // between calls.
        TestRoot root;
        QJsonObject deployment{{"web_server_host", server.hostAndPort()}, {"update_check_timeout_ms", timeoutMs}};
        if (trustTestAuthority)
            deployment.insert("extra_ca_file", fixture("test-ca.pem"));
        root.writeDeployment(QStringLiteral("127.0.46.10"), QStringLiteral("127.0.46.11"), deployment);
        UpdateChecker checker;
        // waitFor runs the event loop until the coroutine ends, which lets the server in this
        // thread answer.
        QCoro::waitFor(checker.checkForUpdate());
        return {checker.updateRequired(), checker.latestVersion(), checker.downloadURL()};
    }

    QUrl defaultDownload(const VersionServer& server) const { return QUrl("https://" + server.hostAndPort()); }

    // The state a check leaves when it applied nothing: not required, no latest version, default
    // download URL.
    void verifyUnchanged(const Outcome& outcome, const VersionServer& server)
    {
        QCOMPARE(outcome.updateRequired, false);
        QCOMPARE(outcome.latestVersion, QString());
        QCOMPARE(outcome.downloadURL, defaultDownload(server));
    }

private slots:
    // Rows pin the splitting rule: pieces between stops count only if the whole piece is an ASCII
    // decimal with an optional sign that fits in 64 bits; other pieces are dropped and later ones
    // move up, e.g. "2.0-beta" gives {2} and "1. 2" gives {1}.
    void versionComponents_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        QTest::newRow("plain") << "1.2.3" << L{1, 2, 3};
        QTest::newRow("letters dropped, rest moves up") << "1.x.3" << L{1, 3};
        QTest::newRow("letter before digits") << "x1.2" << L{2};
        QTest::newRow("suffix") << "2.0-beta" << L{2};
        QTest::newRow("doubled stop") << "1..2" << L{1, 2};
        QTest::newRow("leading and trailing stops") << ".1.2." << L{1, 2};
        QTest::newRow("plus sign") << "+1.2" << L{1, 2};
        QTest::newRow("leading zero") << "1.02" << L{1, 2};
        QTest::newRow("negative piece") << "1.-1" << L{1, -1};
        QTest::newRow("space before digits") << "1. 2" << L{1};
        QTest::newRow("trailing space") << "1.2 " << L{1};
        QTest::newRow("beyond 64 bits") << "1.9223372036854775808" << L{1};
        QTest::newRow("64-bit extremes") << "9223372036854775807.-9223372036854775808"
                                         << L{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        QTest::newRow("signs alone") << "+.-.+-1" << L{};
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("1.\u0663") << L{1};
        QTest::newRow("empty") << "" << L{};
    }

    void versionComponents()
    {
        QFETCH(QString, version);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(UpdateChecker::versionComponents(version), expected);
    }

    // isVersion(installed, minimum) is true only when installed is lower; missing components count
    // as 0, so "1.2" equals "1.2.0", and "beta" yields no components, which ties with "0.0".
    void isVersionLowerThan_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("lower");
        QTest::newRow("1.2 vs 1.2.0") << "1.2" << "1.2.0" << false;
        QTest::newRow("1.2 vs 1.2.1") << "1.2" << "1.2.1" << true;
        QTest::newRow("1.10 vs 1.9, numbers not text") << "1.10" << "1.9" << false;
        QTest::newRow("1.9 vs 1.10") << "1.9" << "1.10" << true;
        QTest::newRow("2.0 vs 2.0-beta") << "2.0" << "2.0-beta" << false;
        QTest::newRow("1.x.3 reads as 1.3") << "1.x.3" << "1.4" << true;
        QTest::newRow("x1.2 reads as 2") << "x1.2" << "2.0.1" << true;
        QTest::newRow("1.02 equals 1.2") << "1.02" << "1.2" << false;
        QTest::newRow("1.-1 below 1") << "1.-1" << "1" << true;
        QTest::newRow("empty minimum") << "1.0" << "" << false;
        QTest::newRow("zero vs minimum without digits") << "0.0" << "beta" << false;
        QTest::newRow("equal") << "4.5.6" << "4.5.6" << false;
        QTest::newRow("higher") << "4.5.7" << "4.5.6" << false;
    }

    void isVersionLowerThan()
    {
        QFETCH(QString, installed);
        QFETCH(QString, minimum);
        QFETCH(bool, lower);
        QCOMPARE(UpdateChecker::isVersion(installed, minimum), lower);
    }

    // The policy body is applied whatever the status: a 500 with a high minimum still requires an
    // update, a 404 with a low one does not.
    void policyApplied_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("required");
        QTest::newRow("below the minimum") << 200 << "999.0" << true;
        // The app's own short version as the minimum must not count as lower.
        QTest::newRow("at the minimum") << 200 << platform::BundleInfo::shortVersion() << false;
        QTest::newRow("status 500 with a policy body") << 500 << "999.0" << true;
        QTest::newRow("status 404 with a policy body") << 404 << "0.1" << false;
        // Statuses an HTTP stack may file as protocol or proxy errors still carry an answer.
        QTest::newRow("status 400 with a policy body") << 400 << "999.0" << true;
        QTest::newRow("status 407 with a policy body") << 407 << "999.0" << true;
        QTest::newRow("status 418 with a policy body") << 418 << "999.0" << true;
    }

    // Beyond the result, checks that exactly one request was made and what its request line and
    // headers were.
    void policyApplied()
    {
        QFETCH(int, status);
        QFETCH(QString, minimum);
        QFETCH(bool, required);
        VersionServer server;
        server.status = status;
        server.body = policy(minimum);
        const Outcome outcome = check(server);
        QCOMPARE(outcome.updateRequired, required);
        QCOMPARE(outcome.latestVersion, QStringLiteral("3.1.4"));
        QCOMPARE(outcome.downloadURL, QUrl("https://downloads.example/app"));

        QCOMPARE(server.requests.size(), 1);
        const QByteArray head = server.requests.first();
        // On failure QVERIFY2 prints the whole request head.
        QVERIFY2(head.startsWith("GET /api/version.json HTTP/1.1\r\n"), head.constData());
        QVERIFY2(head.contains("\r\nUser-Agent: BraskVPN-UpdateChecker/1.0"), head.constData());
        QVERIFY2(head.contains("\r\nCache-Control: no-cache"), head.constData());
    }

    // Each body must leave the checker's state as verifyUnchanged expects, whatever its minimum.
    void unusableBodiesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>Internal error</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[{\"latest_version\":\"1\",\"minimum_required\":\"9\",\"download_url\":\"https://a.example\"}]");
        QTest::newRow("missing download_url") << QByteArray("{\"latest_version\":\"1\",\"minimum_required\":\"999\"}");
        QTest::newRow("number for a version") << QByteArray("{\"latest_version\":\"1\",\"minimum_required\":999,\"download_url\":\"https://a.example\"}");
        QTest::newRow("null for a required key") << QByteArray("{\"latest_version\":null,\"minimum_required\":\"999\",\"download_url\":\"https://a.example\"}");
        QTest::newRow("notes not a string") << QByteArray("{\"latest_version\":\"1\",\"minimum_required\":\"999\",\"download_url\":\"https://a.example\",\"release_notes_en\":[\"x\"]}");
        QByteArray large = policy("999.0");
        // Padding goes in right after the opening brace, so the body stays a valid policy object
        // and only its size, over kMaxBodyBytes, can reject it.
        large.insert(1, "\"padding\":\"" + QByteArray(UpdateChecker::kMaxBodyBytes, 'x') + "\",");
        QTest::newRow("larger than the limit") << large;
    }

    void unusableBodiesChangeNothing()
    {
        QFETCH(QByteArray, body);
        VersionServer server;
        server.body = body;
        verifyUnchanged(check(server), server);
        QCOMPARE(server.requests.size(), 1);
    }

    // A null release note and unknown keys still decode, unlike a null required key in the rows
    // above.
    void optionalNotesAndExtraKeysDecode()
    {
        VersionServer server;
        server.body = "{\"latest_version\":\"3.1.4\",\"minimum_required\":\"999\",\"download_url\":\"https://a.example/x\","
                      "\"release_notes_ru\":null,\"release_notes_en\":\"Faster\",\"channel\":7}";
        const Outcome outcome = check(server);
        QVERIFY(outcome.updateRequired);
        QCOMPARE(outcome.downloadURL, QUrl("https://a.example/x"));
    }

    // Each value is refused as a download URL, while the rest of the policy still takes effect.
    void onlyWebAddressesBecomeTheDownloadUrl_data()
    {
        QTest::addColumn<QString>("download");
        QTest::newRow("empty") << "";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("plain http") << "http://downloads.example/app";
        QTest::newRow("relative") << "/download";
        QTest::newRow("no host") << "https:///download";
        QTest::newRow("space inside") << "https://downloads.example/a b";
    }

    void onlyWebAddressesBecomeTheDownloadUrl()
    {
        QFETCH(QString, download);
        VersionServer server;
        server.body = policy("999.0", download);
        const Outcome outcome = check(server);
        // The rest of the policy still applies.
        QVERIFY(outcome.updateRequired);
        QCOMPARE(outcome.latestVersion, QStringLiteral("3.1.4"));
        QCOMPARE(outcome.downloadURL, defaultDownload(server));
        // Ties the checker's filter to SafeUrl: every refused value also fails parseWebUrl.
        QVERIFY(!SafeUrl::parseWebUrl(download));
    }

    // The first server is signed by the test authority but the deployment omits it; the second is
    // self-signed while the authority is trusted. Neither may apply its policy.
    void untrustedServersChangeNothing()
    {
        VersionServer signedByTestAuthority;
        signedByTestAuthority.body = policy("999.0");
        verifyUnchanged(check(signedByTestAuthority, /*trustTestAuthority=*/false), signedByTestAuthority);

        VersionServer selfSigned(QStringLiteral("self-signed"));
        selfSigned.body = policy("999.0");
        verifyUnchanged(check(selfSigned), selfSigned);
        // The request is only sent after the certificate check passes.
        QVERIFY(selfSigned.requests.isEmpty()); // nothing was sent over the unverified connection
    }

    void silentServerTimesOut()
    {
        VersionServer server;
        server.silent = true;
        // The 300 ms timeout ends the check, since the server never answers.
        verifyUnchanged(check(server, true, 300), server);
        QCOMPARE(server.requests.size(), 1); // it was asked and never answered
    }

    // A policy that arrives after too many header bytes, or too slowly for one deadline over the whole
    // exchange, is never applied: each would otherwise hold memory or the check without end.
    void hostileServersChangeNothing_data()
    {
        QTest::addColumn<qsizetype>("extraHeaderBytes");
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<int>("timeoutMs");
        // The cap row adds exactly kMaxHeaderBytes, and the status line and headers push it over;
        // the trickle row's 25 ms gaps each fit within 400 ms, but the whole body does not.
        QTest::newRow("header flood") << qsizetype(1 << 20) << 0 << 60000;
        QTest::newRow("header bytes just over the cap") << qsizetype(UpdateChecker::kMaxHeaderBytes) << 0 << 60000;
        QTest::newRow("a byte at a time, each within the timeout") << qsizetype(0) << 25 << 400;
    }

    void hostileServersChangeNothing()
    {
        QFETCH(qsizetype, extraHeaderBytes);
        QFETCH(int, trickleMs);
        QFETCH(int, timeoutMs);
        VersionServer server;
        server.body = policy("999.0");
        server.extraHeaderBytes = extraHeaderBytes;
        server.trickleMs = trickleMs;
        verifyUnchanged(check(server, true, timeoutMs), server);
        QCOMPARE(server.requests.size(), 1);
    }

    // The same servers within the limits are heard.
    void headersAndPacingWithinTheLimitsAreFine()
    {
        VersionServer server;
        server.body = policy("999.0");
        // Half the cap leaves room for the status line and the normal headers.
        server.extraHeaderBytes = UpdateChecker::kMaxHeaderBytes / 2;
        QVERIFY(check(server).updateRequired);

        VersionServer slow;
        slow.body = policy("999.0");
        slow.trickleMs = 1;
        // One byte per millisecond fits comfortably within a 30 s deadline.
        QVERIFY(check(slow, true, 30000).updateRequired);
    }

    // A checker that goes away mid-check stops the exchange.
    void destroyingTheCheckerEndsTheExchange()
    {
        VersionServer server;
        server.silent = true;
        TestRoot root;
        // A silent server and a 600000 ms timeout leave destroying the checker as the only way the
        // exchange can end within the test.
        root.writeDeployment(QStringLiteral("127.0.46.10"), QStringLiteral("127.0.46.11"),
                             QJsonObject{{"web_server_host", server.hostAndPort()},
                                         {"extra_ca_file", fixture("test-ca.pem")},
                                         {"update_check_timeout_ms", 600000}});
        auto checker = std::make_unique<UpdateChecker>();
        QCoro::Task<> task = checker->checkForUpdate();
        // Waits until the request has arrived, so destroying the checker interrupts a live
        // exchange.
        QTRY_COMPARE(server.requests.size(), 1);
        checker.reset();
        QTRY_COMPARE(server.closedByPeer, 1);
        // The task must still finish after its checker is gone, or this wait would not return.
        QCoro::waitFor(std::move(task));
    }

    void openingRefusesAllButWebAddresses()
    {
        UrlRecorder handler;
        // Routes every URL with these schemes to the recorder instead of a real handler.
        for (const char* scheme : {"https", "http", "file", "javascript"})
            QDesktopServices::setUrlHandler(scheme, &handler, "open");

        QVERIFY(SafeUrl::openWebUrl(QUrl("https://downloads.example/app")));
        QVERIFY(!SafeUrl::openWebUrl(QUrl("http://downloads.example/app")));
        QVERIFY(!SafeUrl::openWebUrl(QUrl("file:///etc/passwd")));
        QVERIFY(!SafeUrl::openWebUrl(QUrl("javascript:alert(1)")));
        QVERIFY(!SafeUrl::openWebUrl(QUrl()));
        // Only the https URL reached a handler, so refused URLs were never handed to
        // QDesktopServices.
        QCOMPARE(handler.opened, QList<QUrl>{QUrl("https://downloads.example/app")});
        // The recorder lives on this stack frame, so the handlers are removed before it is
        // destroyed.
        for (const char* scheme : {"https", "http", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
};

QTEST_MAIN(TestUpdateChecker)
#include "tst_update_checker.moc"
