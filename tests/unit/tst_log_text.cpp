/*
 * Checks platform::logEscaped through a data-driven test. Each row pairs a raw value with the
 * exact text expected in a log line, and escapesWhatCouldBreakALine fetches each pair and compares
 * them.
 */
#include "platform/LogText.h"

#include <QtTest>

// What a value from outside looks like in a log line.
class TestLogText : public QObject {
    Q_OBJECT
private slots:
    void escapesWhatCouldBreakALine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << QStringLiteral("adguard 127.0.0.1:8443") << QStringLiteral("adguard 127.0.0.1:8443");
        QTest::newRow("newline") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("return and tab") << QStringLiteral("a\r\tb") << QStringLiteral("a\\r\\tb");
        // The explicit length of 4 keeps the embedded NUL, which a plain string literal would end
        // at.
        QTest::newRow("nul, escape, delete") << QString::fromUtf8("a\0\x1b\x7f", 4) << QStringLiteral("a\\x00\\x1b\\x7f");
        QTest::newRow("C1 next line") << QStringLiteral("a") + QChar(0x85) + QStringLiteral("b")
                                      << QStringLiteral("a\\x85b");
        QTest::newRow("line separator") << QStringLiteral("a") + QChar(0x2028) << QStringLiteral("a\\u2028");
        // The existing backslash is doubled, so a literal backslash-n in a value cannot be read
        // back as an escaped newline.
        QTest::newRow("backslash cannot forge an escape") << QStringLiteral("a\\nb") << QStringLiteral("a\\\\nb");
        QTest::newRow("letters of any script") << QStringLiteral("Ωмир 🇳🇱") << QStringLiteral("Ωмир 🇳🇱");
    }
    void escapesWhatCouldBreakALine()
    {
        QFETCH(QString, value);
        QFETCH(QString, logged);
        QCOMPARE(platform::logEscaped(value), logged);
    }
};

QTEST_GUILESS_MAIN(TestLogText)
#include "tst_log_text.moc"
