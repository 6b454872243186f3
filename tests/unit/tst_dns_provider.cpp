/*
 * Checks the DNSProvider value type against a fixed table. allCases must list the four cases in a
 * set order, and each case must carry the expected raw value, display name, primary address and
 * icon name. fromRawValue must round-trip every raw value and reject any string that does not
 * match one exactly. Equality and QSet hashing must follow the underlying case.
 */
#include "models/DNSProvider.h"

#include <QSet>
#include <QtTest>

class TestDNSProvider : public QObject {
    Q_OBJECT
private slots:
    void casesInOrderWithTheirAttributes()
    {
        // The text fields are plain C strings and each is wrapped in QLatin1String when compared,
        // so the comparison is by text and not by pointer.
        struct Expected {
            DNSProvider::Case value;
            const char *raw, *name, *address, *icon;
        };
        // Row order is the order allCases must return, because row i is checked against all[i].
        const Expected expected[] = {
            {DNSProvider::cloudflare, "cloudflare", "Cloudflare", "1.1.1.1", "shield.checkered"},
            {DNSProvider::google, "google", "Google", "8.8.8.8", "magnifyingglass"},
            {DNSProvider::quad9, "quad9", "Quad9", "9.9.9.9", "lock.shield"},
            {DNSProvider::adguard, "adguard", "AdGuard", "94.140.14.14", "hand.raised"},
        };
        const auto& all = DNSProvider::allCases();
        // The sizes are compared before the loop, so expected[i] stays in range while i walks all.
        QCOMPARE(all.size(), std::size(expected));
        for (size_t i = 0; i < all.size(); ++i) {
            const DNSProvider provider = all[i];
            QCOMPARE(provider.value(), expected[i].value);
            QCOMPARE(provider.rawValue(), QLatin1String(expected[i].raw));
            QCOMPARE(provider.displayName(), QLatin1String(expected[i].name));
            QCOMPARE(provider.primaryAddress(), QLatin1String(expected[i].address));
            QCOMPARE(provider.iconName(), QLatin1String(expected[i].icon));
            // Feeding a provider's own raw value back through fromRawValue must give that same
            // provider wrapped in an optional.
            QCOMPARE(DNSProvider::fromRawValue(provider.rawValue()), std::optional(provider));
        }
    }

    // Each row looks like a provider but is not an exact raw value: wrong case, empty, padded, a
    // display name, an unknown name or an address. Each must give an empty optional.
    void onlyExactRawValuesNameAProvider_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("capital") << QStringLiteral("Cloudflare");
        QTest::newRow("empty") << QString();
        QTest::newRow("padded") << QStringLiteral(" google");
        QTest::newRow("display name") << QStringLiteral("AdGuard");
        QTest::newRow("unknown") << QStringLiteral("opendns");
        QTest::newRow("address") << QStringLiteral("1.1.1.1");
    }
    void onlyExactRawValuesNameAProvider()
    {
        QFETCH(QString, raw);
        QVERIFY(!DNSProvider::fromRawValue(raw));
    }

    void equalityAndHashFollowTheCase()
    {
        QSet<DNSProvider> seen;
        for (const DNSProvider a : DNSProvider::allCases()) {
            seen.insert(a);
            // Checks all 4 × 4 pairs, so a == b must hold exactly when the two case values are
            // equal.
            for (const DNSProvider b : DNSProvider::allCases())
                QCOMPARE(a == b, a.value() == b.value());
        }
        // Four distinct entries show that hashing and equality tell every case apart.
        QCOMPARE(seen.size(), 4);
        // Compares a provider with a bare enum case, so a Case must convert to a DNSProvider.
        QVERIFY(DNSProvider(DNSProvider::google) == DNSProvider::google);
    }
};

QTEST_GUILESS_MAIN(TestDNSProvider)
#include "tst_dns_provider.moc"
