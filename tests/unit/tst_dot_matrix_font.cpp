/*
 * Tests how dotMatrixFont picks a family. It asks an injected isInstalled predicate about a fixed
 * priority list of names and takes the first one installed, or the first name when none is, and
 * keeps the requested point size. The predicate records each name asked, so the test can show that
 * every call queries again instead of caching. A second test uses the real font database after
 * installDotMatrixFallback, so the first candidate name resolves to the DotGothic16 face.
 */
#include "models/DotMatrixFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QtTest>

class TestDotMatrixFont : public QObject {
    Q_OBJECT
private slots:
    void firstInstalledNameWins_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("family");
        // This is the priority order dotMatrixFont is expected to query. For example, the row for
        // i = 2 installs only "Ndot-57" and the names after it, so "Ndot-57" is expected.
        const QStringList order{
            "MatrixSansPrint-Regular", "Matrix Sans Print", "Ndot-57", "Ndot57-Regular", "Ndot57", "Ndot 57",
            "Ndot 57 Regular"};
        // With every name from position i on installed, the one at i wins.
        for (qsizetype i = 0; i < order.size(); ++i)
            QTest::addRow("from %s", qPrintable(order[i])) << order.mid(i) << order[i];
        QTest::newRow("only Ndot 57") << QStringList{"Ndot 57"} << QStringLiteral("Ndot 57");
        // "Matrix Sans Print" comes earlier in the priority list than "Ndot-57", so it wins even
        // though it is listed second here.
        QTest::newRow("primary beats secondary")
            << QStringList{"Ndot-57", "Matrix Sans Print"} << QStringLiteral("Matrix Sans Print");
        // With nothing installed, the family falls back to the first candidate,
        // "MatrixSansPrint-Regular".
        QTest::newRow("none") << QStringList{} << QStringLiteral("MatrixSansPrint-Regular");
    }
    void firstInstalledNameWins()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, family);
        const QSet<QString> faces(installed.begin(), installed.end());
        QStringList asked;
        // The lambda captures by reference, so every name asked by either call lands in the same
        // list.
        const auto isInstalled = [&](const QString& name) {
            asked << name;
            return faces.contains(name);
        };
        // Two calls, one with the fractional size 10.5, check that the size is kept exactly and
        // give the query count below its two calls.
        for (const qreal size : {14.0, 10.5}) {
            const QFont font = dotMatrixFont(size, isInstalled);
            QCOMPARE(font.family(), family);
            QCOMPARE(font.pointSizeF(), size);
        }
        // Every call looks again; nothing is remembered between calls.
        QCOMPARE(asked.count(asked.constFirst()), 2);
    }

    void fallbackDrawsTheInstalledDotMatrixFace()
    {
        // Fails with a clear message when the host lacks the face, instead of a puzzling family
        // mismatch later.
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("DotGothic16")),
                 "the DotGothic16 face is not installed (scripts/bootstrap installs fonts-dotgothic16)");
        // Must run before dotMatrixFont, so the substitution is in place by the time QFontInfo
        // resolves the font.
        installDotMatrixFallback();
        const QFont font = dotMatrixFont(14);
        // The requested family stays the first candidate name; only the resolved face below is
        // DotGothic16.
        QCOMPARE(font.family(), QStringLiteral("MatrixSansPrint-Regular"));
        QCOMPARE(font.pointSizeF(), 14.0);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DotGothic16"));
        // A second, fresh font resolves the same way, so the substitution persists past the first
        // font.
        QCOMPARE(QFontInfo(dotMatrixFont(14)).family(), QStringLiteral("DotGothic16"));
    }
};

// QTEST_MAIN and not the guiless form, because QFontDatabase and QFontInfo need a QGuiApplication.
QTEST_MAIN(TestDotMatrixFont)
#include "tst_dot_matrix_font.moc"
