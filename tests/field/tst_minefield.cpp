// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/boardtext.h"
#include "support/recordingfield.h"

#include <QPoint>
#include <QtTest>
#include <cmath>

// Checks how a MineField lays out its board from scripted draws, counts the bombs around a cell
// and words its status line. Qt Test calls each _data method before the test it is named after,
// then runs that test once per row, so the column names added in one must match those fetched in
// the other. Each test builds its own RecordingField, sets the public fields or lays out a board,
// calls the model, then compares counters, cell codes and the logged effects. No state passes from
// one test to the next.
class tst_MineField : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsDraws_data();
    void layoutFollowsDraws();
    void emptyBoard();
    void neighbourCounts_data();
    void neighbourCounts();
    void countsIgnoreCellsBeyondShrunkBoard();
    void markedBombStillCounts();
    void statusText_data();
    void statusText();
    void statusTextRewrittenInPlace_data();
    void statusTextRewrittenInPlace();
    void bombNumberStopsAtFloor();
};

void tst_MineField::layoutFollowsDraws_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<QList<float>>("draws");
    QTest::addColumn<QStringList>("expected");

    const float q = 0.25f;
    // The very next float above 0.25, so the two draws sit on either side of the comparison with
    // no value between them.
    const float above = std::nextafter(q, 1.0f);
    QTest::newRow("draw equal to ratio is a bomb, just above is safe")
        << 2 << 1 << q << QList<float>{q, above} << QStringList{"B."};
    QTest::newRow("row by row, left to right")
        << 3 << 2 << 0.5f << QList<float>{0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.2f} << QStringList{"B..", "..B"};
    // The parentheses matter: they make nine draws of 0, where braces would make a list of the two
    // values 9 and 0.
    QTest::newRow("every cell a bomb") << 3 << 3 << 0.1f << QList<float>(9, 0.0f) << QStringList{"BBB", "BBB", "BBB"};
    QTest::newRow("no bomb at all") << 4 << 1 << 0.3f << QList<float>(4, 0.99f) << QStringList{"...."};
    // The test for a bomb is draw <= ratio, so even a ratio of 0 yields a bomb when the draw is
    // exactly 0, while 1e-7 is already above it.
    QTest::newRow("ratio 0 still takes a draw of 0") << 2 << 1 << 0.0f << QList<float>{0.0f, 1e-7f} << QStringList{"B."};
}

void tst_MineField::layoutFollowsDraws()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, ratio);
    QFETCH(QList<float>, draws);
    QFETCH(QStringList, expected);

    RecordingField f;
    f.AreaWidth = static_cast<Integer>(width);
    f.AreaHeight = static_cast<Integer>(height);
    f.BombRatio = ratio;
    // A leftover score, so that the check for 0 below proves InitArea resets it.
    f.Score = 7;
    // InitArea takes no argument for its draws, so the scripted source must exist before the call.
    ScriptedRandom random(0.5f);
    for (float d : draws)
        random.push(d);
    f.InitArea();

    QCOMPARE(random.draws, width * height);  // one draw per cell, no more
    QCOMPARE(boardText(f), expected);
    // The bomb count comes from the expected picture: "B.." and "..B" hold two, which leaves 6 - 2
    // = 4 cells to open.
    const int bombs = static_cast<int>(expected.join(QString()).count(QLatin1Char('B')));
    QCOMPARE(int(f.bombNumber), bombs);
    QCOMPARE(int(f.toTest), width * height - bombs);
    QCOMPARE(int(f.Score), 0);
    // The order counts too: the repaint is logged before the status line is written.
    QCOMPARE(f.log, (QStringList{"repaint", "status"}));
    QCOMPARE(f.status, QStringLiteral("Votre score est de : 0 - Il reste %1 bombes.").arg(bombs));
}

void tst_MineField::emptyBoard()
{
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        RecordingField f;
        f.AreaWidth = static_cast<Integer>(w);
        f.AreaHeight = static_cast<Integer>(h);
        // A stale count that the layout must bring back to 0 although it visits no cell.
        f.bombNumber = 12;
        ScriptedRandom random(0.0f);
        f.InitArea();
        QCOMPARE(random.draws, 0);
        QCOMPARE(int(f.bombNumber), 0);
        QCOMPARE(int(f.toTest), 0);
        QCOMPARE(f.status, QStringLiteral("Votre score est de : 0 - Il reste 0 bombes."));
        // No click has any effect on a board without cells.
        f.inGame = true;
        // Drops what InitArea logged, so that an entry found below can only come from a click.
        f.log.clear();
        for (Integer button : {Integer(1), Integer(2), Integer(4)}) {
            // Position 0 falls in cell 0, which is already past the last index of -1 when the
            // width or height is 0.
            Single x = 0, y = 0;
            f.ClickCell(button, 0, x, y);
        }
        QCOMPARE(f.log, QStringList());
    }
}

void tst_MineField::neighbourCounts_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");

    // With a bomb in every cell, the count equals the number of neighbours on the board, so a
    // wrong edge check shows up as a wrong number.
    const QStringList full{"BBBB", "BBBB", "BBBB"};
    QTest::newRow("top-left corner sees 3") << full << 0 << 0 << 3;
    QTest::newRow("top-right corner sees 3") << full << 3 << 0 << 3;
    QTest::newRow("bottom-left corner sees 3") << full << 0 << 2 << 3;
    QTest::newRow("bottom-right corner sees 3") << full << 3 << 2 << 3;
    QTest::newRow("top edge sees 5") << full << 1 << 0 << 5;
    QTest::newRow("left edge sees 5") << full << 0 << 1 << 5;
    QTest::newRow("right edge sees 5") << full << 3 << 1 << 5;
    QTest::newRow("bottom edge sees 5") << full << 2 << 2 << 5;
    QTest::newRow("inner cell sees 8") << full << 1 << 1 << 8;
    QTest::newRow("1 x 1 board sees none") << QStringList{"B"} << 0 << 0 << 0;
    QTest::newRow("the cell itself is not counted") << QStringList{"...", ".B.", "..."} << 1 << 1 << 0;
    QTest::newRow("single row") << QStringList{"B.B"} << 1 << 0 << 2;
    QTest::newRow("single column") << QStringList{"B", ".", "B"} << 0 << 1 << 2;
}

void tst_MineField::neighbourCounts()
{
    QFETCH(QStringList, layout);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, expected);

    RecordingField f;
    f.layOut(layout);
    QCOMPARE(int(f.bombsAround(Integer(column), Integer(row))), expected);
}

void tst_MineField::countsIgnoreCellsBeyondShrunkBoard()
{
    RecordingField f;
    f.layOut({"BBBBB", "BBBBB", "BBBBB", "BBBBB", "BBBBB"});
    // The board shrinks without a new layout: the old bombs are still in the
    // grid beyond the new edge, and must not be looked at.
    f.AreaWidth = 3;
    f.AreaHeight = 3;
    // Cell (2, 2) is now the bottom-right corner, so it sees 3 bombs; reading past the new edge
    // would give 8.
    QCOMPARE(int(f.bombsAround(2, 2)), 3);
    QCOMPARE(int(f.bombsAround(2, 1)), 5);
    QCOMPARE(int(f.bombsAround(1, 2)), 5);
    // The old bomb is still stored, so the lower counts come from the board's limits and not from
    // cleared cells.
    QCOMPARE(f.cellCode(4, 4), MineField::CellBomb);
}

void tst_MineField::markedBombStillCounts()
{
    RecordingField f;
    f.layOut({"B..", "...", "..."});
    QCOMPARE(int(f.bombsAround(1, 1)), 1);
    // Marking replaces the cell's code, so the bomb test and the counts around it must accept both
    // codes.
    f.click(MineField::RightButton, 0, 0);
    QCOMPARE(f.cellCode(0, 0), MineField::CellFlagged);
    QVERIFY(f.IsABomb(0, 0));
    QCOMPARE(int(f.bombsAround(1, 1)), 1);
    QCOMPARE(int(f.bombsAround(1, 0)), 1);
}

void tst_MineField::statusText_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("bombs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start") << 0 << 50 << "Votre score est de : 0 - Il reste 50 bombes.";
    QTest::newRow("one bomb, same plural") << 12 << 1 << "Votre score est de : 12 - Il reste 1 bombes.";
    // The bomb count drops with each right click on a bomb, even one already marked, so it can go
    // below 0.
    QTest::newRow("negative count keeps its sign") << 3 << -2 << "Votre score est de : 3 - Il reste -2 bombes.";
    QTest::newRow("16-bit floor") << 10000 << -32768 << "Votre score est de : 10000 - Il reste -32768 bombes.";
}

void tst_MineField::statusText()
{
    QFETCH(int, score);
    QFETCH(int, bombs);
    QFETCH(QString, expected);
    RecordingField f;
    f.Score = static_cast<Integer>(score);
    f.bombNumber = static_cast<Integer>(bombs);
    f.statusBar_Update();
    QCOMPARE(f.status, expected);
}

// One field's status line written again and again, as an opening does: each
// text is the one written fresh, and a text handed out earlier keeps its words.
void tst_MineField::statusTextRewrittenInPlace_data()
{
    // QPoint serves only as a pair of ints here: x is the score and y the bombs left.
    QTest::addColumn<QList<QPoint>>("counts");  // (score, bombs), in turn
    QTest::newRow("counting up past a carry") << QList<QPoint>{{0, 7}, {1, 7}, {2, 7}, {9, 7}, {10, 7}, {11, 7}, {19, 7}, {20, 7}};
    QTest::newRow("counting up to more digits") << QList<QPoint>{{98, 3}, {99, 3}, {100, 3}, {9999, 3}, {10000, 3}};
    // The bomb part changes length as well, from 10 to 9 and from 0 to -1, and the score moves
    // together with it in some steps.
    QTest::newRow("bombs change, score stays") << QList<QPoint>{{5, 10}, {5, 9}, {6, 9}, {6, 0}, {7, -1}, {8, -10}};
    // A fall from 41 to 17 or from 18 to 0 cannot be reached by adding one to the digits already
    // in the text.
    QTest::newRow("score jumps and falls") << QList<QPoint>{{40, 2}, {41, 2}, {17, 2}, {18, 2}, {0, 2}, {1, 2}};
    QTest::newRow("same counts twice") << QList<QPoint>{{3, 3}, {3, 3}, {4, 3}};
}

void tst_MineField::statusTextRewrittenInPlace()
{
    QFETCH(QList<QPoint>, counts);
    RecordingField f;
    QString previous;
    QString previousExpected;
    for (const QPoint &step : counts) {
        f.Score = static_cast<Integer>(step.x());
        f.bombNumber = static_cast<Integer>(step.y());
        f.statusBar_Update();
        // Built from new strings at each step, so it owes nothing to the text the field wrote
        // before.
        const QString expected =
            MineField::statusText(QString::number(step.x()), QString::number(step.y()));
        QCOMPARE(f.status, expected);
        // Checked after the update: had the field rewritten a buffer still shared with the earlier
        // copy, that copy would now show the new counts. On the first step both strings are still
        // empty.
        QCOMPARE(previous, previousExpected);
        previous = f.status;  // shares the field's buffer until the next update
        previousExpected = expected;
    }
}

void tst_MineField::bombNumberStopsAtFloor()
{
    RecordingField f;
    f.layOut({"B.", ".."});
    // One above the 16-bit minimum, so the first click reaches the floor and the next two must
    // leave it there. Three safe cells are still covered, so none of these right clicks wins and
    // ends the game.
    f.bombNumber = -32767;
    f.click(MineField::RightButton, 0, 0);
    QCOMPARE(int(f.bombNumber), -32768);
    f.click(MineField::RightButton, 0, 0);
    f.click(MineField::RightButton, 0, 0);
    QCOMPARE(int(f.bombNumber), -32768);
    QVERIFY(f.status.endsWith(QStringLiteral("Il reste -32768 bombes.")));
}

QTEST_GUILESS_MAIN(tst_MineField)
#include "tst_minefield.moc"
