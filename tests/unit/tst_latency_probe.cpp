#include "LoopbackBlock.h"
#include "RelayFixture.h"
#include "services/LatencyProbe.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace LatencyProbe;

// This file's loopback addresses (chosen in initTestCase).
static LoopbackBlock s_block(109);
static QString s_listening, s_silent;

namespace {
// A loopback listener that never accepts and whose accept queue is already full, so a new connection's
// handshake is never answered: the peer that never replies, without leaving the machine.
class FullBacklogListener {
public:
    bool open(const QString& address, quint16 port) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listener, 0) != 0)
            return false;
        // The first connection fills a backlog of 0; the rest make sure of it.
        for (int i = 0; i < 3; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            m_fillers.push_back(fd);
        }
        return true;
    }
    ~FullBacklogListener() {
        for (int fd : m_fillers)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
};
} // namespace

class TestLatencyProbe : public QObject {
    Q_OBJECT

    RelayFixture m_fixture;

private slots:
    void initTestCase() {
        QString error;
        bool listening = false;
        for (int attempt = 0; attempt < 10 && !listening; ++attempt) {
            listening = m_fixture.listenTunnel(s_block.host(1), 8443, &error);
            if (!listening)
                s_block.next();
        }
        QVERIFY2(listening, qPrintable(error));
        s_listening = s_block.hostText(1);
        s_silent = s_block.hostText(2);
    }

    void listeningPortGivesWholeMilliseconds() {
        const int ms = QCoro::waitFor(tcpPing(s_listening, 8443));
        QVERIFY2(ms >= 1 && ms < kUnreachable, qPrintable(QString::number(ms)));
    }

    void failures_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("closed port") << s_listening << 8445;
        QTest::newRow("empty host") << QString() << 8443;
    }
    void failures() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QCOMPARE(QCoro::waitFor(tcpPing(host, quint16(port))), kUnreachable);
    }

    void portZeroAnswersWithoutConnecting() {
        auto probe = tcpPing(s_listening, 0);
        QVERIFY(probe.isReady()); // no event loop turn: nothing was opened
        QCOMPARE(QCoro::waitFor(std::move(probe)), kUnreachable);
    }

    void silentPeerGivesUpAtTheBound() {
        FullBacklogListener silent;
        QVERIFY(silent.open(s_silent, 8443));
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(QCoro::waitFor(tcpPing(s_silent, 8443)), kUnreachable);
        QVERIFY2(elapsed.elapsed() >= kTimeoutMs - 50, "gave up before the bound");
    }

    void millisecondsAreCutAndNeverBelowOne_data() {
        QTest::addColumn<qint64>("nanoseconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << qint64(0) << 1;
        QTest::newRow("0.4 ms") << qint64(400'000) << 1;
        QTest::newRow("1.999 ms") << qint64(1'999'000) << 1;
        QTest::newRow("37.9 ms") << qint64(37'900'000) << 37;
        QTest::newRow("2999.9 ms") << qint64(2'999'900'000) << 2999;
    }
    void millisecondsAreCutAndNeverBelowOne() {
        QFETCH(qint64, nanoseconds);
        QFETCH(int, ms);
        QCOMPARE(millisecondsFrom(nanoseconds), ms);
    }

    void racingAnswersGiveExactlyOne() {
        // The connection's outcome and the timeout may answer at the same moment from different threads.
        for (int round = 0; round < 200; ++round) {
            OneShotResult result;
            QSignalSpy spy(&result, &OneShotResult::answered);
            std::atomic<bool> go{false};
            std::atomic<int> winners{0};
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < 4; ++i) {
                threads.emplace_back(QThread::create([&, i] {
                    while (!go.load()) {
                    }
                    if (result.answer(i == 0 ? kUnreachable : i))
                        winners.fetch_add(1);
                }));
                threads.back()->start();
            }
            go.store(true);
            for (auto& t : threads)
                t->wait();
            QCOMPARE(winners.load(), 1);
            QCOMPARE(QCoro::waitFor(result.result()), result.value());
            QCoreApplication::processEvents();
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), result.value());
        }
    }

    // Last: the quit it plays stays for the rest of the process. No event loop turns after the quit, so a
    // probe still waiting then is answered at once (its coroutine would otherwise never end), and a probe
    // asked for after it does not start.
    void quitAnswersWaitingProbesAndStartsNone() {
        FullBacklogListener silent;
        QVERIFY(silent.open(s_silent, 8443));
        auto waiting = tcpPing(s_silent, 8443);
        QVERIFY(!waiting.isReady());
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        QVERIFY2(waiting.isReady(), "a probe waiting at the quit was left waiting");
        QCOMPARE(QCoro::waitFor(std::move(waiting)), kUnreachable);
        QVERIFY(tcpPing(s_listening, 8443).isReady());
    }
};

QTEST_GUILESS_MAIN(TestLatencyProbe)
#include "tst_latency_probe.moc"
