// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recordingfield.h"

#include <QtTest>
#include <algorithm>
#include <limits>
#include <random>
#include <vector>

class tst_ClickCell : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void positions_data();
    void positions();
    void positionsOverwrittenWithCell();
    void ignoredBetweenGames();
    void lastSafeCellDoesNotWin();
    void winNeedsRightClickOnBomb_data();
    void winNeedsRightClickOnBomb();
    void allBombsFirstRightClickWins();
    void cornerOpeningOrder_data();
    void cornerOpeningOrder();
    void openingEffectsInOrder();
    void bigOpeningMatchesIndependentCount();
    void counterAtItsLimitRaises_data();
    void counterAtItsLimitRaises();
};

// The fixture for the rules table: a 3 x 2 board whose cell (0, 0) holds a
// bomb and whose other cells are safe, with (1, 0) brought to the code wanted.
//   B . .
//   . . .
static void bringTo(RecordingField &f, const QString &code)
{
    f.layOut({"B..", "..."});
    if (code == "open")
        f.click(MineField::LeftButton, 1, 0);          // count 1: opens alone
    else if (code == "bomb")
        f.setCellCode(1, 0, MineField::CellBomb), f.bombNumber = 2, f.toTest = 4;
    else if (code == "flagged")
        f.setCellCode(1, 0, MineField::CellBomb), f.bombNumber = 2, f.toTest = 4,
            f.click(MineField::RightButton, 1, 0);
    f.log.clear();
}

void tst_ClickCell::rules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<int>("codeAfter");
    QTest::addColumn<int>("scoreChange");
    QTest::addColumn<int>("bombChange");
    QTest::addColumn<bool>("ended");

    const QStringList lostBomb{"tile img_bomb 300 0", "message Perdu", "end"};
    for (int button : {1, 2, 4, 8, 0})
        QTest::addRow("open cell, button %d beeps", button)
            << "open" << button << QStringList{"beep"} << int(MineField::CellOpen) << 0 << 0 << false;

    QTest::newRow("safe, left opens") << "safe" << 1 << QStringList{"status", "paint"}
                                      << int(MineField::CellOpen) << 1 << 0 << false;
    QTest::newRow("safe, right loses with its number") << "safe" << 2
        << QStringList{"tile img_1 300 0", "message Perdu", "end"} << int(MineField::CellSafe) << 0 << 0 << true;
    QTest::newRow("safe, middle repaints") << "safe" << 4 << QStringList{"paint"} << int(MineField::CellSafe) << 0 << 0 << false;
    QTest::newRow("safe, extra button repaints") << "safe" << 8 << QStringList{"paint"} << int(MineField::CellSafe) << 0 << 0 << false;

    QTest::newRow("bomb, left loses") << "bomb" << 1 << lostBomb << int(MineField::CellBomb) << 0 << 0 << true;
    QTest::newRow("bomb, right marks") << "bomb" << 2 << QStringList{"status", "paint"}
                                       << int(MineField::CellFlagged) << 0 << -1 << false;
    QTest::newRow("bomb, middle repaints") << "bomb" << 4 << QStringList{"paint"} << int(MineField::CellBomb) << 0 << 0 << false;

    QTest::newRow("flagged, left loses") << "flagged" << 1 << lostBomb << int(MineField::CellFlagged) << 0 << 0 << true;
    QTest::newRow("flagged, right marks again") << "flagged" << 2 << QStringList{"status", "paint"}
                                                << int(MineField::CellFlagged) << 0 << -1 << false;
    QTest::newRow("flagged, middle repaints") << "flagged" << 4 << QStringList{"paint"} << int(MineField::CellFlagged) << 0 << 0 << false;
}

void tst_ClickCell::rules()
{
    QFETCH(QString, code);
    QFETCH(int, button);
    QFETCH(QStringList, effects);
    QFETCH(int, codeAfter);
    QFETCH(int, scoreChange);
    QFETCH(int, bombChange);
    QFETCH(bool, ended);

    RecordingField f;
    bringTo(f, code);
    const int score = f.Score, bombs = f.bombNumber, toTest = f.toTest;
    f.click(Integer(button), 1, 0);

    QCOMPARE(f.log, effects);
    QCOMPARE(int(f.cellCode(1, 0)), codeAfter);
    QCOMPARE(f.Score - score, scoreChange);
    QCOMPARE(f.toTest - toTest, -scoreChange);
    QCOMPARE(f.bombNumber - bombs, bombChange);
    QCOMPARE(f.inGame, !ended);
}

void tst_ClickCell::positions_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<float>("position");
    QTest::addColumn<int>("cell");  // -1: ignored

    for (bool vertical : {false, true}) {
        const char *axis = vertical ? "y" : "x";
        QTest::addRow("%s = -100 truncates to 0", axis) << vertical << -100.0f << 0;
        QTest::addRow("%s = -299 truncates to 0", axis) << vertical << -299.0f << 0;
        QTest::addRow("%s = -300 is outside", axis) << vertical << -300.0f << -1;
        QTest::addRow("%s = 298.5 rounds down into 0", axis) << vertical << 298.5f << 0;
        QTest::addRow("%s = 299.5 rounds up into 1", axis) << vertical << 299.5f << 1;
        QTest::addRow("%s = 300.5 rounds to even 300", axis) << vertical << 300.5f << 1;
        QTest::addRow("%s = 1199 is the last cell", axis) << vertical << 1199.0f << 3;
        QTest::addRow("%s = 1200 is one past the last", axis) << vertical << 1200.0f << -1;
        QTest::addRow("%s = 1e30 is outside", axis) << vertical << 1e30f << -1;
        QTest::addRow("%s = -1e30 is outside", axis) << vertical << -1e30f << -1;
        QTest::addRow("%s = NaN is outside", axis) << vertical << std::numeric_limits<float>::quiet_NaN() << -1;
    }
}

void tst_ClickCell::positions()
{
    QFETCH(bool, vertical);
    QFETCH(float, position);
    QFETCH(int, cell);

    // Four safe cells in a line, each beside a bomb so that a left click
    // opens just the one cell hit.
    RecordingField f;
    f.layOut(vertical ? QStringList{".B", ".B", ".B", ".B"} : QStringList{"....", "BBBB"});
    Single x = vertical ? 150.0f : position;
    Single y = vertical ? position : 150.0f;
    f.ClickCell(MineField::LeftButton, 0, x, y);

    for (int i = 0; i < 4; ++i) {
        const Integer code = vertical ? f.cellCode(0, i) : f.cellCode(i, 0);
        QCOMPARE(code == MineField::CellOpen, i == cell);
    }
    QCOMPARE(f.log.isEmpty(), cell < 0);
}

void tst_ClickCell::positionsOverwrittenWithCell()
{
    RecordingField f;
    f.layOut({"....", "BBBB"});
    Single x = 905.0f, y = 450.0f;
    f.ClickCell(MineField::MiddleButton, 0, x, y);
    QCOMPARE(x, 3.0f);
    QCOMPARE(y, 1.0f);
}

void tst_ClickCell::ignoredBetweenGames()
{
    RecordingField f;
    f.layOut({"B..", "..."});
    f.click(MineField::LeftButton, 1, 0);
    f.inGame = false;
    f.log.clear();
    const int score = f.Score;
    for (Integer button : {Integer(1), Integer(2), Integer(4)})
        for (int c = 0; c < 3; ++c)
            f.click(button, c, 0);  // open, bomb and safe cells alike
    QCOMPARE(f.log, QStringList());  // not even a beep
    QCOMPARE(int(f.Score), score);
    QCOMPARE(f.cellCode(0, 0), MineField::CellBomb);
    QCOMPARE(f.cellCode(2, 0), MineField::CellSafe);
}

void tst_ClickCell::lastSafeCellDoesNotWin()
{
    RecordingField f;
    f.layOut({".B"});
    f.click(MineField::LeftButton, 0, 0);
    QCOMPARE(int(f.toTest), 0);
    QCOMPARE(int(f.Score), 1);
    QCOMPARE(f.log, (QStringList{"status", "paint"}));
    QVERIFY(f.inGame);
}

void tst_ClickCell::winNeedsRightClickOnBomb_data()
{
    QTest::addColumn<bool>("markFirst");
    QTest::newRow("unmarked bomb") << false;
    QTest::newRow("bomb already marked") << true;
}

void tst_ClickCell::winNeedsRightClickOnBomb()
{
    QFETCH(bool, markFirst);
    RecordingField f;
    f.layOut({".BB"});
    if (markFirst) {
        f.click(MineField::RightButton, 1, 0);  // toTest is still 1: no win
        QVERIFY(f.inGame);
    }
    f.click(MineField::LeftButton, 0, 0);
    f.log.clear();
    f.click(MineField::RightButton, 1, 0);
    QCOMPARE(f.log, (QStringList{"status", "paint", "message You are the best", "end", "paint"}));
    QCOMPARE(int(f.bombNumber), markFirst ? 0 : 1);
    QVERIFY(!f.inGame);
    QCOMPARE(f.status, QStringLiteral("Votre score est de : 1 - Il reste %1 bombes.").arg(f.bombNumber));
}

void tst_ClickCell::allBombsFirstRightClickWins()
{
    RecordingField f;
    f.layOut({"BB", "BB"});
    QCOMPARE(int(f.toTest), 0);
    f.click(MineField::RightButton, 1, 1);
    QVERIFY(f.log.contains("message You are the best"));
    QCOMPARE(int(f.Score), 0);
}

void tst_ClickCell::cornerOpeningOrder_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QList<QPoint>>("order");  // the neighbours, in visiting order
    QTest::addColumn<int>("preOpened");        // which of them is open beforehand

    const QList<QPoint> topLeft{{1, 0}, {1, 1}, {0, 1}};
    const QList<QPoint> bottomRight{{1, 2}, {1, 1}, {2, 1}};
    for (int open = 0; open < 3; ++open) {
        QTest::addRow("top-left, neighbour %d already open", open)
            << QStringList{"..B", "..B", "BBB"} << QPoint(0, 0) << topLeft << open;
        QTest::addRow("bottom-right, neighbour %d already open", open)
            << QStringList{"BBB", "B..", "B.."} << QPoint(2, 2) << bottomRight << open;
    }
}

// Each visit of an open neighbour beeps, each visit of a covered one opens it
// (status and paint): with one of the three neighbours opened beforehand, the
// place of the beep in the sequence tells where that neighbour is visited.
// Any visit outside the three would beep again or lose on a bomb.
void tst_ClickCell::cornerOpeningOrder()
{
    QFETCH(QStringList, layout);
    QFETCH(QPoint, corner);
    QFETCH(QList<QPoint>, order);
    QFETCH(int, preOpened);

    RecordingField f;
    f.layOut(layout);
    f.setCellCode(order[preOpened].x(), order[preOpened].y(), MineField::CellOpen);
    f.click(MineField::LeftButton, corner.x(), corner.y());

    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << (i == preOpened ? QStringList{"beep"} : QStringList{"status", "paint"});
    expected << "status" << "paint";  // the corner cell itself, last
    QCOMPARE(f.log, expected);
    QCOMPARE(int(f.Score), 3);
    QVERIFY(f.inGame);
    for (const QPoint &p : order)
        QCOMPARE(f.cellCode(p.x(), p.y()), MineField::CellOpen);
}

// An opening reaches every safe cell connected through cells without bombs
// around; each is opened once, with one status and one paint.
void tst_ClickCell::openingEffectsInOrder()
{
    RecordingField g;
    g.layOut({"....", "....", "...B"});
    g.click(MineField::LeftButton, 0, 0);
    QCOMPARE(int(g.Score), 11);
    QCOMPARE(int(g.toTest), 0);
    QCOMPARE(g.countOf("status"), 11);
    QCOMPARE(g.countOf("paint"), 11);
    QCOMPARE(g.status, QStringLiteral("Votre score est de : 11 - Il reste 1 bombes."));
    QCOMPARE(g.cellCode(3, 2), MineField::CellBomb);
    QVERIFY(g.inGame);
}

// A 100 x 100 board, opened from a cell without bombs around, against a
// plain flood fill and the number of beeps that the rules imply: every cell
// with no bomb around visits all its neighbours, and each visit either opens
// a covered cell (once) or beeps on an open one.
void tst_ClickCell::bigOpeningMatchesIndependentCount()
{
    RecordingField f;
    f.AreaWidth = 100;
    f.AreaHeight = 100;
    f.BombRatio = 0.08f;
    {
        ScriptedRandom random;
        std::mt19937 engine(20261222);
        std::uniform_real_distribution<float> uniform(0.0f, 0.999f);
        for (int i = 0; i < 100 * 100; ++i)
            random.push(uniform(engine));
        f.InitArea();
    }
    f.inGame = true;
    f.keepPaints = false;

    // Independent flood fill from a cell with no bomb around; the largest
    // region found is the one played.
    const auto flood = [&f](QPoint start, std::vector<char> &opened, long &visits) {
        opened.assign(100 * 100, 0);
        visits = 0;
        int count = 1;
        std::vector<QPoint> todo{start};
        opened[start.y() * 100 + start.x()] = 1;
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            if (f.bombsAround(Integer(p.x()), Integer(p.y())) != 0)
                continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int c = p.x() + dc, r = p.y() + dr;
                    if ((dc || dr) && c >= 0 && c < 100 && r >= 0 && r < 100) {
                        ++visits;
                        if (!opened[r * 100 + c]) {
                            opened[r * 100 + c] = 1;
                            ++count;
                            todo.push_back({c, r});
                        }
                    }
                }
        }
        return count;
    };
    QPoint start(-1, -1);
    std::vector<char> opened, candidate;
    long visits = 0, candidateVisits = 0;
    int openedCount = 0;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            if (!f.IsABomb(Integer(c), Integer(r)) && f.bombsAround(Integer(c), Integer(r)) == 0) {
                const int n = flood(QPoint(c, r), candidate, candidateVisits);
                if (n > openedCount)
                    openedCount = n, start = QPoint(c, r), opened.swap(candidate), visits = candidateVisits;
            }
    QVERIFY2(openedCount > 200, "the fixture should open a large region");

    const int toTestBefore = f.toTest;
    f.click(MineField::LeftButton, start.x(), start.y());

    QCOMPARE(int(f.Score), openedCount);
    QCOMPARE(toTestBefore - f.toTest, openedCount);
    QCOMPARE(f.paints, openedCount);
    QCOMPARE(long(f.countOf("beep")), visits - (openedCount - 1));
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            QCOMPARE(f.cellCode(c, r) == MineField::CellOpen, bool(opened[r * 100 + c]));
}

// No game brings a counter near its 16-bit limit, but the checked arithmetic
// still guards it: a counter set to its limit through the public fields makes
// the next release that moves it raise IntegerOverflow instead of wrapping
// round (the main window stops it where the release comes in).
void tst_ClickCell::counterAtItsLimitRaises_data()
{
    QTest::addColumn<QString>("counter");
    QTest::newRow("a score at its ceiling raises on the next opened cell") << "Score";
    QTest::newRow("cells to open at their floor raise on the next opened cell") << "toTest";
}

void tst_ClickCell::counterAtItsLimitRaises()
{
    QFETCH(QString, counter);
    RecordingField f;
    f.layOut({"B..", "..."});
    if (counter == "Score")
        f.Score = std::numeric_limits<Integer>::max();
    else
        f.toTest = std::numeric_limits<Integer>::min();
    QVERIFY_THROWS_EXCEPTION(IntegerOverflow, f.click(MineField::LeftButton, 1, 0));
    QCOMPARE(int(f.cellCode(1, 0)), int(MineField::CellOpen));  // the cell opened before the count
}

QTEST_GUILESS_MAIN(tst_ClickCell)
#include "tst_clickcell.moc"
