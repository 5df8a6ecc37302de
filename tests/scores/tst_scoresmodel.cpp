// SPDX-License-Identifier: GPL-3.0-or-later
#include "scorefixture.h"

#include "scores/scoresmodel.h"
#include "scores/scorestore.h"

#include "support/scripted.h"

#include <QFileInfo>
#include <QStyledItemDelegate>
#include <QtTest>
#include <QScopeGuard>
#include <QSet>
#include <random>

// The viewer's listing, read a page at a time: across pages it must give
// every row once, best first, exactly the rows of the whole listing.
class tst_ScoresModel : public QObject
{
    Q_OBJECT

private slots:
    void pagesMakeTheWholeListing_data();
    void pagesMakeTheWholeListing();
    void pageBounds_data();
    void pageBounds();
    void reloadSeesChanges();
    void failedListingLeavesModelEmpty();
    void listingBusyWithAnotherCopyKeepsWhatItShowed();
    void scoresStoredElsewhereShowAsStored_data();
    void scoresStoredElsewhereShowAsStored();
};

void tst_ScoresModel::pagesMakeTheWholeListing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("distinctScores");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("less than a page") << 10 << 5;
    QTest::newRow("exactly one page") << ScoresModel::PageSize << 7;
    QTest::newRow("pages, many equal scores") << 5 * ScoresModel::PageSize + 3 << 4;
    QTest::newRow("more pages than kept") << (ScoresModel::PagesKept + 3) * ScoresModel::PageSize << 1000;
}

void tst_ScoresModel::pagesMakeTheWholeListing()
{
    QFETCH(int, rows);
    QFETCH(int, distinctScores);

    scorefixture::WorkDir dir;
    ScriptedMessageBoxes boxes;
    ScoreStore store;
    QVERIFY(store.ClearScores());  // creates the file
    // Many rows at once, straight into the file.
    QList<QVariantList> stored;
    std::mt19937 engine(rows);
    for (int i = 0; i < rows; ++i)
        stored << QVariantList{QStringLiteral("nom %1").arg(i), QString(), int(engine() % distinctScores), QStringLiteral("20*10")};
    scorefixture::insertRows(store.filePath(), stored);
    if (QTest::currentTestFailed())
        return;

    ScoresModel model;
    QVERIFY(model.reload());
    QCOMPARE(model.rowCount(), rows);
    const QList<ScoreRow> whole = store.ListScores();
    QCOMPARE(whole.size(), rows);

    // Read backwards, so that every page is read out of order.
    QSet<qint64> ids;
    qint64 previousScore = std::numeric_limits<qint64>::max();
    QList<qint64> scores(rows);
    for (int r = rows - 1; r >= 0; --r) {
        const qint64 id = model.data(model.index(r, 0)).toLongLong();
        scores[r] = model.data(model.index(r, 3)).toLongLong();
        QCOMPARE(model.data(model.index(r, 4)).toString(), QStringLiteral("20*10"));
        QVERIFY2(!ids.contains(id), "a row shows twice");
        ids.insert(id);
    }
    for (int r = 0; r < rows; ++r) {
        QVERIFY(scores[r] <= previousScore);
        previousScore = scores[r];
        QCOMPARE(scores[r], whole[r].Score.toLongLong());  // the same order of scores as the whole listing
    }
    QSet<qint64> allIds;
    for (const ScoreRow &row : whole)
        allIds.insert(row.Id);
    QCOMPARE(ids, allIds);
    QVERIFY(boxes.shown.isEmpty());
}

void tst_ScoresModel::pageBounds_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("scores");
    QTest::newRow("first two") << 0 << 2 << QList<int>{50, 40};
    QTest::newRow("middle") << 1 << 3 << QList<int>{40, 30, 20};
    QTest::newRow("runs past the end") << 3 << 10 << QList<int>{20, 10};
    QTest::newRow("starts past the end") << 9 << 10 << QList<int>{};
}

void tst_ScoresModel::pageBounds()
{
    QFETCH(int, offset);
    QFETCH(int, limit);
    QFETCH(QList<int>, scores);
    scorefixture::WorkDir dir;
    ScoreStore store;
    for (int s : {20, 50, 10, 40, 30})
        QVERIFY(store.AppendScore(QStringLiteral("a"), QStringLiteral("b"), Integer(s), 20, 10));
    bool ok = false;
    QList<int> got;
    for (const ScoreRow &row : store.ListScoresPage(offset, limit, &ok))
        got << row.Score.toInt();
    QVERIFY(ok);
    QCOMPARE(got, scores);
    QCOMPARE(store.CountScores(), 5);
}

void tst_ScoresModel::reloadSeesChanges()
{
    scorefixture::WorkDir dir;
    ScoreStore store;
    QVERIFY(store.AppendScore(QStringLiteral("L'Ours"), QStringLiteral("Petit"), 12, 20, 10));
    ScoresModel model;
    QVERIFY(model.reload());
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(store.AppendScore(QStringLiteral("Autre"), QString(), 57, 40, 25));
    QCOMPARE(model.rowCount(), 1);  // until listed again
    QVERIFY(model.reload());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Autre"));
    QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("40*25"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("L'Ours"));
    QVERIFY(store.ClearScores());
    QVERIFY(model.reload());
    QCOMPARE(model.rowCount(), 0);
}

void tst_ScoresModel::failedListingLeavesModelEmpty()
{
    scorefixture::WorkDir dir;
    scorefixture::writeFile(dir.file(), QByteArray("ceci n'est pas une base"));
    ScoresModel model;
    QVERIFY(!model.reload());
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.errorMessage().contains(QStringLiteral("Vorandel.mdb")));
    QCOMPARE(scorefixture::bytesOf(dir.file()), QByteArray("ceci n'est pas une base"));
}

// Another copy of the game holds the file: the listing gives up after a
// moment, says so, and the rows it showed before stay on show; a journal
// that a live writer holds is no journal to play back.
void tst_ScoresModel::listingBusyWithAnotherCopyKeepsWhatItShowed()
{
    scorefixture::WorkDir dir;
    scorefixture::makeScoreFile(dir.file(), {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")},
                                             {QStringLiteral("Martin"), QStringLiteral("Paul"), 30, QStringLiteral("40*25")}});
    ScoresModel model;
    QVERIFY(model.reload());
    QCOMPARE(model.rowCount(), 2);

    scorefixture::Db writer(dir.file());
    QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(writer.exec(QStringLiteral("DELETE FROM Scores")));
    QVERIFY(QFileInfo::exists(dir.file(QStringLiteral("Vorandel.mdb-journal"))));
    for (int attempt = 0; attempt < 3; ++attempt) {
        QVERIFY(!model.reload());
        QVERIFY2(model.errorMessage().endsWith(QStringLiteral(" : il est utilisé par un autre programme.")),
                 qPrintable(model.errorMessage()));
        QVERIFY(!model.errorMessage().contains(QStringLiteral("locked")));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Martin"));
    }
    // The writer's change stands, to be committed by it alone.
    QVERIFY(QFileInfo::exists(dir.file(QStringLiteral("Vorandel.mdb-journal"))));
    QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(model.reload());
    QCOMPARE(model.rowCount(), 2);
}

void tst_ScoresModel::scoresStoredElsewhereShowAsStored_data()
{
    // The scores as the table holds them, and as the viewer shows them in
    // the order the table gives: texts before numbers, numbers by value,
    // nothing last.
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a real number shows as that number, among the integers by its value")
        << QVariantList{12, 2.5, 3} << QStringList{"12", "3", "2,5"};
    QTest::newRow("a real number too large for an integer shows whole")
        << QVariantList{1e300, 7} << QStringList{"1E+300", "7"};
    QTest::newRow("every digit of a real number shows")
        << QVariantList{0.1 + 0.2, -0.125} << QStringList{"0,30000000000000004", "-0,125"};
    QTest::newRow("a text shows as that text, before the numbers")
        << QVariantList{40, QStringLiteral("abc"), QStringLiteral("12 points")}
        << QStringList{"abc", "12 points", "40"};
    QTest::newRow("no score shows nothing, last") << QVariantList{QVariant(), 5} << QStringList{"5", ""};
    QTest::newRow("the largest integers show whole")
        << QVariantList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}
        << QStringList{"9 223 372 036 854 775 807", "-9 223 372 036 854 775 808"};
}

// A score file made elsewhere may hold in Score what its column's type
// allows: real numbers, texts, nothing. The viewer shows each as stored.
void tst_ScoresModel::scoresStoredElsewhereShowAsStored()
{
    QFETCH(QVariantList, stored);
    QFETCH(QStringList, shown);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));  // as the game runs
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    scorefixture::WorkDir dir;
    QList<QVariantList> rows;
    for (const QVariant &score : stored)
        rows << QVariantList{QStringLiteral("Nom"), QStringLiteral("Prénom"), score, QStringLiteral("20*10")};
    scorefixture::makeScoreFile(dir.file(), rows);

    ScoresModel model;
    QVERIFY2(model.reload(), qPrintable(model.errorMessage()));
    const QStyledItemDelegate cell;  // the view's own way of writing a value
    QStringList got;
    for (int r = 0; r < model.rowCount(); ++r)
        got << cell.displayText(model.data(model.index(r, 3)), QLocale()).replace(QChar(0x202f), QLatin1Char(' '));
    QCOMPARE(got, shown);
}

QTEST_MAIN(tst_ScoresModel)
#include "tst_scoresmodel.moc"
