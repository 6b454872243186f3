/*
 * Tests the language and text tables. AppLanguage and LocalizedKey must round-trip through their
 * raw strings. Every language must fall into exactly one of the cis and international sections and
 * must have a regional-indicator flag and a native name. Each language's table must be complete,
 * keep English for a set of keys and stay distinct from its neighbours. Lookup falls back to
 * English and then to the key's raw name. Tables are built once, complete even when first used
 * from several threads at once, and kept. localizedText is checked both with enum values and with
 * raw strings, and an unknown language string resolves to English.
 */
#include "models/AppLanguage.h"
#include "models/LocalizedKey.h"
#include "models/LocalizedText.h"

#include <QtTest>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Builds a regional-indicator pair: each letter maps to U+1F1E6 plus its offset from 'A'. For
// example, "GB" gives U+1F1EC U+1F1E7. The region must have at least two characters, and only
// uppercase A–Z yields a flag.
QString regionFlag(const QString& region) {
    const char32_t points[] = {char32_t(0x1F1E6 + region[0].unicode() - 'A'),
                               char32_t(0x1F1E6 + region[1].unicode() - 'A')};
    return QString::fromUcs4(points, 2);
}

// Inclusive list of cases by underlying value, which assumes the section's cases are contiguous
// (for example russian through moldovan).
QList<AppLanguage> range(AppLanguage first, AppLanguage last) {
    QList<AppLanguage> out;
    for (int i = int(first); i <= int(last); ++i)
        out.append(AppLanguage(i));
    return out;
}

// ".RU/." followed by the Cyrillic letters Er and Ef.
const QString kCyrillicRF = QStringLiteral(".RU/.\u0420\u0424");

} // namespace

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    // Runs first so the tables are still unbuilt: racing first uses must each see complete tables.
    void racingFirstUsesSeeFinishedTables() {
        // Eight threads each count the incomplete tables they saw in their own slot, so no counter
        // is shared.
        std::vector<std::thread> threads;
        std::vector<int> missing(8, 0);
        for (size_t t = 0; t < missing.size(); ++t) {
            threads.emplace_back([&missing, t] {
                const auto languages = allCases<AppLanguage>();
                for (size_t i = 0; i < languages.size(); ++i) {
                    // Each thread starts at another language so the first uses overlap.
                    const AppLanguage language = languages[(i + t * 3) % languages.size()];
                    // A table seen while only half built would hold fewer entries than there are
                    // keys.
                    if (localizedTable(language).size() != kLocalizedKeyCount)
                        ++missing[t];
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        // Every thread's count must be zero.
        QCOMPARE(std::count(missing.begin(), missing.end(), 0), qsizetype(missing.size()));
    }

    void languageRawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("names");
        // For a raw string that names no language, currentLanguage gives english.
        QTest::addColumn<AppLanguage>("shown");
        QTest::newRow("english") << "english" << true << AppLanguage::english;
        QTest::newRow("russian") << "russian" << true << AppLanguage::russian;
        // indonesian is the last case, so the end of the case list is covered.
        QTest::newRow("last case") << "indonesian" << true << AppLanguage::indonesian;
        QTest::newRow("capitalised") << "English" << false << AppLanguage::english;
        QTest::newRow("leading blank") << " english" << false << AppLanguage::english;
        QTest::newRow("trailing blank") << "german " << false << AppLanguage::english;
        QTest::newRow("empty") << "" << false << AppLanguage::english;
        QTest::newRow("native name") << "Deutsch" << false << AppLanguage::english;
    }
    void languageRawValues() {
        QFETCH(QString, raw);
        QFETCH(bool, names);
        QFETCH(AppLanguage, shown);
        QCOMPARE(fromRawValue<AppLanguage>(raw).has_value(), names);
        QCOMPARE(currentLanguage(raw), shown);
        // An unknown language string still yields English text when passed straight to
        // localizedText.
        if (!names)
            QCOMPARE(localizedText(QStringLiteral("connected"), raw), QStringLiteral("CONNECTED"));
    }

    void everyRawValueNamesItsOwnCase() {
        // allCases must run in underlying-value order from 0 to count − 1, as the index checks
        // below require.
        QCOMPARE(qsizetype(allCases<AppLanguage>().size()), qsizetype(kAppLanguageCount));
        for (int i = 0; i < kAppLanguageCount; ++i) {
            const AppLanguage language = allCases<AppLanguage>()[i];
            QCOMPARE(int(language), i);
            // Language raw values are all lowercase.
            QCOMPARE(rawValue(language), rawValue(language).toLower());
            QCOMPARE(fromRawValue<AppLanguage>(rawValue(language)), std::optional(language));
        }
        QCOMPARE(qsizetype(allCases<LocalizedKey>().size()), qsizetype(kLocalizedKeyCount));
        for (int i = 0; i < kLocalizedKeyCount; ++i) {
            const LocalizedKey key = allCases<LocalizedKey>()[i];
            QCOMPARE(int(key), i);
            QCOMPARE(fromRawValue<LocalizedKey>(rawValue(key)), std::optional(key));
        }
        // Key raw values are the camelCase case names.
        QCOMPARE(rawValue(LocalizedKey::bypassRussianSites), QStringLiteral("bypassRussianSites"));
        QCOMPARE(rawValue(LocalizedKey::freeTime), QStringLiteral("freeTime"));
        // Key lookup is case-sensitive: a capitalised name and an empty string both fail.
        QVERIFY(!fromRawValue<LocalizedKey>(QStringLiteral("KillSwitch")));
        QVERIFY(!fromRawValue<LocalizedKey>(QString()));
    }

    void sectionsAreExactAndDisjoint() {
        const QList<AppLanguage> cis = cisLanguages();
        const QList<AppLanguage> international = internationalLanguages();
        // The sections are exact ranges of the enum: cis is russian through moldovan,
        // international is english through indonesian.
        QCOMPARE(cis, range(AppLanguage::russian, AppLanguage::moldovan));
        QCOMPARE(international, range(AppLanguage::english, AppLanguage::indonesian));
        for (AppLanguage language : allCases<AppLanguage>()) {
            // Each language must be in exactly one section, and section() must give the matching
            // string.
            QCOMPARE(int(cis.contains(language)) + int(international.contains(language)), 1);
            QCOMPARE(section(language),
                     cis.contains(language) ? QStringLiteral("cis") : QStringLiteral("international"));
        }
    }

    void flagsAndNativeNames_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << AppLanguage::english << "GB"
                                 << "English";
        QTest::newRow("portuguese") << AppLanguage::portuguese << "BR"
                                    << "Português";
        QTest::newRow("arabic") << AppLanguage::arabic << "SA"
                                << "العربية";
        QTest::newRow("russian") << AppLanguage::russian << "RU"
                                 << "Русский";
        QTest::newRow("uzbek") << AppLanguage::uzbek << "UZ"
                               << "O\u02BBzbek";
        QTest::newRow("moldovan") << AppLanguage::moldovan << "MD"
                                  << "Moldovenească";
        QTest::newRow("indonesian") << AppLanguage::indonesian << "ID"
                                    << "Indonesia";
    }
    void flagsAndNativeNames() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, region);
        QFETCH(QString, name);
        QCOMPARE(flag(language), regionFlag(region));
        // The flag is 8 UTF-8 bytes: two supplementary code points of 4 bytes each.
        QCOMPARE(flag(language).toUtf8().size(), 8);
        QCOMPARE(nativeName(language), name);
    }

    void everyFlagIsOneCountryAndNamesDiffer() {
        QSet<QString> flags, names;
        for (AppLanguage language : allCases<AppLanguage>()) {
            const QList<uint> points = flag(language).toUcs4();
            QCOMPARE(points.size(), 2);
            for (uint p : points)
                QVERIFY(p >= 0x1F1E6 && p <= 0x1F1FF);
            flags.insert(flag(language));
            names.insert(nativeName(language));
        }
        // Sets as large as the case count show that no two languages share a flag or a native
        // name.
        QCOMPARE(flags.size(), kAppLanguageCount);
        QCOMPARE(names.size(), kAppLanguageCount);
    }

    // Two texts per language, so that a table filled from a neighbour's column shows.
    void eachLanguageHasItsOwnTexts_data() {
        // The connected and settings texts differ between neighbouring languages, so a shifted
        // column fails here.
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("settings");
        QTest::newRow("russian") << AppLanguage::russian << "ПОДКЛЮЧЕНО"
                                 << "НАСТРОЙКИ";
        QTest::newRow("ukrainian") << AppLanguage::ukrainian << "ПІДКЛЮЧЕНО"
                                   << "НАЛАШТУВАННЯ";
        QTest::newRow("belarusian") << AppLanguage::belarusian << "ПАДКЛЮЧАНА"
                                    << "НАЛАДЫ";
        QTest::newRow("kazakh") << AppLanguage::kazakh << "ҚОСЫЛДЫ"
                                << "БАПТАУЛАР";
        // Uzbek's texts are in Latin script, while its Cyrillic-script neighbours are not.
        QTest::newRow("uzbek") << AppLanguage::uzbek << "ULANGAN"
                               << "SOZLAMALAR";
        QTest::newRow("tajik") << AppLanguage::tajik << "ПАЙВАСТ"
                               << "ТАНЗИМОТ";
        QTest::newRow("kyrgyz") << AppLanguage::kyrgyz << "ТУТАШТЫ"
                                << "БАПТООЛОР";
        QTest::newRow("turkmen") << AppLanguage::turkmen << "BIRIKDIRILEN"
                                 << "SAZLAMALAR";
        QTest::newRow("azerbaijani") << AppLanguage::azerbaijani << "QOŞULUB"
                                     << "AYARLAR";
        QTest::newRow("armenian") << AppLanguage::armenian << "ՄԻԱՑՎԱԾ"
                                  << "ԿԱՐԳԱՎՈՐՈՒՄՆԵՐ";
        QTest::newRow("georgian") << AppLanguage::georgian << "დაკავშირებულია"
                                  << "პარამეტრები";
        QTest::newRow("moldovan") << AppLanguage::moldovan << "CONECTAT"
                                  << "SETĂRI";
        QTest::newRow("english") << AppLanguage::english << "CONNECTED"
                                 << "SETTINGS";
        QTest::newRow("german") << AppLanguage::german << "VERBUNDEN"
                                << "EINSTELLUNGEN";
        QTest::newRow("french") << AppLanguage::french << "CONNECTÉ"
                                << "PARAMÈTRES";
        QTest::newRow("spanish") << AppLanguage::spanish << "CONECTADO"
                                 << "AJUSTES";
        QTest::newRow("portuguese") << AppLanguage::portuguese << "CONECTADO"
                                    << "CONFIGURAÇÕES";
        QTest::newRow("chinese") << AppLanguage::chinese << "已连接"
                                 << "设置";
        QTest::newRow("japanese") << AppLanguage::japanese << "接続済み"
                                  << "設定";
        QTest::newRow("korean") << AppLanguage::korean << "연결됨"
                                << "설정";
        QTest::newRow("arabic") << AppLanguage::arabic << "متصل"
                                << "الإعدادات";
        QTest::newRow("turkish") << AppLanguage::turkish << "BAĞLI"
                                 << "AYARLAR";
        QTest::newRow("hindi") << AppLanguage::hindi << "कनेक्टेड"
                               << "सेटिंग्स";
        QTest::newRow("indonesian") << AppLanguage::indonesian << "TERHUBUNG"
                                    << "PENGATURAN";
    }
    void eachLanguageHasItsOwnTexts() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, connected);
        QFETCH(QString, settings);
        QCOMPARE(localizedText(LocalizedKey::connected, language), connected);
        QCOMPARE(localizedText(LocalizedKey::settings, language), settings);
    }

    void texts_data() {
        QTest::addColumn<LocalizedKey>("key");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("text");
        // "DNS" is one of the keys that every language keeps in English, as the completeness test
        // checks.
        QTest::newRow("dns german") << LocalizedKey::dns << AppLanguage::german << "DNS";
        QTest::newRow("killSwitch russian Latin")
            << LocalizedKey::killSwitch << AppLanguage::russian << "Kill Switch";
        QTest::newRow("freeTime japanese") << LocalizedKey::freeTime << AppLanguage::japanese << "FREE";
        QTest::newRow("autoConnectDesc ukrainian")
            << LocalizedKey::autoConnectDesc << AppLanguage::ukrainian << "Автоматичне перепідключення";
        QTest::newRow("autoConnectDesc belarusian")
            << LocalizedKey::autoConnectDesc << AppLanguage::belarusian << "Reconnect automatically";
        QTest::newRow("bypassDesc ukrainian")
            << LocalizedKey::bypassDesc << AppLanguage::ukrainian << "Російські сайти напряму";
        QTest::newRow("internationalSection german")
            << LocalizedKey::internationalSection << AppLanguage::german << "INTERNATIONAL";
        QTest::newRow("cisSection korean") << LocalizedKey::cisSection << AppLanguage::korean << "CIS";
        // Three ASCII full stops, not the single ellipsis character, which no table may contain.
        QTest::newRow("connecting english full stops")
            << LocalizedKey::connecting << AppLanguage::english << "CONNECTING...";
        QTest::newRow("bypass english Latin RF")
            << LocalizedKey::bypassRussianSites << AppLanguage::english << "Bypass .RU/.RF";
        // U+200E, the left-to-right mark, sits before the domain part inside the Arabic text.
        QTest::newRow("bypass arabic with LRM")
            << LocalizedKey::bypassRussianSites << AppLanguage::arabic << "تجاوز \u200E.RU/.РФ";
        QTest::newRow("dailyLimitReached russian") << LocalizedKey::dailyLimitReached << AppLanguage::russian
                                                   << "Лимит рекламы на сегодня. Возвращайтесь завтра!";
        // This key is in the English-only list, so Hindi shows the English subtitle.
        QTest::newRow("earnTimeSubtitle hindi falls back")
            << LocalizedKey::earnTimeSubtitle << AppLanguage::hindi
            << "Watch ads to earn VPN connection time";
        // German's servers text is "SERVER", the same word that tablesAreBuiltOnceAndKept expects.
        QTest::newRow("servers german") << LocalizedKey::servers << AppLanguage::german << "SERVER";
    }
    void texts() {
        QFETCH(LocalizedKey, key);
        QFETCH(AppLanguage, language);
        QFETCH(QString, text);
        QCOMPARE(localizedText(key, language), text);
        // The raw-string form must give the same text as the enum form.
        QCOMPARE(localizedText(rawValue(key), rawValue(language)), text);
    }

    void everyTableIsCompleteAndOverlaysEnglish() {
        const LocalizedTable& english = localizedTable(AppLanguage::english);
        // Keys whose text must be identical to English in every language other than english and
        // russian.
        const QList<LocalizedKey> englishOnly{LocalizedKey::dns,
                                              LocalizedKey::killSwitch,
                                              LocalizedKey::killSwitchDesc,
                                              LocalizedKey::privacyPolicy,
                                              LocalizedKey::earnTime,
                                              LocalizedKey::earnTimeSubtitle,
                                              LocalizedKey::watchAds,
                                              LocalizedKey::watchingAd,
                                              LocalizedKey::timeEarned,
                                              LocalizedKey::dailyLimitReached,
                                              LocalizedKey::freeTime};
        for (AppLanguage language : allCases<AppLanguage>()) {
            const LocalizedTable& table = localizedTable(language);
            // Every table has an entry for every key, so the English fallback is never needed for
            // built-in tables.
            QCOMPARE(table.size(), kLocalizedKeyCount);
            for (LocalizedKey key : allCases<LocalizedKey>()) {
                QVERIFY2(!table.value(key).isEmpty(), qPrintable(rawValue(language) + ' ' + rawValue(key)));
                // U+2026 is the single ellipsis character; texts use three full stops instead.
                QVERIFY(!table.value(key).contains(QChar(0x2026)));
            }
            // english is the reference and russian keeps its own texts, so both are left out of
            // the overlay checks; russian's Cyrillic domain is checked after the loop.
            if (language == AppLanguage::english || language == AppLanguage::russian)
                continue;
            // Every other language writes the domain with the Cyrillic letters Er and Ef.
            QVERIFY(table.value(LocalizedKey::bypassRussianSites).contains(kCyrillicRF));
            for (LocalizedKey key : englishOnly)
                QCOMPARE(table.value(key), english.value(key));
            // Only Ukrainian has its own two descriptions; any other language must match English
            // there, and Ukrainian must differ.
            const bool ownDescriptions = language == AppLanguage::ukrainian;
            QCOMPARE(table.value(LocalizedKey::autoConnectDesc) ==
                         english.value(LocalizedKey::autoConnectDesc),
                     !ownDescriptions);
            QCOMPARE(table.value(LocalizedKey::bypassDesc) == english.value(LocalizedKey::bypassDesc),
                     !ownDescriptions);
        }
        QVERIFY(localizedTable(AppLanguage::russian)
                    .value(LocalizedKey::bypassRussianSites)
                    .contains(kCyrillicRF));
        // English alone ends with the Latin ".RU/.RF".
        QVERIFY(english.value(LocalizedKey::bypassRussianSites).endsWith(QLatin1String(".RU/.RF")));
    }

    void lookupFallsBackToEnglishThenToTheKeyName() {
        // Two one-entry tables test textFromTables on its own: the language table first, then the
        // English table.
        const LocalizedTable english{{LocalizedKey::done, QStringLiteral("DONE")}};
        const LocalizedTable partial{{LocalizedKey::servers, QStringLiteral("SERVER")}};
        QCOMPARE(textFromTables(partial, english, LocalizedKey::servers), QStringLiteral("SERVER"));
        QCOMPARE(textFromTables(partial, english, LocalizedKey::done), QStringLiteral("DONE"));
        // A key missing from both tables falls back to its raw name.
        QCOMPARE(textFromTables(partial, english, LocalizedKey::killSwitch), QStringLiteral("killSwitch"));
        // An unknown key string also comes back unchanged through the string overload.
        QCOMPARE(localizedText(QStringLiteral("noSuchKey"), QStringLiteral("german")),
                 QStringLiteral("noSuchKey"));
    }

    void tablesAreBuiltOnceAndKept() {
        // The table's address is kept so the last check can show that the same object is returned.
        const LocalizedTable* german = &localizedTable(AppLanguage::german);
        QCOMPARE(localizedText(LocalizedKey::servers, AppLanguage::german), QStringLiteral("SERVER"));
        // Looking up another language in between must not rebuild or move the German table.
        QCOMPARE(localizedText(LocalizedKey::servers, AppLanguage::russian), QStringLiteral("СЕРВЕРЫ"));
        QCOMPARE(localizedText(LocalizedKey::servers, AppLanguage::german), QStringLiteral("SERVER"));
        // The same address means the German table was built once and kept.
        QCOMPARE(&localizedTable(AppLanguage::german), german);
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
