// What the settings screens are given from C++: the version text, the privacy address built from the
// deployment's web host, the language and DNS lists with their fallbacks, and the per-tap haptic.
#include "AboutInfo.h"
#include "HapticsFacade.h"
#include "SettingsChoices.h"

#include "platform/Feedback.h"

#include <QtTest>

class TestSettingsChoices : public QObject {
    Q_OBJECT
private slots:
    // Version and build come from the two bundle keys. Each missing one falls back on its own, to
    // 1.0 for the version and 1 for the build.
    void versionText_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("text");
        const QString s = QStringLiteral("CFBundleShortVersionString");
        const QString b = QStringLiteral("CFBundleVersion");
        QTest::newRow("both") << QVariantMap{{s, "1.4"}, {b, "27"}} << "1.4 (27)";
        QTest::newRow("none") << QVariantMap{} << "1.0 (1)";
        QTest::newRow("no build") << QVariantMap{{s, "2.0.1"}} << "2.0.1 (1)";
        QTest::newRow("no version") << QVariantMap{{b, "27"}} << "1.0 (27)";
        // A double or int under either key is not turned into text, so both parts take their
        // defaults.
        QTest::newRow("not strings") << QVariantMap{{s, 1.4}, {b, 27}} << "1.0 (1)";
    }
    void versionText()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, text);
        QCOMPARE(AboutInfo::versionText(info), text);
    }

    void privacyUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("host") << "veltrano.example"
                              << "https://veltrano.example/privacy/";
        QTest::newRow("host and port") << "127.0.0.1:9443"
                                       << "https://127.0.0.1:9443/privacy/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a path") << "evil.example/x"
                                << "";
        QTest::newRow("user info") << "user@evil.example"
                                   << "";
        QTest::newRow("a query") << "evil.example?x="
                                 << "";
        QTest::newRow("a fragment") << "evil.example#"
                                    << "";
        QTest::newRow("a scheme") << "http://evil.example"
                                  << "";
        QTest::newRow("a space") << "evil example"
                                 << "";
        QTest::newRow("bad port") << "evil.example:port"
                                  << "";
    }
    void privacyUrl()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(AboutInfo::privacyUrl(host).toString(), url);
    }

    // Positions run on across both sections: the 12 cis entries start at 0 and the 12
    // international ones end at 23. So position indexes the combined list, not a single section.
    void languagesBySection()
    {
        const QVariantList cis = SettingsChoices::languages(QStringLiteral("cis"));
        const QVariantList international = SettingsChoices::languages(QStringLiteral("international"));
        QCOMPARE(cis.size(), 12);
        QCOMPARE(international.size(), 12);
        QCOMPARE(cis.first().toMap().value("rawValue").toString(), "russian");
        QCOMPARE(cis.first().toMap().value("position").toInt(), 0);
        QCOMPARE(international.first().toMap().value("rawValue").toString(), "english");
        QCOMPARE(international.last().toMap().value("rawValue").toString(), "indonesian");
        QCOMPARE(international.last().toMap().value("position").toInt(), 23);
        QStringList rounded;
        for (const QVariantList& list : {cis, international}) {
            for (const QVariant& entry : list) {
                if (entry.toMap().value("roundedFont").toBool())
                    rounded << entry.toMap().value("rawValue").toString();
            }
        }
        // Exactly these five carry roundedFont, in list order, with the cis section walked first.
        QCOMPARE(rounded, (QStringList{"chinese", "japanese", "korean", "arabic", "hindi"}));
    }

    // The same stored text goes to both lookups, so each row also shows that the other list
    // ignores it: german is no DNS choice and quad9 is no language.
    void fallbacks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dns");
        QTest::newRow("known") << "german"
                               << "german"
                               << "cloudflare";
        QTest::newRow("dns known") << "quad9"
                                   << "english"
                                   << "quad9";
        QTest::newRow("empty") << ""
                               << "english"
                               << "cloudflare";
        // Matching is case-sensitive: German is unknown and falls back to english.
        QTest::newRow("case differs") << "German"
                                      << "english"
                                      << "cloudflare";
    }
    void fallbacks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QString, dns);
        // An unknown or empty language falls back to the english entry, and an unknown DNS falls
        // back to cloudflare.
        QCOMPARE(SettingsChoices::currentLanguage(stored).value("rawValue").toString(), language);
        QCOMPARE(SettingsChoices::currentDNS(stored), dns);
    }

    // Each tap makes its own generator: a creation and an impact every time, apart from the shared one.
    void freshImpactsMakeANewGeneratorEachTime()
    {
        // The sink is emptied first so the comparison below sees only this test's events.
        platform::FeedbackSink::clear();
        HapticsFacade haptics;
        haptics.freshLightImpact();
        haptics.freshLightImpact();
        haptics.freshMediumImpact();
        // Each creation is recorded before its impact, and the medium tap gets its own medium
        // generator.
        QCOMPARE(platform::FeedbackSink::events(),
                 (QStringList{"create impact.light", "impact.light", "create impact.light", "impact.light",
                              "create impact.medium", "impact.medium"}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsChoices)
#include "tst_settings_choices.moc"
