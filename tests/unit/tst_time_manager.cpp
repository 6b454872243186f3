/*
 * Tests the manager of the connection-time credit. They cover how numbers are written to and read
 * back from stored text, and how start-up loads the credit from the keychain, falling back to the
 * app-group mirror, and charges for time the tunnel ran while the app was away. They also cover
 * the one-time first-launch grant, ticking, re-syncing from storage, heartbeat freshness, the
 * local-time day behind the daily ad count, and saving when the app resigns active. Each test runs
 * under a fresh TestRoot with a ManualClock that starts at kNow, and the time zone is fixed once
 * for the whole case.
 */
#include "TestRoot.h"
#include "platform/AppGroupContainer.h"
#include "platform/AppLifecycle.h"
#include "platform/Clock.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/TunnelHeartbeat.h"
#include "services/TimeManager.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <ctime>

using namespace platform;

namespace {
// Stored stamps and heartbeats in the tables are written as kNow minus an age, so the age is how
// long before the test's instant the value was left behind.
constexpr double kNow = 1'800'000'000.0; // the manual clock's start
const QString kLaunched = TimeManager::kHasLaunchedKey;
const QString kCredit = TimeManager::kRemainingTimeKey;
const QString kSavedAt = TimeManager::kSavedAtKey;
const QString kHeartbeat = TimeManager::kTunnelHeartbeatKey;
const QString kStopped = platform::vpn::TunnelHeartbeat::kStoppedKey;

// A missing item comes back as nullopt, not an empty array, so a before/after comparison tells
// "never written" from "written empty".
std::optional<QByteArray> item(const QString& key) {
    const auto r = Keychain::read(TimeManager::kService, key);
    return r.found() ? std::optional(r.data) : std::nullopt;
}
void setItem(const QString& key, const QByteArray& bytes) {
    QVERIFY(Keychain::write(TimeManager::kService, key, bytes) == Keychain::Status::Success);
}
// The app-group suite that mirrors the keychain items; the tests use it both to seed start-up
// state and to check what the manager mirrored.
std::unique_ptr<UserDefaults> mirror() {
    return UserDefaults::suite(kAppGroup);
}
// Expected item bytes are built with the manager's own formatting, so text(kNow) is "1800000000.0"
// (whole numbers keep ".0") and compares byte for byte with what was stored.
QByteArray text(double v) {
    return TimeManager::doubleText(v).toUtf8();
}
} // namespace

class TestTimeManager : public QObject {
    Q_OBJECT

    std::unique_ptr<TestRoot> m_root;
    std::shared_ptr<ManualClock> m_clock;

private slots:
    void initTestCase() {
        // A zone without daylight saving, nine hours ahead of UTC, so "today" visibly follows local time.
        qputenv("TZ", "XYZ-9");
        // Setting TZ alone does not change the C library's zone; tzset makes it read the new value
        // before any test asks for local time.
        tzset();
    }
    // Every TimeManager in a test reads this clock, so a save made without advancing it is stamped
    // exactly kNow.
    void init() {
        m_root = std::make_unique<TestRoot>();
        m_clock = std::make_shared<ManualClock>();
        Clock::install(m_clock);
    }
    // Uninstalls the manual clock and drops the test root, so no stored item or clock position
    // carries into the next test.
    void cleanup() {
        Clock::install(nullptr);
        m_root.reset();
    }

    // Each text is both the expected output for its value and the input that must parse back to
    // that exact value; 1e-7 must come out in positional form, not as an exponent.
    void doubleTextRoundTrips_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole keeps .0") << 900.0 << "900.0";
        QTest::newRow("cap") << 86400.0 << "86400.0";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("unix time") << 1800000000.125 << "1800000000.125";
        QTest::newRow("no exponent") << 1e-7 << "0.0000001";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void doubleTextRoundTrips() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TimeManager::doubleText(value), text);
        QCOMPARE(TimeManager::parseDouble(text), value);
    }

    // parseDouble accepts a sign, an exponent and negatives, but refuses anything non-finite, any
    // value that overflows a double ("1e400"), any character before or after the number, and the
    // empty string; the value column is read only for readable rows.
    void storedNumbersMustBeWholeAndFinite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("plus sign") << "+5" << true << 5.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("negative") << "-2.5" << true << -2.5;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("leading space") << " 5.0" << false << 0.0;
        QTest::newRow("trailing character") << "5.0s" << false << 0.0;
        QTest::newRow("sign alone") << "+" << false << 0.0;
        QTest::newRow("two signs") << "+-5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void storedNumbersMustBeWholeAndFinite() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const auto parsed = TimeManager::parseDouble(text);
        QCOMPARE(parsed.has_value(), readable);
        if (readable)
            QCOMPARE(*parsed, value);
    }

    // heartbeatAge below zero means no heartbeat is written. saved means start-up rewrote the
    // credit and the saved-at stamp (set to kNow) in both the keychain and the mirror. Example:
    // "100 s ago, heartbeat 30 s old" has 500 saved at kNow-100 and a heartbeat fresher than 60 s,
    // so 100 s are charged and 400 remains.
    void loadState_data() {
        QTest::addColumn<QVariantMap>("keychain"); // key -> QByteArray
        QTest::addColumn<QVariantMap>("shared");   // key -> typed value
        QTest::addColumn<double>("heartbeatAge");  // seconds; < 0: none
        QTest::addColumn<bool>("wasConnected");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("saved");

        const QByteArray yes("true");
        // Builds a launched keychain state with the given credit bytes and a stamp savedAgo
        // seconds before kNow; a negative savedAgo puts the stamp in the future.
        const auto kc = [&](const QByteArray& credit, double savedAgo) {
            return QVariantMap{{kLaunched, yes}, {kCredit, credit}, {kSavedAt, text(kNow - savedAgo)}};
        };
        QTest::newRow("launched, no credit")
            << QVariantMap{{kLaunched, yes}} << QVariantMap{} << -1.0 << false << 0.0 << false;
        QTest::newRow("keychain empty, mirror full")
            << QVariantMap{} << QVariantMap{{kLaunched, "true"}, {kCredit, 500.0}, {kSavedAt, kNow - 100}}
            << -1.0 << false << 500.0 << true;
        QTest::newRow("saved in the future")
            << kc("500.0", -10) << QVariantMap{} << -1.0 << true << 0.0 << true;
        QTest::newRow("100 s ago, heartbeat 30 s old")
            << kc("500.0", 100) << QVariantMap{} << 30.0 << false << 400.0 << true;
        // At exactly 60 s the heartbeat no longer counts as a running tunnel, and wasConnected is
        // false, so nothing is charged and 500 stays.
        QTest::newRow("heartbeat exactly 60 s old")
            << kc("500.0", 100) << QVariantMap{} << 60.0 << false << 500.0 << true;
        QTest::newRow("was connected, no trace of a tunnel")
            << kc("500.0", 100) << QVariantMap{} << -1.0 << true << 400.0 << true;
        // The tunnel stopped while the app was away: only the time it ran is charged.
        const QVariantMap stopped30sAfterSave{{kHeartbeat, 0.0}, {kStopped, kNow - 70}};
        // A heartbeat of 0.0 means none. Saved at kNow-100 and stopped at kNow-70, so 30 s are
        // charged: 500 becomes 470.
        QTest::newRow("was connected, tunnel stopped 30 s after the save")
            << kc("500.0", 100) << stopped30sAfterSave << -1.0 << true << 470.0 << true;
        // The stop at kNow-150 comes before the save at kNow-100, so no running time falls after
        // the save and 500 stays.
        QTest::newRow("was connected, tunnel stopped before the save")
            << kc("500.0", 100) << QVariantMap{{kHeartbeat, 0.0}, {kStopped, kNow - 150}} << -1.0 << true
            << 500.0 << true;
        // The heartbeat 90 s old marks the last beat at kNow-90, 10 s after the save, so 10 s are
        // charged (490); the stop record at kNow-1000 predates the save.
        QTest::newRow("was connected, tunnel died 10 s after the save, heartbeat left behind")
            << kc("500.0", 100) << QVariantMap{{kStopped, kNow - 1000}} << 90.0 << true << 490.0 << true;
        // A 3 s old heartbeat means the tunnel is up now, so the full 100 s are charged despite
        // the stop record at kNow-70.
        QTest::newRow("was connected, stop recorded but the tunnel is up again")
            << kc("500.0", 100) << QVariantMap{{kStopped, kNow - 70}} << 3.0 << true << 400.0 << true;
        QTest::newRow("was not connected, tunnel stopped since")
            << kc("500.0", 100) << stopped30sAfterSave << -1.0 << false << 500.0 << true;
        // 100 s charged against 50 of credit ends at zero, never below.
        QTest::newRow("charge beyond the credit")
            << kc("50.0", 100) << QVariantMap{} << 5.0 << false << 0.0 << true;
        QTest::newRow("negative credit") << kc("-5.0", 1) << QVariantMap{} << -1.0 << false << 0.0 << true;
        // The credit is first held to the 86400 cap, and the 100 s are then charged: 86400 - 100 =
        // 86300.
        QTest::newRow("credit above the cap")
            << kc("1000000.0", 100) << QVariantMap{} << -1.0 << true << 86300.0 << true;
        // Unreadable credits or stamps give a credit of zero and leave the keychain item as it
        // was, because nothing is saved.
        QTest::newRow("credit inf") << kc("inf", 1) << QVariantMap{} << -1.0 << false << 0.0 << false;
        QTest::newRow("credit nan") << kc("nan", 1) << QVariantMap{} << -1.0 << false << 0.0 << false;
        QTest::newRow("credit out of range")
            << kc("1e999", 1) << QVariantMap{} << -1.0 << false << 0.0 << false;
        QTest::newRow("credit with trailing text")
            << kc("500.0 s", 1) << QVariantMap{} << -1.0 << false << 0.0 << false;
        QTest::newRow("saved_at inf")
            << QVariantMap{{kLaunched, yes}, {kCredit, QByteArray("500.0")}, {kSavedAt, QByteArray("-inf")}}
            << QVariantMap{} << -1.0 << true << 0.0 << false;
        QTest::newRow("mirror credit inf")
            << QVariantMap{{kLaunched, yes}} << QVariantMap{{kCredit, INFINITY}, {kSavedAt, kNow - 1}} << -1.0
            << false << 0.0 << false;
        // Credit bytes that are not UTF-8 send start-up to the mirror's 321, which is then saved
        // back.
        QTest::newRow("non-UTF-8 credit: start-up asks the mirror")
            << QVariantMap{{kLaunched, yes}, {kCredit, QByteArray("\xff\xfe")}, {kSavedAt, text(kNow - 10)}}
            << QVariantMap{{kCredit, 321.0}} << -1.0 << false << 321.0 << true;
    }
    // Seeds the keychain, then the mirror, then an optional heartbeat, then wasConnected in the
    // standard defaults, and only then constructs the manager, whose constructor does the whole
    // load.
    void loadState() {
        QFETCH(QVariantMap, keychain);
        QFETCH(QVariantMap, shared);
        QFETCH(double, heartbeatAge);
        QFETCH(bool, wasConnected);
        QFETCH(double, credit);
        QFETCH(bool, saved);

        for (auto it = keychain.begin(); it != keychain.end(); ++it)
            setItem(it.key(), it.value().toByteArray());
        auto suite = mirror();
        for (auto it = shared.begin(); it != shared.end(); ++it)
            QVERIFY(suite->setValue(it.key(), it.value()));
        if (heartbeatAge >= 0)
            suite->setDouble(TimeManager::kTunnelHeartbeatKey, kNow - heartbeatAge);
        UserDefaults::standard().setBool(TimeManager::kVpnWasConnectedKey, wasConnected);
        // Taken before construction, so the unsaved branch can show start-up left the keychain
        // credit untouched.
        const auto creditBefore = item(kCredit);

        TimeManager manager;
        QCOMPARE(manager.remainingTime(), credit);
        if (saved) {
            QCOMPARE(item(kCredit), text(credit));
            QCOMPARE(item(kSavedAt), text(kNow));
            QCOMPARE(mirror()->object(kCredit), QVariant(credit));
            QCOMPARE(mirror()->object(kSavedAt), QVariant(kNow));
        } else {
            QCOMPARE(item(kCredit), creditBefore);
        }
    }

    // The first manager grants 900 and stores the launched flag, which the mirror keeps as the
    // string "true".
    void firstLaunchGrantsOnce() {
        {
            TimeManager manager;
            QCOMPARE(manager.remainingTime(), 900.0);
        }
        QCOMPARE(item(kLaunched), QByteArray("true"));
        QCOMPARE(item(kCredit), QByteArray("900.0"));
        QCOMPARE(item(kSavedAt), text(kNow));
        QCOMPARE(mirror()->object(kLaunched), QVariant(QStringLiteral("true")));
        QCOMPARE(mirror()->object(kCredit), QVariant(900.0));

        // Spent, then restarted: no second grant, even with only the mirror left.
        setItem(kCredit, "12.0");
        // Loading the readable 12.0 also saves it to the mirror. With the keychain's flag and
        // credit removed, the mirror alone still holds the launched flag and 12, so the next
        // start-up does not grant 900 again.
        QCOMPARE(TimeManager().remainingTime(), 12.0);
        Keychain::remove(TimeManager::kService, kLaunched);
        Keychain::remove(TimeManager::kService, kCredit);
        QCOMPARE(TimeManager().remainingTime(), 12.0);
    }

    // Mirror numbers are rendered with doubleText, so the integer 5 reads as "5.0". A keychain
    // item that is not valid UTF-8 yields nothing and the mirror is not consulted.
    void keychainReadFallsBackToTheMirror_data() {
        QTest::addColumn<QVariant>("keychain"); // QByteArray or invalid
        QTest::addColumn<QVariant>("shared");
        QTest::addColumn<QVariant>("expected"); // QString or invalid
        QTest::newRow("keychain wins")
            << QVariant(QByteArray("kc")) << QVariant(QStringLiteral("mirror")) << QVariant("kc");
        QTest::newRow("mirror number in text form") << QVariant() << QVariant(900.0) << QVariant("900.0");
        QTest::newRow("mirror integer") << QVariant() << QVariant(qint64(5)) << QVariant("5.0");
        QTest::newRow("mirror string")
            << QVariant() << QVariant(QStringLiteral("2027-01-01")) << QVariant("2027-01-01");
        QTest::newRow("nothing anywhere") << QVariant() << QVariant() << QVariant();
        QTest::newRow("non-UTF-8 item, mirror ignored")
            << QVariant(QByteArray("\xc3\x28")) << QVariant(1.0) << QVariant();
    }
    void keychainReadFallsBackToTheMirror() {
        QFETCH(QVariant, keychain);
        QFETCH(QVariant, shared);
        QFETCH(QVariant, expected);
        TimeManager manager;
        const QString key = QStringLiteral("braskvpn.test_key");
        if (keychain.isValid())
            setItem(key, keychain.toByteArray());
        if (shared.isValid())
            QVERIFY(mirror()->setValue(key, shared));
        const auto read = manager.keychainRead(key);
        QCOMPARE(read.has_value(), expected.isValid());
        if (read)
            QCOMPARE(*read, expected.toString());
    }

    // The credit key is mirrored as a number, while the daily ad count stays a string in the
    // mirror.
    void keychainWriteMirrorsTypedValues() {
        TimeManager manager;
        manager.keychainWrite(kCredit, QStringLiteral("77.5"));
        manager.keychainWrite(TimeManager::kDailyAdCountKey, QStringLiteral("3"));
        QCOMPARE(item(kCredit), QByteArray("77.5"));
        QCOMPARE(mirror()->object(kCredit), QVariant(77.5));
        QCOMPARE(mirror()->object(TimeManager::kDailyAdCountKey), QVariant(QStringLiteral("3")));

        // A numeric key with a value that is no number: the keychain takes it, the mirror keeps its number.
        manager.keychainWrite(kCredit, QStringLiteral("inf"));
        QCOMPARE(item(kCredit), QByteArray("inf"));
        QCOMPARE(mirror()->object(kCredit), QVariant(77.5));
    }

    // tick takes one second off and stops at zero. The 0.4 row expects two change signals from one
    // tick, and the zero row expects none.
    void tickNeverGoesBelowZero_data() {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<int>("notifications");
        QTest::newRow("whole") << 5.0 << 4.0 << 1;
        QTest::newRow("fraction below one") << 0.4 << 0.0 << 2;
        QTest::newRow("zero") << 0.0 << 0.0 << 0;
    }
    void tickNeverGoesBelowZero() {
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(int, notifications);
        TimeManager manager;
        manager.setRemainingTime(before);
        const auto savedBefore = item(kCredit);
        QSignalSpy spy(&manager, &TimeManager::remainingTimeChanged);
        manager.tick();
        QCOMPARE(manager.remainingTime(), after);
        QCOMPARE(spy.count(), notifications);
        // Ticking changes only the in-memory credit; the keychain keeps what was there before.
        QCOMPARE(item(kCredit), savedBefore); // not saved
    }

    // The stored credit is in the keychain, while the in-memory credit is 123 and the stamp is
    // kNow. With subtract, the advance is charged: 600 - 45 = 555, saved with stamp kNow+45. Zero
    // elapsed time or an unreadable credit leaves 123 and the old stamp, and 90000 comes back held
    // at 86400.
    void syncFromStorage_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("advance");
        QTest::addColumn<bool>("subtract");
        QTest::addColumn<double>("credit"); // < 0: unchanged, not saved
        QTest::newRow("same instant") << QByteArray("600.0") << 0.0 << true << -1.0;
        QTest::newRow("connected meanwhile") << QByteArray("600.0") << 45.0 << true << 555.0;
        QTest::newRow("not connected") << QByteArray("600.0") << 45.0 << false << 600.0;
        QTest::newRow("charge beyond the credit") << QByteArray("30.0") << 45.0 << true << 0.0;
        QTest::newRow("above the cap") << QByteArray("90000.0") << 1.0 << false << 86400.0;
        QTest::newRow("unreadable") << QByteArray("nan") << 45.0 << true << -1.0;
    }
    void syncFromStorage() {
        QFETCH(QByteArray, stored);
        QFETCH(double, advance);
        QFETCH(bool, subtract);
        QFETCH(double, credit);
        TimeManager manager; // first launch: 900 saved now
        setItem(kCredit, stored);
        manager.setRemainingTime(123.0);
        m_clock->advanceSeconds(advance);
        manager.syncFromStorage(subtract);
        if (credit < 0) {
            QCOMPARE(manager.remainingTime(), 123.0);
            QCOMPARE(item(kSavedAt), text(kNow));
        } else {
            QCOMPARE(manager.remainingTime(), credit);
            QCOMPARE(item(kCredit), text(credit));
            QCOMPARE(item(kSavedAt), text(kNow + advance));
        }
    }

    // A heartbeat counts as active only when it is finite, non-zero and strictly under 60 s old.
    void tunnelHeartbeat_data() {
        QTest::addColumn<QVariant>("timestamp");
        QTest::addColumn<bool>("active");
        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0.0) << false;
        QTest::newRow("59.9 s old") << QVariant(kNow - 59.9) << true;
        QTest::newRow("exactly 60 s old") << QVariant(kNow - 60) << false;
        QTest::newRow("infinite") << QVariant(INFINITY) << false;
        QTest::newRow("not a number") << QVariant(NAN) << false;
    }
    void tunnelHeartbeat() {
        QFETCH(QVariant, timestamp);
        QFETCH(bool, active);
        TimeManager manager;
        if (timestamp.isValid())
            QVERIFY(mirror()->setValue(TimeManager::kTunnelHeartbeatKey, timestamp));
        QCOMPARE(manager.isTunnelActive(), active);
    }

    void todayFollowsTheLocalZone() {
        // 20:00 UTC on the 14th is 05:00 on the 15th nine hours ahead, so today must be the 15th.
        m_clock->set(QDateTime(QDate(2027, 1, 14), QTime(20, 0), Qt::UTC));
        QCOMPARE(TimeManager().todayString(), QStringLiteral("2027-01-15"));
    }

    // A count counts only next to today's date. Without a stored date the count is 0 and both
    // items are written ("0" and today). A sign is accepted, but letters, trailing spaces and
    // overflow read as 0.
    void dailyAdCount_data() {
        QTest::addColumn<QVariant>("count"); // stored for today; invalid: no date stored
        QTest::addColumn<qint64>("expected");
        QTest::newRow("new day") << QVariant() << qint64(0);
        QTest::newRow("7") << QVariant("7") << qint64(7);
        QTest::newRow("signed") << QVariant("+2") << qint64(2);
        QTest::newRow("abc") << QVariant("abc") << qint64(0);
        QTest::newRow("trailing space") << QVariant("7 ") << qint64(0);
        QTest::newRow("overflow") << QVariant("99999999999999999999") << qint64(0);
    }
    void dailyAdCount() {
        QFETCH(QVariant, count);
        QFETCH(qint64, expected);
        TimeManager manager;
        const QString today = manager.todayString();
        if (count.isValid()) {
            setItem(TimeManager::kDailyAdDateKey, today.toUtf8());
            setItem(TimeManager::kDailyAdCountKey, count.toByteArray());
        }
        QCOMPARE(manager.dailyAdCount(), expected);
        if (!count.isValid()) {
            QCOMPARE(item(TimeManager::kDailyAdCountKey), QByteArray("0"));
            QCOMPARE(item(TimeManager::kDailyAdDateKey), today.toUtf8());
        }
    }

    void countRestartsOnTheNextDay() {
        TimeManager manager;
        // This first call stores today's date, so the count written next belongs to today.
        manager.dailyAdCount();
        manager.keychainWrite(TimeManager::kDailyAdCountKey, QStringLiteral("3"));
        QCOMPARE(manager.dailyAdCount(), 3);
        // A day later the stored date is stale, so the count reads 0 and the date is rewritten to
        // the new day.
        m_clock->advance(std::chrono::hours(24));
        QCOMPARE(manager.dailyAdCount(), 0);
        QCOMPARE(item(TimeManager::kDailyAdDateKey), manager.todayString().toUtf8());
    }

    void resigningActiveSaves() {
        // The first instance is built and destroyed before the notification, so the notification
        // has to reach only the live manager.
        auto gone = std::make_unique<TimeManager>();
        gone.reset(); // a destroyed instance no longer listens
        TimeManager manager;
        manager.setRemainingTime(123.25);
        m_clock->advanceSeconds(5);
        // The resign-active notification alone must save the 123.25 credit and stamp it with the
        // advanced clock, kNow+5.
        AppLifecycle::shared().notifyWillResignActive();
        QCOMPARE(item(kCredit), QByteArray("123.25"));
        QCOMPARE(item(kSavedAt), text(kNow + 5));
    }

    void nonFiniteCreditIsRefused() {
        TimeManager manager;
        // Both non-finite values are refused, so the first-launch 900 stays.
        manager.setRemainingTime(INFINITY);
        manager.setRemainingTime(NAN);
        QCOMPARE(manager.remainingTime(), 900.0);
    }
};

QTEST_GUILESS_MAIN(TestTimeManager)
#include "tst_time_manager.moc"
