// SPDX-License-Identifier: GPL-3.0-or-later
// vorandel_bench [SOURCE_DIR [FIGURE...]]
//
// Measures how the game answers at its largest sizes, each figure against a
// reference that any program of its kind has to pay anyway, and prints the
// two medians, their ratio and the ratio aimed at. The two sides of a figure
// are run alternately in this one process (A B A B ...), after one untimed
// round of each, so that the machine's noise falls on both alike.
//
// SOURCE_DIR is the source tree, for the tiles in Images/ (default: the tree
// this program was built from). FIGURE numbers (1 to 6) run only those
// figures (6: the score table on a PostgreSQL server the benchmark starts
// for itself). Run it with QT_QPA_PLATFORM=offscreen, and DISPLAY naming an X
// server for the start-up on X (tools/bench/run.sh starts one under Xvfb).

#include "board/boardpainter.h"
#include "board/tileset.h"
#include "field/minefield.h"
#include "support/recordingfield.h"
#include "support/scripted.h"
#include "support/windows.h"
#include "platform/twips.h"
#include "scores/scoresdialogbox.h"
#include "scores/scoresmodel.h"
#include "scores/scoreserver.h"
#include "scores/scorestore.h"
#include "scores/serversetting.h"
#include "support/pgserver.h"
#include "window/boardarea.h"
#include "window/boardpane.h"
#include "window/statuslabel.h"
#include "window/vorandelform.h"

#include <version.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <libpq-fe.h>
#include <unistd.h>

#ifndef VORANDEL_BENCH_SOURCE_DIR
#define VORANDEL_BENCH_SOURCE_DIR "."
#endif

namespace {

// What must not outlive the benchmark, should it end on a failure: the
// database server it started.
std::function<void()> g_beforeExit;

[[noreturn]] void fatal(const QString &what)
{
    if (g_beforeExit)
        g_beforeExit();
    std::fprintf(stderr, "vorandel_bench: %s\n", qPrintable(what));
    std::exit(2);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One figure: the measured side A against the reference side B.
struct Figure
{
    QString title;
    QString sideA;
    QString sideB;
    double medianA = 0;
    double medianB = 0;
    QString unit;  // "ms" or "MiB"
    double target = 0;

    double ratio() const { return medianB > 0 ? medianA / medianB : 0; }
    bool met() const { return medianB > 0 && ratio() <= target; }
};

std::vector<Figure> g_figures;

void report(const Figure &f)
{
    g_figures.push_back(f);
    std::printf("%s\n", qPrintable(f.title));
    std::printf("  %-58s %10.3f %s\n", qPrintable(f.sideA), f.medianA, qPrintable(f.unit));
    std::printf("  %-58s %10.3f %s\n", qPrintable(f.sideB), f.medianB, qPrintable(f.unit));
    std::printf("  ratio %.2f, target <= %.2f: %s\n\n", f.ratio(), f.target, f.met() ? "met" : "MISSED");
    std::fflush(stdout);
}

// Runs each side once untimed, then `rounds` times each, alternately. Each
// side does its own untimed preparation and returns the milliseconds of the
// part it measures.
void alternate(int rounds, const std::function<double()> &a, const std::function<double()> &b,
               std::vector<double> &timesA, std::vector<double> &timesB)
{
    a();
    b();
    for (int i = 0; i < rounds; ++i) {
        timesA.push_back(a());
        timesB.push_back(b());
    }
}

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The reference of the paint figures: drawing a ready image onto the target.
double blitOnto(QImage &target, const QImage &ready)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&target);
    painter.drawImage(0, 0, ready);
    painter.end();
    return msSince(timer);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Processes events until `done` holds; gives up (fatally) after 60 s.
void processUntil(const std::function<bool()> &done, const char *what)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (guard.elapsed() > 60000)
            fatal(QStringLiteral("gave up waiting for %1").arg(QLatin1StringView(what)));
    }
}

bool copyImages(const QDir &source, const QDir &target)
{
    if (!target.mkpath(QStringLiteral("Images")))
        return false;
    const QDir from(source.filePath(QStringLiteral("Images")));
    const QStringList files = from.entryList({QStringLiteral("*.bmp")}, QDir::Files);
    for (const QString &name : files) {
        if (!QFile::copy(from.filePath(name), target.filePath(QStringLiteral("Images/") + name)))
            return false;
    }
    return !files.isEmpty();
}

// ---------------------------------------------------------------------------
// 1. A left release that opens a whole 100 x 100 board without bombs, and the
//    paint that follows, against one full paint of the opened board.

void fullOpening(int rounds)
{
    ScriptedRandom random(0.99f);  // every draw above the ratio: no bombs
    CountingBeeper beeper;
    ScriptedMessageBoxes boxes;
    VorandelForm form;
    form.BombRatio = 0.25f;
    form.AreaWidth = 100;
    form.AreaHeight = 100;
    form.ChangeSize();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        fatal(QStringLiteral("the main window was not shown"));
    BoardArea *board = form.boardArea();
    PaintCounter counter(board);

    const auto freshBoard = [&] {
        form.NewGame();
        const int before = counter.paints;
        processUntil([&] { return counter.paints > before; }, "the paint of a new board");
    };
    const auto release = [&] {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5), board->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    };

    int beepsPerOpening = -1;
    std::vector<double> a, b, rules;
    alternate(
        rounds,
        [&] {
            freshBoard();
            const int before = counter.paints;
            const int beepsBefore = beeper.count;
            QElapsedTimer timer;
            timer.start();
            release();
            rules.push_back(msSince(timer));  // the release handled, its paint not yet
            processUntil([&] { return counter.paints > before; }, "the paint after the opening");
            const double ms = msSince(timer);
            if (form.Score != 10000 || form.toTest != 0)
                fatal(QStringLiteral("the opening did not open the whole board (score %1)").arg(form.Score));
            if (counter.paints != before + 1)
                fatal(QStringLiteral("the opening was painted %1 times").arg(counter.paints - before));
            beepsPerOpening = beeper.count - beepsBefore;
            return ms;
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            board->repaint();
            return msSince(timer);
        },
        a, b);
    if (beepsPerOpening <= 0)
        fatal(QStringLiteral("the opening made no beep"));
    std::printf("(opening: 10000 cells opened, %d beeps, the release alone %.3f ms, status line \"%s\")\n",
                beepsPerOpening, median(rules),
                qPrintable(form.statusBar->text()));
    report({QStringLiteral("1. Full opening, 100 x 100 board without bombs"),
            QStringLiteral("left release opening every cell, then its paint"),
            QStringLiteral("one full paint of the opened board (repaint)"), median(a), median(b),
            QStringLiteral("ms"), 1.5});
}

// ---------------------------------------------------------------------------
// 2. PaintBoard of a 100 x 100 board, half opened and half covered, onto an
//    image of the window's size, against drawing a ready image of that size.

// A board laid out by the benchmark; nothing of it reaches a window.
using BenchField = RecordingField;

// A 100 x 100 board of 300-twip cells, bombs laid out by a seeded generator
// with the given ratio; every cell still covered.
void layOutBenchBoard(BenchField &field, float ratio, unsigned seed)
{
    field.AreaWidth = 100;
    field.AreaHeight = 100;
    field.ButtonWidth = 300;
    field.ButtonHeight = 300;
    field.BombRatio = ratio;
    ScriptedRandom random;
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> draw(0.0f, 0.999f);
    for (int i = 0; i < 100 * 100; ++i)
        random.push(draw(engine));
    field.InitArea();
}

// The upper half played (safe cells opened, bombs marked), the lower half
// still covered.
int halfPlayed(BenchField &field)
{
    layOutBenchBoard(field, 0.2f, 20240601u);
    int opened = 0;
    for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 100; ++c) {
            const bool bomb = field.IsABomb(Integer(c), Integer(r));
            field.setCellCode(c, r, bomb ? MineField::CellFlagged : MineField::CellOpen);
            opened += bomb ? 0 : 1;
        }
    }
    return opened;
}

// The state that breaks every batch: each cell, at random, opened, marked or
// covered, so that no run of like cells lasts long, and every count from 0 to
// 8 on some opened cell: in the top-left corner nine blocks of 3 x 3 cells,
// the middle one opened with 0 to 8 bombs around it.
int worstState(BenchField &field)
{
    layOutBenchBoard(field, 0.35f, 20261222u);
    std::mt19937 engine(99u);
    std::uniform_int_distribution<int> pick(0, 2);
    for (int count = 0; count <= 8; ++count) {
        int placed = 0;
        for (int dr = 0; dr < 3; ++dr) {
            for (int dc = 0; dc < 3; ++dc) {
                const bool middle = dr == 1 && dc == 1;
                const bool bomb = !middle && placed++ < count;
                field.setCellCode(3 * count + dc, dr, bomb ? MineField::CellBomb : MineField::CellSafe);
            }
        }
    }
    int opened = 0;
    for (int r = 0; r < 100; ++r) {
        for (int c = 0; c < 100; ++c) {
            const int choice = (r == 1 && c < 27 && c % 3 == 1) ? 1 : pick(engine);
            if (field.IsABomb(Integer(c), Integer(r))) {
                field.setCellCode(c, r, choice == 0 ? MineField::CellFlagged : MineField::CellBomb);
            } else if (choice != 0) {
                field.setCellCode(c, r, MineField::CellOpen);
                ++opened;
            }
        }
    }
    return opened;
}

struct PaintFigure
{
    QString title;
    double target;
};

void measurePaint(int rounds, const QDir &sourceDir, const BenchField &field, int opened, const PaintFigure &figure)
{
    TileSet tiles;
    if (!tiles.LoadTiles(sourceDir).isEmpty())
        fatal(QStringLiteral("the tiles in %1/Images could not be read").arg(sourceDir.path()));

    const double tpp = 15.0;
    const QSize size(twips::toPixels(30000, tpp), twips::toPixels(30000 + 10 + VorandelForm::StatusLineHeight, tpp));
    QImage target(size, QImage::Format_RGB32);
    target.fill(boardBackground());
    QImage ready(size, QImage::Format_RGB32);
    ready.fill(boardBackground());
    {
        QPainter painter(&ready);
        PaintBoard(painter, field, tiles, tpp);
    }
    QImage reference(size, QImage::Format_RGB32);
    reference.fill(boardBackground());
    {
        QPainter painter(&reference);
        PaintBoardCellByCell(painter, field, tiles, tpp);
    }
    if (ready != reference)
        fatal(QStringLiteral("PaintBoard and the cell-by-cell drawing differ on this board"));

    std::vector<double> a, b;
    alternate(
        rounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            QPainter painter(&target);
            PaintBoard(painter, field, tiles, tpp);
            painter.end();
            return msSince(timer);
        },
        [&] { return blitOnto(target, ready); },
        a, b);
    if (target != ready)
        fatal(QStringLiteral("the board painted differently from one paint to the next"));
    std::printf("(paint: %d x %d image, %d cells opened, %s drawing)\n", size.width(), size.height(), opened,
                boardDrawsBatched(field, tpp) ? "batched" : "cell-by-cell");
    report({figure.title, QStringLiteral("PaintBoard onto a window-sized image"),
            QStringLiteral("drawImage of a ready image of the same size"), median(a), median(b),
            QStringLiteral("ms"), figure.target});
}

// ---------------------------------------------------------------------------
// 2. PaintBoard of a 100 x 100 board onto an image of the window's size,
//    against drawing a ready image of that size: (a) half opened and half
//    covered, (b) in the worst state, opened, marked and covered cells mixed.

void fullPaint(int rounds, const QDir &sourceDir)
{
    {
        BenchField field;
        const int opened = halfPlayed(field);
        measurePaint(rounds, sourceDir, field, opened,
                     {QStringLiteral("2a. Full paint, 100 x 100 board, upper half played, lower half covered"), 3.0});
    }
    {
        BenchField field;
        const int opened = worstState(field);
        QSet<int> counts;
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 100; ++c)
                if (field.cellCode(c, r) == MineField::CellOpen)
                    counts.insert(field.bombsAround(Integer(c), Integer(r)));
        if (counts.size() != 9)
            fatal(QStringLiteral("the worst board shows %1 of the nine counts").arg(counts.size()));
        measurePaint(rounds, sourceDir, field, opened,
                     {QStringLiteral("2b. Full paint, 100 x 100 board, opened, marked and covered cells mixed"),
                      2.0});
    }
}

// ---------------------------------------------------------------------------
// 3. Start-up as a whole process, launch to first paint: the game against a
//    program that shows one empty main window of the same size, both on the
//    offscreen platform and on a real X server.

struct Launch
{
    double ms = 0;
    double peakMiB = 0;
};

Launch launch(const QString &program, const QStringList &arguments, const QString &workingDir, const QString &platform)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDir);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        fatal(QStringLiteral("%1 did not end: %2").arg(program, process.errorString()));
    const double ms = msSince(timer);
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fatal(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError())));
    const int at = out.indexOf("peak_kib=");
    bool ok = false;
    const long long kib = at < 0 ? -1 : out.mid(at + 9).trimmed().toLongLong(&ok);
    if (!ok || kib <= 0)
        fatal(QStringLiteral("%1 did not tell its peak memory").arg(program));
    return {ms, static_cast<double>(kib) / 1024.0};
}

// The game and the bare window started alternately on one platform: `offscreen`, or
// `xcb` on the X server of DISPLAY.
void startUpOn(int rounds, const QString &platform, const QString &workDir, const QSize &windowSize,
               const QString &timeTitle, const QString &memoryTitle)
{
    const QString here = QCoreApplication::applicationDirPath();
    const QString game = here + QStringLiteral("/vorandel_bench_startup_game");
    const QString empty = here + QStringLiteral("/vorandel_bench_startup_empty");
    const QStringList emptyArgs{QString::number(windowSize.width()), QString::number(windowSize.height())};

    const QString menu = here + QStringLiteral("/vorandel_bench_startup_menu");

    std::vector<double> timeA, timeB, memA, memB, timeMenu, memMenu;
    launch(game, {}, workDir, platform);
    launch(empty, emptyArgs, workDir, platform);
    launch(menu, emptyArgs, workDir, platform);
    for (int i = 0; i < rounds; ++i) {
        const Launch a = launch(game, {}, workDir, platform);
        const Launch b = launch(empty, emptyArgs, workDir, platform);
        const Launch m = launch(menu, emptyArgs, workDir, platform);
        timeA.push_back(a.ms);
        memA.push_back(a.peakMiB);
        timeB.push_back(b.ms);
        memB.push_back(b.peakMiB);
        timeMenu.push_back(m.ms);
        memMenu.push_back(m.peakMiB);
    }
    // Not a figure: what showing any text costs, against the same bare window.
    std::printf("(for scale, on %s: the bare window with a one-menu bar takes %.3f ms and %.3f MiB, "
                "%.2f and %.2f times the bare window)\n",
                qPrintable(platform), median(timeMenu), median(memMenu), median(timeMenu) / median(timeB),
                median(memMenu) / median(memB));
    const QString bare = QStringLiteral("empty main window of %1 x %2 px").arg(windowSize.width()).arg(windowSize.height());
    report({timeTitle, QStringLiteral("the game"), bare, median(timeA), median(timeB), QStringLiteral("ms"), 1.15});
    report({memoryTitle, QStringLiteral("the game"), bare, median(memA), median(memB), QStringLiteral("MiB"), 1.15});
}

void startUp(int rounds, const QDir &sourceDir, const QSize &windowSize)
{
    QTemporaryDir work;
    if (!work.isValid() || !copyImages(sourceDir, QDir(work.path())))
        fatal(QStringLiteral("could not prepare a working directory with the tiles"));
    startUpOn(rounds, QStringLiteral("offscreen"), work.path(), windowSize,
              QStringLiteral("3a. Start-up time, launch to first paint of the main window (offscreen)"),
              QStringLiteral("3b. Start-up peak memory, VmHWM at first paint (offscreen)"));
    const QString xTitle = QStringLiteral("3c. Start-up time, launch to first paint of the main window (X server)");
    const QString xMemoryTitle = QStringLiteral("3d. Start-up peak memory, VmHWM at first paint (X server)");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Counted as missed: the figure is not measured.
        std::printf("%s\n%s\n  not measured: no X server (DISPLAY is not set; tools/bench/run.sh starts one)\n\n",
                    qPrintable(xTitle), qPrintable(xMemoryTitle));
        g_figures.push_back({xTitle, {}, {}, 0, 0, QStringLiteral("ms"), 1.15});
        g_figures.push_back({xMemoryTitle, {}, {}, 0, 0, QStringLiteral("MiB"), 1.15});
        return;
    }
    startUpOn(rounds, QStringLiteral("xcb"), work.path(), windowSize, xTitle, xMemoryTitle);
}

// ---------------------------------------------------------------------------
// 4. The score table at 100,000 rows against 10 rows: showing the viewer with
//    its first rows, and appending one score.

// Fills the store in `dir` with `rows` rows: the first through the store
// itself, so that the file and its table are the store's own, the rest in one
// transaction.
void fillScores(const QDir &dir, int rows)
{
    ScoreStore store(dir);
    if (!store.AppendScore(QStringLiteral("Dupont"), QStringLiteral("Jean"), 100, 20, 10))
        fatal(store.errorMessage());
    const QString name = QStringLiteral("vorandel-bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(store.filePath());
        if (!db.open())
            fatal(db.lastError().text());
        db.transaction();
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("INSERT INTO Scores (Nom,Prenom,Score,Niveau) VALUES (?,?,?,?);")))
            fatal(query.lastError().text());
        std::mt19937 engine(7u);
        std::uniform_int_distribution<int> score(1, 9999);
        for (int i = 1; i < rows; ++i) {
            query.bindValue(0, QStringLiteral("Nom%1").arg(i));
            query.bindValue(1, QStringLiteral("Prénom%1").arg(i));
            query.bindValue(2, score(engine));
            query.bindValue(3, QStringLiteral("100*100"));
            if (!query.exec())
                fatal(query.lastError().text());
        }
        if (!db.commit())
            fatal(db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Removes the rows appended after the first `keep` ones, outside any timing.
void trimScores(const QDir &dir, int keep)
{
    const QString name = QStringLiteral("vorandel-bench-trim");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(ScoreStore(dir).filePath());
        if (!db.open())
            fatal(db.lastError().text());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM Scores WHERE Id > ?;"));
        query.addBindValue(keep);
        if (!query.exec())
            fatal(query.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Watches everything that reaches the viewer: its grid's paints, and any
// event at all for the dialog or one of its children.
class ViewerWatch : public QObject
{
public:
    ViewerWatch() { qApp->installEventFilter(this); }
    ~ViewerWatch() override { qApp->removeEventFilter(this); }

    int gridPaintsWithRows = 0;
    int viewerEvents = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
        if (!viewer)
            return false;
        for (QObject *o = watched; o; o = o->parent()) {
            if (o == viewer) {
                ++viewerEvents;
                break;
            }
        }
        if (event->type() == QEvent::Paint && watched == viewer->MaGrille->viewport()
            && viewer->MaGrille->model()->rowCount() > 0)
            ++gridPaintsWithRows;
        return false;
    }
};

// Shows the viewer and waits until its grid has painted its first rows and
// the viewer has settled: one pass of the event loop that brings the viewer
// nothing more (the listings it runs again on show and activation included).
double showViewer(int expectedRows)
{
    ViewerWatch watch;
    QElapsedTimer timer;
    timer.start();
    ScoresDialogBox::showModeless(nullptr);
    if (!windowOf<ScoresDialogBox>())
        fatal(QStringLiteral("the score viewer did not open"));
    processUntil([&] { return watch.gridPaintsWithRows > 0; }, "the score grid's first paint");
    for (int pass = 0;; ++pass) {
        const int before = watch.viewerEvents;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.viewerEvents == before)
            break;
        if (pass > 1000)
            fatal(QStringLiteral("the score viewer never settled"));
    }
    const double ms = msSince(timer);
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    const int shown = viewer->MaGrille->model()->rowCount();
    if (shown != expectedRows)
        fatal(QStringLiteral("the viewer lists %1 rows, the table holds %2").arg(shown).arg(expectedRows));
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processUntil([] { return windowOf<ScoresDialogBox>() == nullptr; }, "the viewer to close");
    return ms;
}

double appendOne(const QDir &dir, int rows)
{
    ScoreStore store(dir);
    QElapsedTimer timer;
    timer.start();
    const bool ok = store.AppendScore(QStringLiteral("L'Ours"), QStringLiteral("Petit"), 57, 20, 10);
    const double ms = msSince(timer);
    if (!ok)
        fatal(store.errorMessage());
    trimScores(dir, rows);
    return ms;
}

// One row appended without the store: a connection of its own, the INSERT
// committed in the rollback-journal mode with every sync (FULL), and the
// folder synced after the journal's removal, as the store does.
double durableInsert(const QDir &dir, int rows)
{
    const QString name = QStringLiteral("vorandel-bench-durable");
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.filePath(ScoreStore::FileName));
        if (!db.open())
            fatal(db.lastError().text());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA synchronous=FULL;")))
            fatal(query.lastError().text());
        query.prepare(QStringLiteral("INSERT INTO Scores (Nom,Prenom,Score,Niveau) VALUES (?,?,?,?);"));
        query.addBindValue(QStringLiteral("L'Ours"));
        query.addBindValue(QStringLiteral("Petit"));
        query.addBindValue(57);
        query.addBindValue(QStringLiteral("20*10"));
        if (!query.exec())
            fatal(query.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0)
        fatal(QStringLiteral("the folder could not be synced"));
    ::close(folder);
    const double ms = msSince(timer);
    trimScores(dir, rows);
    return ms;
}

void scoreTable(int rounds)
{
    constexpr int Large = 100000;
    constexpr int Small = 10;
    QTemporaryDir largeDir, smallDir;
    if (!largeDir.isValid() || !smallDir.isValid())
        fatal(QStringLiteral("no temporary directory"));
    const QDir large(largeDir.path()), small(smallDir.path());
    fillScores(large, Large);
    fillScores(small, Small);
    const QString previous = QDir::currentPath();

    // Where the viewer's time goes: the listing it runs.
    std::vector<double> a, b;
    const auto listOnce = [](const QDir &dir, int rows) {
        ScoreStore store(dir);
        QElapsedTimer timer;
        timer.start();
        const qsizetype listed = store.ListScores().size();
        const double ms = msSince(timer);
        if (listed != rows)
            fatal(QStringLiteral("ListScores gave %1 rows of %2").arg(listed).arg(rows));
        return ms;
    };
    alternate(
        5, [&] { return listOnce(large, Large); }, [&] { return listOnce(small, Small); }, a, b);
    std::printf("(one ListScores: %.3f ms for 100000 rows, %.3f ms for 10 rows)\n", median(a), median(b));

    a.clear();
    b.clear();
    alternate(
        rounds,
        [&] {
            QDir::setCurrent(large.path());
            return showViewer(Large);
        },
        [&] {
            QDir::setCurrent(small.path());
            return showViewer(Small);
        },
        a, b);
    report({QStringLiteral("4a. Score viewer shown with its first rows"),
            QStringLiteral("table of 100000 rows"), QStringLiteral("table of 10 rows"), median(a), median(b),
            QStringLiteral("ms"), 1.5});

    a.clear();
    b.clear();
    alternate(
        rounds, [&] { return appendOne(large, Large); }, [&] { return appendOne(small, Small); }, a, b);
    report({QStringLiteral("4b. AppendScore"), QStringLiteral("table of 100000 rows"),
            QStringLiteral("table of 10 rows"), median(a), median(b), QStringLiteral("ms"), 1.5});

    // The store's checks and its care for the disk against the plainest append
    // that is just as durable: one connection, one INSERT committed with the
    // file and its journal synced, then the folder synced for the journal's
    // removal.
    a.clear();
    b.clear();
    alternate(
        rounds, [&] { return appendOne(small, Small); }, [&] { return durableInsert(small, Small); }, a, b);
    report({QStringLiteral("4c. AppendScore against a bare INSERT just as durable"), QStringLiteral("AppendScore"),
            QStringLiteral("INSERT, synchronous=FULL, folder fsync"), median(a), median(b), QStringLiteral("ms"),
            1.5});

    // The listing that each activation of the viewer runs, while another
    // connection holds the file in the middle of a transaction (as another
    // copy of the game or another program would), against the same
    // listing of a file that nobody holds. The first listing of a held file
    // waits a moment for it; the figure is of the ones that follow.
    QTemporaryDir heldDir;
    if (!heldDir.isValid())
        fatal(QStringLiteral("no temporary directory"));
    const QDir held(heldDir.path());
    fillScores(held, Small);
    const QString holderName = QStringLiteral("vorandel-bench-holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
        holder.setDatabaseName(held.filePath(ScoreStore::FileName));
        if (!holder.open())
            fatal(holder.lastError().text());
        QSqlQuery hold(holder);
        if (!hold.exec(QStringLiteral("BEGIN EXCLUSIVE;")) || !hold.exec(QStringLiteral("DELETE FROM Scores;")))
            fatal(hold.lastError().text());
        ScoresModel heldListing, freeListing;
        const auto listAgain = [](const QDir &dir, ScoresModel &model, bool expected) {
            QDir::setCurrent(dir.path());
            QElapsedTimer timer;
            timer.start();
            const bool listed = model.reload();
            const double ms = msSince(timer);
            if (listed != expected)
                fatal(QStringLiteral("the listing %1").arg(listed ? QStringLiteral("got a held file")
                                                                  : model.errorMessage()));
            return ms;
        };
        const double first = listAgain(held, heldListing, false);
        std::printf("(the first listing of the held file, which waits for it: %.1f ms)\n", first);
        a.clear();
        b.clear();
        alternate(
            rounds, [&] { return listAgain(held, heldListing, false); },
            [&] { return listAgain(small, freeListing, true); }, a, b);
        report({QStringLiteral("4d. Score viewer listed again while another connection holds the file"),
                QStringLiteral("file held"), QStringLiteral("file free"), median(a), median(b), QStringLiteral("ms"),
                1.5});
        hold.exec(QStringLiteral("ROLLBACK;"));
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);
    QDir::setCurrent(previous);
}

// ---------------------------------------------------------------------------
// 6. The score table on a PostgreSQL server (the benchmark's own, over its
//    Unix socket) at 100,000 rows against 10 rows: showing the viewer with
//    its first rows, and appending one score; and one score appended against
//    a bare INSERT through libpq on a connection kept open, as the store
//    keeps its own.

// The same database server holds both tables, each in a database of its own.
void fillServerTable(const PgServer &server, const QString &database, int rows)
{
    QString out;
    if (!server.psql(QStringLiteral("CREATE DATABASE %1").arg(database), QString(), QStringLiteral("postgres"), &out))
        fatal(out);
    ScoreStore store{ServerSetting::fromText(server.conninfo().replace(QStringLiteral("dbname=vorandel"),
                                                                       QStringLiteral("dbname=") + database))};
    // The first row through the store, so that the table is the store's own.
    if (!store.AppendScore(QStringLiteral("Dupont"), QStringLiteral("Jean"), 100, 20, 10))
        fatal(store.errorMessage());
    if (!server.psql(QStringLiteral("INSERT INTO Scores (Nom, Prenom, Score, Niveau) "
                                    "SELECT 'Nom' || x, 'Prénom' || x, (x * 7919) %% 9999 + 1, '100*100' "
                                    "FROM generate_series(2, %1) AS x")
                         .arg(rows)
                         .replace(QStringLiteral("%%"), QStringLiteral("%")),
                     QString(), database, &out)
        || !server.psql(QStringLiteral("VACUUM ANALYZE Scores"), QString(), database, &out))
        fatal(out);
}

QString serverSetting(const PgServer &server, const QString &database)
{
    return server.conninfo().replace(QStringLiteral("dbname=vorandel"), QStringLiteral("dbname=") + database);
}

void trimServerTable(const PgServer &server, const QString &database, int keep)
{
    QString out;
    if (!server.psql(QStringLiteral("DELETE FROM Scores WHERE Id > %1").arg(keep), QString(), database, &out))
        fatal(out);
}

void serverScoreTable(int rounds)
{
    constexpr int Large = 100000;
    constexpr int Small = 10;
    PgServer server;
    QString why;
    g_beforeExit = [&server] { server.stop(); };
    if (!server.start(false, &why))
        fatal(QStringLiteral("the benchmark's PostgreSQL server did not start: ") + why);
    fillServerTable(server, QStringLiteral("large"), Large);
    fillServerTable(server, QStringLiteral("small"), Small);
    GameSettings settings;
    const QString large = serverSetting(server, QStringLiteral("large"));
    const QString small = serverSetting(server, QStringLiteral("small"));

    std::vector<double> a, b;
    const auto listingOnce = [](const QString &setting, int rows) {
        ScoresModel model;
        QElapsedTimer timer;
        timer.start();
        const bool ok = model.reload();
        const double ms = msSince(timer);
        if (!ok || model.rowCount() != rows)
            fatal(QStringLiteral("the listing gave %1 rows of %2: %3").arg(model.rowCount()).arg(rows).arg(model.errorMessage()));
        Q_UNUSED(setting);
        return ms;
    };
    alternate(
        rounds,
        [&] {
            settings.setServer(large);
            return listingOnce(large, Large);
        },
        [&] {
            settings.setServer(small);
            return listingOnce(small, Small);
        },
        a, b);
    report({QStringLiteral("6a. Viewer's listing on the server (count and first page)"),
            QStringLiteral("table of 100000 rows"), QStringLiteral("table of 10 rows"), median(a), median(b),
            QStringLiteral("ms"), 1.5});

    a.clear();
    b.clear();
    alternate(
        rounds,
        [&] {
            settings.setServer(large);
            return showViewer(Large);
        },
        [&] {
            settings.setServer(small);
            return showViewer(Small);
        },
        a, b);
    report({QStringLiteral("6b. Score viewer shown with its first rows, on the server"),
            QStringLiteral("table of 100000 rows"), QStringLiteral("table of 10 rows"), median(a), median(b),
            QStringLiteral("ms"), 1.5});

    const auto appendOnServer = [&](const QString &setting, const QString &database, int rows) {
        ScoreStore store{ServerSetting::fromText(setting)};
        QElapsedTimer timer;
        timer.start();
        const bool ok = store.AppendScore(QStringLiteral("L'Ours"), QStringLiteral("Petit"), 57, 20, 10);
        const double ms = msSince(timer);
        if (!ok)
            fatal(store.errorMessage());
        trimServerTable(server, database, rows);
        return ms;
    };
    a.clear();
    b.clear();
    alternate(
        rounds, [&] { return appendOnServer(large, QStringLiteral("large"), Large); },
        [&] { return appendOnServer(small, QStringLiteral("small"), Small); }, a, b);
    report({QStringLiteral("6c. AppendScore on the server"), QStringLiteral("table of 100000 rows"),
            QStringLiteral("table of 10 rows"), median(a), median(b), QStringLiteral("ms"), 1.5});

    // The plainest append: one INSERT with its four parameters, committed,
    // on a libpq connection that stays open between rounds.
    PGconn *bare = PQconnectdb(QFile::encodeName(small).constData());
    if (PQstatus(bare) != CONNECTION_OK)
        fatal(QString::fromLocal8Bit(PQerrorMessage(bare)));
    const auto bareInsert = [&] {
        const char *values[] = {"L'Ours", "Petit", "57", "20*10"};
        QElapsedTimer timer;
        timer.start();
        PGresult *result = PQexecParams(bare, "INSERT INTO Scores (Nom, Prenom, Score, Niveau) VALUES ($1, $2, $3, $4)",
                                        4, nullptr, values, nullptr, nullptr, 0);
        const double ms = msSince(timer);
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fatal(QString::fromLocal8Bit(PQresultErrorMessage(result)));
        PQclear(result);
        trimServerTable(server, QStringLiteral("small"), Small);
        return ms;
    };
    a.clear();
    b.clear();
    alternate(
        rounds, [&] { return appendOnServer(small, QStringLiteral("small"), Small); }, bareInsert, a, b);
    report({QStringLiteral("6d. AppendScore on the server against a bare INSERT through libpq"),
            QStringLiteral("AppendScore"), QStringLiteral("PQexecParams INSERT, connection kept open"), median(a),
            median(b), QStringLiteral("ms"), 1.5});
    PQfinish(bare);
    ScoreServer::disconnect();
    server.stop();
    g_beforeExit = nullptr;
}

// ---------------------------------------------------------------------------
// 5. One notch of the mouse wheel over a 100 x 100 board, partly played, in a
//    window of 1280 x 1024: the view scrolls by three cells and the board
//    paints the strip that came into view; against drawing a ready image of
//    the part in view.

void scrollStep(int rounds)
{
    ScriptedRandom random;
    {
        // One bomb in five cells, spread by a seeded generator.
        std::mt19937 engine(20240601u);
        std::uniform_real_distribution<float> draw(0.0f, 0.999f);
        for (int i = 0; i < 2 * 100 * 100; ++i)
            random.push(draw(engine));
    }
    CountingBeeper beeper;
    ScriptedMessageBoxes boxes;
    VorandelForm form;
    form.BombRatio = 0.2f;
    form.EndGame();
    form.AreaWidth = 100;
    form.AreaHeight = 100;
    form.ChangeSize();
    form.NewGame();
    // The upper half is played: bombs marked, safe cells opened (an opening
    // may reach into the lower half).
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 100; ++c) {
            if (form.cellCode(c, r) != MineField::CellBomb && form.cellCode(c, r) != MineField::CellSafe)
                continue;
            Single x = Single(c * 300 + 150), y = Single(r * 300 + 150);
            form.ClickCell(form.IsABomb(Integer(c), Integer(r)) ? MineField::RightButton : MineField::LeftButton, 0,
                           x, y);
        }
    if (!boxes.shown.isEmpty() || !form.FinirMenuItem->isEnabled())
        fatal(QStringLiteral("playing the upper half ended the game"));
    int opened = 0;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            opened += form.cellCode(c, r) == MineField::CellOpen;

    form.resize(1280, 1024);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        fatal(QStringLiteral("the main window was not shown"));
    QScrollArea *view = form.boardPane()->view();
    QWidget *viewport = view->viewport();
    QScrollBar *down = view->verticalScrollBar();
    if (form.size() != QSize(1280, 1024) || down->maximum() == 0)
        fatal(QStringLiteral("the window does not scroll the board"));
    // From the middle of the board, where the played and the covered parts meet.
    down->setValue(down->maximum() / 2);
    PaintCounter counter(form.boardArea());
    processUntil([&] { return counter.paints > 0; }, "the first paint of the board");

    int direction = 1;
    int strip = 0;
    const auto notch = [&] {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        direction = -direction;
        const int before = counter.paints;
        const int from = down->value();
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(viewport, &wheel);
        processUntil([&] { return counter.paints > before; }, "the paint after a scroll step");
        const double ms = msSince(timer);
        strip = qAbs(down->value() - from);
        return ms;
    };

    const QImage ready = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage target(ready.size(), QImage::Format_RGB32);
    target.fill(boardBackground());
    std::vector<double> a, b;
    alternate(
        rounds, notch,
        [&] { return blitOnto(target, ready); },
        a, b);
    if (strip == 0)
        fatal(QStringLiteral("the wheel did not scroll the board"));
    std::printf("(scroll: %d x %d view of the board, %d px a notch, %d cells opened)\n", viewport->width(),
                viewport->height(), strip, opened);
    report({QStringLiteral("5. Scroll step, 100 x 100 board, partly played, in a 1280 x 1024 window"),
            QStringLiteral("one notch of the wheel, then the paint of what came into view"),
            QStringLiteral("drawImage of a ready image of the part in view"), median(a), median(b),
            QStringLiteral("ms"), 1.5});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    const QStringList args = QCoreApplication::arguments();
    const QDir sourceDir(args.value(1, QStringLiteral(VORANDEL_BENCH_SOURCE_DIR)));
    if (!QFileInfo::exists(sourceDir.filePath(QStringLiteral("Images/img_0.bmp"))))
        fatal(QStringLiteral("no tiles in %1/Images").arg(sourceDir.path()));

    // The main window reads its tiles from the working directory.
    QTemporaryDir work;
    if (!work.isValid() || !copyImages(sourceDir, QDir(work.path())))
        fatal(QStringLiteral("could not prepare a working directory with the tiles"));
    QDir::setCurrent(work.path());

    // The size of the window the game opens with, for the bare start-up.
    QSize startWindow;
    {
        CountingBeeper beeper;
        VorandelForm form;
        startWindow = form.size();
    }

    std::printf("Vorandel benchmarks: median of N alternating runs (A B A B ...), ratio = A / B\n\n");
    // Figures named after the source directory run alone: vorandel_bench DIR 1 3
    const QStringList chosen = args.mid(2);
    const auto wanted = [&](int figure) { return chosen.isEmpty() || chosen.contains(QString::number(figure)); };
    if (wanted(1))
        fullOpening(21);
    if (wanted(2))
        fullPaint(31, sourceDir);
    if (wanted(3))
        startUp(21, sourceDir, startWindow);
    if (wanted(4))
        scoreTable(15);
    if (wanted(5))
        scrollStep(41);
    if (wanted(6))
        serverScoreTable(15);

    const auto met = std::count_if(g_figures.begin(), g_figures.end(), [](const Figure &f) { return f.met(); });
    std::printf("%d/%d targets met\n", static_cast<int>(met), static_cast<int>(g_figures.size()));
    return 0;
}
