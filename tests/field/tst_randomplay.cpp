// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recordingfield.h"

#include <QThread>
#include <QtTest>
#include <functional>
#include <random>
#include <vector>

// The click rules under random play: random boards of every size and level,
// random releases of any button anywhere (outside the board too), with the
// model's invariants checked after every release and, on small boards, the
// whole sequence of effects compared with a plain recursive reading of the
// rules written here.
class tst_RandomPlay : public QObject
{
    Q_OBJECT

private slots:
    void invariantsHold_data();
    void invariantsHold();
    void matchesRecursiveReference();
    void deepestOpeningOnSmallStack();
};

namespace {

// The rules as written, recursively, on a copy of a board; it writes the same
// log as RecordingField.
struct Reference
{
    int w = 0, h = 0;
    std::vector<Integer> cells;  // [c * 100 + r]
    Integer bombNumber = 0, toTest = 0, Score = 0;
    bool inGame = true;
    QStringList log;

    // Columns are 100 apart whatever the board's size, so cells must hold 100 * 100 codes before
    // the first call.
    Integer &at(int c, int r) { return cells[c * 100 + r]; }
    // Bit 0 tells a bomb, marked or not, so marking a cell does not change the counts around it.
    bool bomb(int c, int r) { return at(c, r) & 1; }
    int count(int c, int r)
    {
        int n = 0;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if ((dc || dr) && c + dc >= 0 && c + dc < w && r + dr >= 0 && r + dr < h)
                    n += bomb(c + dc, r + dr);
        return n;
    }
    void status() { log << "status"; }
    void paint() { log << "paint"; }
    // Column and row become the tile's position at 300 units a cell: cell (1, 0) logs "300 0".
    void lose(const QString &tile, int c, int r)
    {
        log << QStringLiteral("tile %1 %2 %3").arg(tile).arg(float(c * 300)).arg(float(r * 300));
        log << "message Perdu";
        inGame = false;
        log << "end";
    }
    void click(int button, double x, double y)
    {
        // The openings made by reveal come through here as well, not just the releases.
        if (!inGame)
            return;
        // Rounds to the nearest integer, halves to even, then divides towards zero: 299.5 becomes
        // 300 and cell 1, while -299 becomes cell 0 and only -300 reaches -1. The range check
        // follows in the wide type, before narrowing.
        const long long cx = static_cast<long long>(std::nearbyint(x)) / 300;
        const long long cy = static_cast<long long>(std::nearbyint(y)) / 300;
        if (cx < 0 || cx > w - 1 || cy < 0 || cy > h - 1)
            return;
        const int c = int(cx), r = int(cy);
        // This comes before the button is looked at, so an open cell beeps for any button.
        if (at(c, r) == MineField::CellOpen) {
            log << "beep";
            return;
        }
        if (button == 1) {
            if (!bomb(c, r)) {
                // The cell must be open before reveal runs. Two neighbours without bombs around
                // would otherwise click each other without end; this way the second visit just
                // beeps.
                at(c, r) = MineField::CellOpen;
                --toTest;
                if (count(c, r) == 0)
                    reveal(c, r);
                // Counted after the nested openings, so the log lists the cells reached first and
                // the clicked cell last, while toTest has already gone down.
                ++Score;
                status();
                paint();
            } else {
                lose("img_bomb", c, r);
            }
        } else if (button == 2) {
            if (bomb(c, r)) {
                at(c, r) = MineField::CellFlagged;
                // The count stops at the 16-bit minimum instead of wrapping round.
                if (bombNumber > -32768)
                    --bombNumber;
                status();
                // The win is tested only here, so opening the last safe cell does not end the
                // game. A winning click logs status, paint, message, end and a second paint.
                if (toTest == 0) {
                    paint();
                    log << "message You are the best";
                    inGame = false;
                    log << "end";
                }
                paint();
            } else {
                lose(QStringLiteral("img_%1").arg(count(c, r)), c, r);
            }
        } else {
            paint();
        }
    }
    // Clicks the eight neighbours as if by hand, in a fixed order: left column, right column,
    // below, above. From corner (0, 0) that leaves (1, 0), (1, 1), (0, 1). It is called only when
    // no bomb is around, so these clicks cannot lose.
    void reveal(int c, int r)
    {
        const int order[8][2] = {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}, {0, 1}, {0, -1}};
        for (const auto &d : order) {
            const int nc = c + d[0], nr = r + d[1];
            if (nc >= 0 && nc < w && nr >= 0 && nr < h)
                click(1, nc * 300.0, nr * 300.0);
        }
    }
};

struct Game
{
    RecordingField field;
    // The value of toTest right after the layout, against which toTest + Score is checked for the
    // rest of the game.
    int safeLaidOut = 0;

    void layOut(std::mt19937 &engine, int w, int h, float ratio)
    {
        field.AreaWidth = Integer(w);
        field.AreaHeight = Integer(h);
        field.BombRatio = ratio;
        ScriptedRandom random;
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        // One draw per cell, held below 1 because the float distribution can round up to its upper
        // bound.
        for (int i = 0; i < w * h; ++i)
            random.push(std::min(uniform(engine), 0.99999994f));
        field.InitArea();
        // Nothing left over means InitArea took as many draws as there are cells.
        QCOMPARE(random.pending(), std::size_t(0));
        field.inGame = true;
        safeLaidOut = field.toTest;
        field.log.clear();
    }
};

// A random release: mostly on the board, sometimes around or far outside it.
void randomRelease(std::mt19937 &engine, int w, int h, Integer &button, Single &x, Single &y)
{
    // Repeated entries set the odds: four in nine for the left button, two for the right and one
    // each for the others.
    static const Integer buttons[] = {1, 1, 1, 1, 2, 2, 4, 8, 0};
    button = buttons[engine() % 9];
    // The margin of 400 is wider than a cell, so some releases miss the board while those just
    // left of 0 still truncate into column 0.
    std::uniform_real_distribution<float> onBoardX(-400.0f, float(w * 300 + 400));
    std::uniform_real_distribution<float> onBoardY(-400.0f, float(h * 300 + 400));
    std::uniform_real_distribution<float> far(-1e7f, 1e7f);
    const bool outside = engine() % 20 == 0;
    x = outside ? far(engine) : onBoardX(engine);
    y = outside ? far(engine) : onBoardY(engine);
}

} // namespace

void tst_RandomPlay::invariantsHold_data()
{
    QTest::addColumn<float>("ratio");
    QTest::newRow("start-up 0.25") << 0.25f;
    QTest::newRow("Facil") << 0.1f;
    QTest::newRow("Normal") << 0.2f;
    QTest::newRow("Difficile") << 0.3f;
    QTest::newRow("no bomb") << 0.0f;
    // No safe cell means toTest starts at 0, so the first right click on the board wins.
    QTest::newRow("all bombs") << 1.0f;
}

void tst_RandomPlay::invariantsHold()
{
    QFETCH(float, ratio);
    // Each row gets its own fixed seed, 4267 for ratio 0.25, so a failure can be repeated.
    std::mt19937 engine(4242 + int(ratio * 100));
    const int boards = 250;
    for (int b = 0; b < boards; ++b) {
        // Sizes run from 0 to 100 inclusive, so boards without cells are played too.
        const int w = int(engine() % 101), h = int(engine() % 101);
        Game game;
        game.layOut(engine, w, h, ratio);
        RecordingField &f = game.field;
        // The check that the log ends with "end" relies on this: a win paints once more after
        // "end", and a kept paint would be the last entry.
        f.keepPaints = false;
        std::vector<Integer> before(size_t(w) * h);
        for (int release = 0; release < 40 && f.inGame; ++release) {
            for (int c = 0; c < w; ++c)
                for (int r = 0; r < h; ++r)
                    before[size_t(c) * h + r] = f.cellCode(c, r);
            const Integer toTestBefore = f.toTest;
            Integer button;
            Single x, y;
            randomRelease(engine, w, h, button, x, y);
            // ClickCell overwrites x and y with the cell's column and row, so the position is
            // copied first.
            const Single px = x, py = y;
            f.log.clear();
            f.ClickCell(button, 0, x, y);

            // toTest + Score stays the number of safe cells laid out, toTest
            // counts the covered safe cells, and codes change only forward.
            QCOMPARE(f.toTest + f.Score, game.safeLaidOut);
            int covered = 0;
            for (int c = 0; c < w; ++c)
                for (int r = 0; r < h; ++r) {
                    const Integer now = f.cellCode(c, r), was = before[size_t(c) * h + r];
                    QVERIFY(now == MineField::CellOpen || now == MineField::CellBomb
                            || now == MineField::CellFlagged || now == MineField::CellSafe);
                    covered += now == MineField::CellSafe;
                    if (now != was)
                        QVERIFY2((was == MineField::CellSafe && now == MineField::CellOpen)
                                     || (was == MineField::CellBomb && now == MineField::CellFlagged),
                                 qPrintable(QStringLiteral("cell %1,%2 went from %3 to %4").arg(c).arg(r).arg(was).arg(now)));
                }
            QCOMPARE(covered, int(f.toTest));

            // The game ends only by losing (with its message and tile) or
            // by a right click on a bomb with nothing left to open.
            if (!f.inGame) {
                QVERIFY(f.log.endsWith("end"));
                const bool won = f.log.contains("message You are the best");
                const bool lost = f.log.contains("message Perdu");
                QVERIFY(won != lost);
                // Only a release on a cell can end the game, so this column and row are within the
                // board and can index the saved codes.
                const long long c = static_cast<long long>(std::nearbyint(px)) / 300;
                const long long r = static_cast<long long>(std::nearbyint(py)) / 300;
                // The code from before the release decides whether the ending was due.
                const Integer was = before[size_t(c) * h + size_t(r)];
                if (won)
                    QVERIFY(button == 2 && (was & 1) && toTestBefore == 0);
                else
                    QVERIFY((button == 1 && (was & 1)) || (button == 2 && was == MineField::CellSafe));
            } else {
                QVERIFY(!f.log.contains("end"));
            }
        }
    }
}

void tst_RandomPlay::matchesRecursiveReference()
{
    std::mt19937 engine(77);
    const float ratios[] = {0.0f, 0.05f, 0.1f, 0.2f, 0.25f, 0.3f};
    for (int b = 0; b < 1500; ++b) {
        // Small boards keep the plain recursion shallow, at most 14 * 14 = 196 nested openings,
        // and the full logs short.
        const int w = 1 + int(engine() % 14), h = 1 + int(engine() % 14);
        Game game;
        game.layOut(engine, w, h, ratios[engine() % 6]);
        RecordingField &f = game.field;
        Reference ref;
        ref.w = w;
        ref.h = h;
        ref.cells.assign(100 * 100, 0);
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r)
                ref.at(c, r) = f.cellCode(c, r);
        ref.bombNumber = f.bombNumber;
        ref.toTest = f.toTest;

        for (int release = 0; release < 30 && f.inGame; ++release) {
            Integer button;
            Single x, y;
            randomRelease(engine, w, h, button, x, y);
            // Mostly left clicks on the board, so that openings happen.
            if (engine() % 2)
                button = 1;
            // The reference must go first, since it takes the position by value and ClickCell
            // overwrites it.
            ref.click(button, x, y);
            f.ClickCell(button, 0, x, y);
        }
        // The log is not cleared between releases, so this compares the effects of the whole game,
        // paints included, in order.
        QCOMPARE(f.log, ref.log);
        QCOMPARE(int(f.Score), int(ref.Score));
        QCOMPARE(int(f.toTest), int(ref.toTest));
        QCOMPARE(int(f.bombNumber), int(ref.bombNumber));
        QCOMPARE(f.inGame, ref.inGame);
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r)
                QCOMPARE(f.cellCode(c, r), ref.at(c, r));
    }
}

// The whole of a 100 x 100 board without bombs opens from one release: ten
// thousand nested openings, here on a thread with a 256 KiB stack.
void tst_RandomPlay::deepestOpeningOnSmallStack()
{
    // Starting at -1 makes the comparisons fail if the thread's code never stores its results.
    int score = -1, toTest = -1, beeps = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        RecordingField f;
        f.keepPaints = false;
        f.AreaWidth = 100;
        f.AreaHeight = 100;
        f.BombRatio = 0.0f;
        {
            // No draws are pushed, so 0.5 serves for every cell, and being above the ratio of 0 it
            // makes each one safe.
            ScriptedRandom random(0.5f);
            f.InitArea();
        }
        f.inGame = true;
        f.click(MineField::LeftButton, 0, 0);
        score = f.Score;
        toTest = f.toTest;
        beeps = f.countOf("beep");
    }));
    // The size applies when the thread starts, so it has to be set before start().
    thread->setStackSize(256 * 1024);
    thread->start();
    // The results are read only after the thread has finished, as it writes them through
    // references.
    QVERIFY(thread->wait(60000));
    QCOMPARE(score, 10000);
    QCOMPARE(toTest, 0);
    // Every cell visits all its neighbours; all visits but the 9,999 that
    // open a cell find it open and beep.
    const int visits = 4 * 3 + 4 * 98 * 5 + 98 * 98 * 8;
    // That is 12 + 1,960 + 76,832 = 78,804 visits, hence 68,805 beeps.
    QCOMPARE(beeps, visits - 9999);
}

QTEST_GUILESS_MAIN(tst_RandomPlay)
#include "tst_randomplay.moc"
