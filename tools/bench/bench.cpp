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
// this program was built from). FIGURE numbers (1 to 7) run only those
// figures (7: the score table on a PostgreSQL server the benchmark starts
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
#include "xclick.h"

#include <version.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEngine>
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
#include <cstring>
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

// The runs of one side of a figure.
struct Series
{
    std::vector<double> runs;

    double median() const
    {
        if (runs.empty())
            return 0;
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double min() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double max() const { return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end()); }
    // How far apart the runs lie: the largest against the smallest.
    double spread() const { return min() > 0 ? max() / min() : 0; }
};

// A set of runs whose spread is wider than this is too wide to judge: the
// measurement is taken again, up to MaxAttempts times in all, and the figure
// is judged on the attempt whose wider side spreads the least.
constexpr double WidestSpread = 2.0;
constexpr int MaxAttempts = 3;

// One figure: the measured side A against the reference side B.
struct Figure
{
    Figure() = default;
    Figure(QString title, QString sideA, QString sideB, QString unit, double target)
        : title(std::move(title)), sideA(std::move(sideA)), sideB(std::move(sideB)), unit(std::move(unit)),
          target(target)
    {
    }

    QString title;
    QString sideA;
    QString sideB;
    QString unit;  // "ms" or "MiB"
    double target = 0;
    Series a, b;
    int attempts = 0;
    QString notMeasured;  // why, when the figure could not be taken (counted as missed)

    double ratio() const { return b.median() > 0 ? a.median() / b.median() : 0; }
    bool met() const { return notMeasured.isEmpty() && b.median() > 0 && ratio() <= target; }
    double spread() const { return std::max(a.spread(), b.spread()); }
};

std::vector<Figure> g_figures;

void printSide(const QString &name, const Series &s, const QString &unit)
{
    std::printf("  %-50s min %9.3f  median %9.3f  max %9.3f %s\n", qPrintable(name), s.min(), s.median(), s.max(),
                qPrintable(unit));
}

void report(const Figure &f)
{
    g_figures.push_back(f);
    std::printf("%s\n", qPrintable(f.title));
    if (!f.notMeasured.isEmpty()) {
        std::printf("  not measured: %s\n\n", qPrintable(f.notMeasured));
        std::fflush(stdout);
        return;
    }
    printSide(f.sideA, f.a, f.unit);
    printSide(f.sideB, f.b, f.unit);
    QString attempts;
    if (f.attempts > 1)
        attempts = QStringLiteral(", %1 attempts").arg(f.attempts);
    if (f.spread() > WidestSpread)
        attempts += QStringLiteral(", spread still %1 after them").arg(f.spread(), 0, 'f', 2);
    std::printf("  ratio of medians %.2f, target <= %.2f: %s%s\n\n", f.ratio(), f.target, f.met() ? "met" : "MISSED",
                qPrintable(attempts));
    std::fflush(stdout);
}

// One attempt at one or more figures measured together: it fills their two
// sides' runs (in the order the figures were given) and may leave notes,
// printed with the attempt that is kept.
struct Attempt
{
    std::vector<std::pair<Series, Series>> sides;
    QStringList notes;
};

// Takes the figures, repeating the attempt while a spread is too wide, and
// reports them.
void judge(std::vector<Figure> figures, const std::function<Attempt()> &measure)
{
    Attempt kept;
    double keptSpread = 0;
    int attempts = 0;
    while (attempts < MaxAttempts) {
        Attempt attempt = measure();
        ++attempts;
        if (attempt.sides.size() != figures.size())
            fatal(QStringLiteral("an attempt measured %1 of %2 figures").arg(attempt.sides.size()).arg(figures.size()));
        double widest = 0;
        for (const auto &[a, b] : attempt.sides)
            widest = std::max({widest, a.spread(), b.spread()});
        if (attempts == 1 || widest < keptSpread) {
            kept = std::move(attempt);
            keptSpread = widest;
        }
        if (keptSpread <= WidestSpread)
            break;
    }
    for (const QString &note : kept.notes)
        std::printf("(%s)\n", qPrintable(note));
    for (std::size_t i = 0; i < figures.size(); ++i) {
        figures[i].a = kept.sides[i].first;
        figures[i].b = kept.sides[i].second;
        figures[i].attempts = attempts;
        report(figures[i]);
    }
}

// A figure that could not be taken here, and why.
void notMeasured(const QString &title, double target, const QString &why)
{
    Figure f;
    f.title = title;
    f.target = target;
    f.notMeasured = why;
    report(f);
}

void alternate(int rounds, const std::function<double()> &a, const std::function<double()> &b, Series &timesA,
               Series &timesB);

// One figure of two sides timed alternately, judged as above.
void judgePair(const QString &title, const QString &sideA, const QString &sideB, double target, int rounds,
               const std::function<double()> &a, const std::function<double()> &b)
{
    judge({{title, sideA, sideB, QStringLiteral("ms"), target}}, [&] {
        Attempt attempt;
        Series timesA, timesB;
        alternate(rounds, a, b, timesA, timesB);
        attempt.sides.push_back({timesA, timesB});
        return attempt;
    });
}

// Runs each side once untimed, then `rounds` times each, alternately. Each
// side does its own untimed preparation and returns the milliseconds of the
// part it measures.
void alternate(int rounds, const std::function<double()> &a, const std::function<double()> &b, Series &timesA,
               Series &timesB)
{
    a();
    b();
    for (int i = 0; i < rounds; ++i) {
        timesA.runs.push_back(a());
        timesB.runs.push_back(b());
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
// 1. A left release that opens a whole 100 x 100 board without bombs:
//    (a) the release and the paint that follows, against one full paint of
//    the opened board; (b) the release alone, against the least any opening
//    costs, a plain flood fill of the same board.

// The game's window with its calls from the rules counted, for one opening
// outside the timed runs: simulated releases (each asks whether a game is in
// progress), beeps, status updates and repaint requests.
class CountingForm : public VorandelForm
{
public:
    int gameQuestions = 0, beeps = 0, statusUpdates = 0, repaints = 0;

protected:
    bool gameInProgress() const override
    {
        ++const_cast<CountingForm *>(this)->gameQuestions;
        return VorandelForm::gameInProgress();
    }
    void soundBeep() override
    {
        ++beeps;
        VorandelForm::soundBeep();
    }
    void showStatus(const QString &text) override
    {
        ++statusUpdates;
        VorandelForm::showStatus(text);
    }
    void PaintBoard() override
    {
        ++repaints;
        VorandelForm::PaintBoard();
    }
};

// The least an opening can cost: a queue over the cells from the one
// clicked, each cell opened counting the bombs around it, the neighbours of
// a cell with none queued. No rules, no hooks. Returns the cells opened.
int floodFill(const std::vector<unsigned char> &bombs, std::vector<unsigned char> &open,
              std::vector<unsigned char> &counts, std::vector<int> &queue, int width, int height, int start)
{
    std::fill(open.begin(), open.end(), 0);
    queue.clear();
    queue.push_back(start);
    open[std::size_t(start)] = 1;
    int opened = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const int cell = queue[next];
        const int c = cell % width, r = cell / width;
        ++opened;
        int around = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int nc = c + dc, nr = r + dr;
                if ((dc || dr) && nc >= 0 && nc < width && nr >= 0 && nr < height)
                    around += bombs[std::size_t(nr * width + nc)];
            }
        counts[std::size_t(cell)] = static_cast<unsigned char>(around);
        if (around)
            continue;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int nc = c + dc, nr = r + dr;
                if (nc < 0 || nc >= width || nr < 0 || nr >= height)
                    continue;
                const std::size_t n = std::size_t(nr * width + nc);
                if (!open[n] && !bombs[n]) {
                    open[n] = 1;
                    queue.push_back(int(n));
                }
            }
    }
    return opened;
}

void fullOpening(int rounds)
{
    ScriptedRandom random(0.99f);  // every draw above the ratio: no bombs
    CountingBeeper beeper;
    ScriptedMessageBoxes boxes;
    const auto laidOut = [](VorandelForm &form) {
        form.BombRatio = 0.25f;
        form.AreaWidth = 100;
        form.AreaHeight = 100;
        form.ChangeSize();
    };

    // What one opening asks of the window, counted once, untimed.
    QString counted;
    {
        CountingForm form;
        laidOut(form);
        form.NewGame();
        form.gameQuestions = form.beeps = form.statusUpdates = form.repaints = 0;
        Single x = 150, y = 150;
        form.ClickCell(MineField::LeftButton, 0, x, y);
        if (form.Score != 10000)
            fatal(QStringLiteral("the counted opening did not open the whole board"));
        counted = QStringLiteral("one opening: %1 simulated releases, %2 beeps, %3 status updates, %4 repaint requests")
                      .arg(form.gameQuestions - 1)
                      .arg(form.beeps)
                      .arg(form.statusUpdates)
                      .arg(form.repaints);
    }

    VorandelForm form;
    laidOut(form);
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
    const auto checkOpened = [&] {
        if (form.Score != 10000 || form.toTest != 0)
            fatal(QStringLiteral("the opening did not open the whole board (score %1)").arg(form.Score));
    };

    judge({{QStringLiteral("1a. Full opening, 100 x 100 board without bombs"),
            QStringLiteral("left release opening every cell, then its paint"),
            QStringLiteral("one full paint of the opened board (repaint)"), QStringLiteral("ms"), 3.0}},
          [&] {
              Attempt attempt;
              Series a, b, rules;
              alternate(
                  rounds,
                  [&] {
                      freshBoard();
                      const int before = counter.paints;
                      QElapsedTimer timer;
                      timer.start();
                      release();
                      rules.runs.push_back(msSince(timer));  // the release handled, its paint not yet
                      processUntil([&] { return counter.paints > before; }, "the paint after the opening");
                      const double ms = msSince(timer);
                      checkOpened();
                      if (counter.paints != before + 1)
                          fatal(QStringLiteral("the opening was painted %1 times").arg(counter.paints - before));
                      return ms;
                  },
                  [&] {
                      QElapsedTimer timer;
                      timer.start();
                      board->repaint();
                      return msSince(timer);
                  },
                  a, b);
              attempt.notes << QStringLiteral("opening: the release alone %1 ms, status line \"%2\"")
                                   .arg(rules.median(), 0, 'f', 3)
                                   .arg(form.statusBar->text());
              attempt.sides.push_back({a, b});
              return attempt;
          });

    // The same board for the flood fill: the bombs as the rules laid them.
    freshBoard();
    const int width = form.usedColumns(), height = form.usedRows();
    std::vector<unsigned char> bombs(std::size_t(width * height)), open(bombs.size()), counts(bombs.size());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            bombs[std::size_t(r * width + c)] = form.IsABomb(Integer(c), Integer(r)) ? 1 : 0;
    std::vector<int> queue;
    queue.reserve(bombs.size());
    judge({{QStringLiteral("1b. The opening's release alone against a plain flood fill of the same board"),
            QStringLiteral("left release opening every cell, its paint not counted"),
            QStringLiteral("flood fill: a queue over the cells, bombs counted"), QStringLiteral("ms"), 4.0}},
          [&] {
              Attempt attempt;
              Series a, b;
              int filled = 0;
              alternate(
                  rounds,
                  [&] {
                      freshBoard();
                      QElapsedTimer timer;
                      timer.start();
                      release();
                      const double ms = msSince(timer);
                      checkOpened();
                      return ms;
                  },
                  [&] {
                      QElapsedTimer timer;
                      timer.start();
                      filled = floodFill(bombs, open, counts, queue, width, height, 0);
                      return msSince(timer);
                  },
                  a, b);
              if (filled != width * height)
                  fatal(QStringLiteral("the flood fill opened %1 cells").arg(filled));
              attempt.notes << counted;
              attempt.sides.push_back({a, b});
              return attempt;
          });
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

// The processor, as the system names it.
QString processorName()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return QStringLiteral("unknown");
}

QString formatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32: return QStringLiteral("RGB32");
    case QImage::Format_ARGB32: return QStringLiteral("ARGB32");
    case QImage::Format_ARGB32_Premultiplied: return QStringLiteral("ARGB32_Premultiplied");
    case QImage::Format_RGB16: return QStringLiteral("RGB16");
    case QImage::Format_RGB888: return QStringLiteral("RGB888");
    case QImage::Format_RGBX8888: return QStringLiteral("RGBX8888");
    case QImage::Format_RGBA8888_Premultiplied: return QStringLiteral("RGBA8888_Premultiplied");
    case QImage::Format_A2RGB30_Premultiplied: return QStringLiteral("A2RGB30_Premultiplied");
    case QImage::Format_RGB30: return QStringLiteral("RGB30");
    default: return QStringLiteral("format %1").arg(int(format));
    }
}

// The image format of a window's backing store on this platform, which is
// what a widget's paint draws onto: read off the painter in a paint.
QImage::Format backingStoreFormat()
{
    class Probe : public QWidget
    {
    public:
        QImage::Format format = QImage::Format_Invalid;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
            if (device && device->devType() == QInternal::Image)
                format = static_cast<const QImage *>(device)->format();
        }
    };
    Probe probe;
    probe.resize(64, 64);
    probe.show();
    if (!QTest::qWaitForWindowExposed(&probe))
        return QImage::Format_Invalid;
    probe.repaint();
    return probe.format;
}

// PaintBoard as the board widget draws it, setting every pixel of the area
// (the board on its background), onto an image of the window's size, against
// drawing a ready image of that size.
void measurePaint(int rounds, const QDir &sourceDir, const BenchField &field, int opened, const PaintFigure &figure)
{
    TileSet tiles;
    if (!tiles.LoadTiles(sourceDir).isEmpty())
        fatal(QStringLiteral("the tiles in %1/Images could not be read").arg(sourceDir.path()));

    const double tpp = 15.0;
    const QSize size(twips::toPixels(30000, tpp), twips::toPixels(30000 + 10 + VorandelForm::StatusLineHeight, tpp));
    const QRect area(QPoint(0, 0), size);
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::black);
    QImage ready(size, QImage::Format_RGB32);
    ready.fill(Qt::black);
    {
        QPainter painter(&ready);
        PaintBoardOnBackground(painter, field, tiles, tpp, area, boardBackground());
    }
    QImage reference(size, QImage::Format_RGB32);
    reference.fill(boardBackground());
    {
        QPainter painter(&reference);
        PaintBoardCellByCell(painter, field, tiles, tpp);
    }
    if (ready != reference)
        fatal(QStringLiteral("PaintBoardOnBackground and the cell-by-cell drawing differ on this board"));

    judge({{figure.title, QStringLiteral("PaintBoardOnBackground onto a window-sized image"),
            QStringLiteral("drawImage of a ready image of the same size"), QStringLiteral("ms"), figure.target}},
          [&] {
              Attempt attempt;
              Series a, b;
              alternate(
                  rounds,
                  [&] {
                      QElapsedTimer timer;
                      timer.start();
                      QPainter painter(&target);
                      PaintBoardOnBackground(painter, field, tiles, tpp, area, boardBackground());
                      painter.end();
                      return msSince(timer);
                  },
                  [&] { return blitOnto(target, ready); },
                  a, b);
              if (target != ready)
                  fatal(QStringLiteral("the board painted differently from one paint to the next"));
              attempt.notes << QStringLiteral("paint: %1 x %2 image, %3 cells opened, %4 drawing; processor %5; "
                                              "images %6, the window's backing store %7")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(opened)
                                   .arg(boardDrawsBatched(field, tpp) ? QStringLiteral("batched")
                                                                      : QStringLiteral("cell-by-cell"))
                                   .arg(processorName(), formatName(target.format()),
                                        formatName(backingStoreFormat()));
              attempt.sides.push_back({a, b});
              return attempt;
          });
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
//    window like the game's with no game behind it (the same menus, status
//    line, font and size), on the offscreen platform, on a real X server and
//    under a Wayland compositor. The bare empty window is printed for scale.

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
    // The time is taken when the probe says it has painted: what the
    // process does to end after that is no part of its start-up.
    QByteArray out;
    double ms = -1;
    while (ms < 0 && timer.elapsed() < 60000) {
        if (!process.waitForReadyRead(int(60000 - timer.elapsed())))
            break;
        out += process.readAllStandardOutput();
        if (out.contains("peak_kib=") && out.endsWith('\n'))
            ms = msSince(timer);
    }
    if (!process.waitForFinished(60000))
        fatal(QStringLiteral("%1 did not end: %2").arg(program, process.errorString()));
    out += process.readAllStandardOutput();
    if (ms < 0 || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fatal(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError())));
    const int at = out.indexOf("peak_kib=");
    bool ok = false;
    const long long kib = at < 0 ? -1 : out.mid(at + 9).trimmed().toLongLong(&ok);
    if (!ok || kib <= 0)
        fatal(QStringLiteral("%1 did not tell its peak memory").arg(program));
    return {ms, static_cast<double>(kib) / 1024.0};
}

// What the start-up figures start: the game, the window like it, the bare
// window; and the sizes and text the window like the game's is given.
struct StartupShape
{
    QSize window;
    QSize board;
    int statusHeight = 0;
    QString statusText;

    QStringList skeletonArguments() const
    {
        return {QString::number(window.width()), QString::number(window.height()), QString::number(board.width()),
                QString::number(board.height()), QString::number(statusHeight), statusText};
    }
    QStringList emptyArguments() const { return {QString::number(window.width()), QString::number(window.height())}; }
};

struct StartupRuns
{
    Series gameMs, gameMiB, skeletonMs, skeletonMiB, emptyMs, emptyMiB;
};

// The folder the probes are in: the benchmark's own, unless told otherwise
// (the benchmark copied elsewhere to run as another user).
QString probeDir()
{
    const QString told = qEnvironmentVariable("VORANDEL_BENCH_PROBES");
    return told.isEmpty() ? QCoreApplication::applicationDirPath() : told;
}

// The three programs started in turn, `rounds` times after one untimed round.
StartupRuns startupRuns(int rounds, const StartupShape &shape, const QString &workDir, const QString &platform)
{
    const QString here = probeDir();
    const QString game = here + QStringLiteral("/vorandel_bench_startup_game");
    const QString skeleton = here + QStringLiteral("/vorandel_bench_startup_skeleton");
    const QString empty = here + QStringLiteral("/vorandel_bench_startup_empty");
    StartupRuns runs;
    for (int i = -1; i < rounds; ++i) {
        const Launch g = launch(game, {}, workDir, platform);
        const Launch s = launch(skeleton, shape.skeletonArguments(), workDir, platform);
        const Launch e = launch(empty, shape.emptyArguments(), workDir, platform);
        if (i < 0)
            continue;
        runs.gameMs.runs.push_back(g.ms);
        runs.gameMiB.runs.push_back(g.peakMiB);
        runs.skeletonMs.runs.push_back(s.ms);
        runs.skeletonMiB.runs.push_back(s.peakMiB);
        runs.emptyMs.runs.push_back(e.ms);
        runs.emptyMiB.runs.push_back(e.peakMiB);
    }
    return runs;
}

void reportStartup(const QString &where, const QString &timeTitle, const QString &memoryTitle,
                   const std::function<StartupRuns()> &measure)
{
    const QString like = QStringLiteral("a window like the game's, no game behind it");
    judge({{timeTitle, QStringLiteral("the game"), like, QStringLiteral("ms"), 1.05},
           {memoryTitle, QStringLiteral("the game"), like, QStringLiteral("MiB"), 1.05}},
          [&] {
              const StartupRuns runs = measure();
              Attempt attempt;
              // Not a figure: the least any window costs, for scale.
              attempt.notes << QStringLiteral("for scale, %1: the bare empty window takes %2 ms and %3 MiB; the "
                                              "game %4 and %5 times that, the window like it %6 and %7 times")
                                   .arg(where)
                                   .arg(runs.emptyMs.median(), 0, 'f', 3)
                                   .arg(runs.emptyMiB.median(), 0, 'f', 3)
                                   .arg(runs.gameMs.median() / runs.emptyMs.median(), 0, 'f', 2)
                                   .arg(runs.gameMiB.median() / runs.emptyMiB.median(), 0, 'f', 2)
                                   .arg(runs.skeletonMs.median() / runs.emptyMs.median(), 0, 'f', 2)
                                   .arg(runs.skeletonMiB.median() / runs.emptyMiB.median(), 0, 'f', 2);
              attempt.sides.push_back({runs.gameMs, runs.skeletonMs});
              attempt.sides.push_back({runs.gameMiB, runs.skeletonMiB});
              return attempt;
          });
}

// Run as `vorandel_bench --startup-series PLATFORM ROUNDS SOURCE_DIR SKELETON_ARGS...`
// inside the compositor's session: the runs, one line a launch.
int startupSeries(const QStringList &args)
{
    if (args.size() != 10)
        fatal(QStringLiteral("--startup-series PLATFORM ROUNDS SOURCE_DIR W H BOARD_W BOARD_H STATUS_H TEXT"));
    StartupShape shape{{args[4].toInt(), args[5].toInt()}, {args[6].toInt(), args[7].toInt()}, args[8].toInt(), args[9]};
    QTemporaryDir work;
    if (!work.isValid() || !copyImages(QDir(args[3]), QDir(work.path())))
        fatal(QStringLiteral("could not prepare a working directory with the tiles"));
    const StartupRuns runs = startupRuns(args[2].toInt(), shape, work.path(), args[1]);
    const auto print = [](const char *name, const Series &ms, const Series &mib) {
        for (std::size_t i = 0; i < ms.runs.size(); ++i)
            std::printf("run %s %.6f %.6f\n", name, ms.runs[i], mib.runs[i]);
    };
    print("game", runs.gameMs, runs.gameMiB);
    print("skeleton", runs.skeletonMs, runs.skeletonMiB);
    print("empty", runs.emptyMs, runs.emptyMiB);
    return 0;
}

// The same runs taken under the headless compositor of the end-to-end checks,
// by a copy of this program started there; empty, with the reason in `why`,
// when they could not be taken.
StartupRuns startupUnderSway(int rounds, const QDir &sourceDir, const StartupShape &shape, QString &why)
{
    const QString script = sourceDir.filePath(QStringLiteral("tests/e2e/run-under-sway.sh"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORANDEL_BENCH_PROBES"), QCoreApplication::applicationDirPath());
    process.setProcessEnvironment(environment);
    QStringList arguments{QCoreApplication::applicationFilePath(), QStringLiteral("--startup-series"),
                          QStringLiteral("wayland"), QString::number(rounds), sourceDir.absolutePath()};
    arguments << shape.skeletonArguments();
    process.start(script, arguments);
    StartupRuns runs;
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why = QStringLiteral("the compositor's run failed: %1")
                  .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed().right(300));
        return runs;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 4 || words[0] != "run")
            continue;
        const double ms = words[2].toDouble(), mib = words[3].toDouble();
        Series &time = words[1] == "game" ? runs.gameMs : words[1] == "skeleton" ? runs.skeletonMs : runs.emptyMs;
        Series &memory = words[1] == "game" ? runs.gameMiB : words[1] == "skeleton" ? runs.skeletonMiB : runs.emptyMiB;
        time.runs.push_back(ms);
        memory.runs.push_back(mib);
    }
    if (runs.gameMs.runs.size() != std::size_t(rounds) || runs.skeletonMs.runs.size() != std::size_t(rounds))
        why = QStringLiteral("the compositor's run gave %1 of %2 runs").arg(runs.gameMs.runs.size()).arg(rounds);
    return runs;
}

void startUp(int rounds, const QDir &sourceDir, const StartupShape &shape)
{
    QTemporaryDir work;
    if (!work.isValid() || !copyImages(sourceDir, QDir(work.path())))
        fatal(QStringLiteral("could not prepare a working directory with the tiles"));
    reportStartup(QStringLiteral("offscreen"),
                  QStringLiteral("3a. Start-up time, launch to first paint of the main window (offscreen)"),
                  QStringLiteral("3b. Start-up peak memory, VmHWM at first paint (offscreen)"),
                  [&] { return startupRuns(rounds, shape, work.path(), QStringLiteral("offscreen")); });

    const QString xTitle = QStringLiteral("3c. Start-up time, launch to first paint of the main window (X server)");
    const QString xMemoryTitle = QStringLiteral("3d. Start-up peak memory, VmHWM at first paint (X server)");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const QString why = QStringLiteral("no X server (DISPLAY is not set; tools/bench/run.sh starts one)");
        notMeasured(xTitle, 1.05, why);
        notMeasured(xMemoryTitle, 1.05, why);
    } else {
        reportStartup(QStringLiteral("on the X server"), xTitle, xMemoryTitle,
                      [&] { return startupRuns(rounds, shape, work.path(), QStringLiteral("xcb")); });
    }

    const QString swayTitle = QStringLiteral("3e. Start-up time, launch to first paint of the main window (sway)");
    const QString swayMemoryTitle = QStringLiteral("3f. Start-up peak memory, VmHWM at first paint (sway)");
    QString why;
    StartupRuns first = startupUnderSway(rounds, sourceDir, shape, why);
    if (!why.isEmpty()) {
        notMeasured(swayTitle, 1.05, why);
        notMeasured(swayMemoryTitle, 1.05, why);
        return;
    }
    bool used = false;
    reportStartup(QStringLiteral("under sway"), swayTitle, swayMemoryTitle, [&] {
        if (!used) {
            used = true;
            return first;
        }
        QString again;
        StartupRuns runs = startupUnderSway(rounds, sourceDir, shape, again);
        return again.isEmpty() ? runs : first;
    });
}

// ---------------------------------------------------------------------------
// 6. From the click to the pixels, on the X server: the time from a button
//    release sent through XTest to the end mark seen from outside the
//    process (xclick.h), the game's window against a bare window of the same
//    size that repaints its whole area with a ready image on each release.

// A program of the click figures, started on the X server.
class ClickWindow
{
public:
    ClickWindow(const QString &program, const QStringList &arguments, const QString &workDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workDir);
        m_process.start(program, arguments);
        const QString line = readLine();
        const QStringList words = line.split(QLatin1Char(' '));
        bool ok = words.size() == 4;
        for (const QString &word : words) {
            const QString value = word.section(QLatin1Char('='), 1);
            if (word.startsWith(QLatin1String("window=")))
                window = value.toULong(&ok);
            else if (word.startsWith(QLatin1String("size=")))
                size = QSize(value.section(QLatin1Char('x'), 0, 0).toInt(), value.section(QLatin1Char('x'), 1).toInt());
            else if (word.startsWith(QLatin1String("x=")))
                at.setX(value.toInt());
            else if (word.startsWith(QLatin1String("y=")))
                at.setY(value.toInt());
        }
        if (!ok || !window)
            fatal(QStringLiteral("%1 did not say where its window is: \"%2\"").arg(program, line));
    }
    ~ClickWindow()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    // Sends a command and waits for its "ready".
    void ask(const char *command)
    {
        m_process.write(command);
        m_process.write("\n");
        m_process.waitForBytesWritten(10000);
        const QString answer = readLine();
        if (answer != QLatin1String("ready"))
            fatal(QStringLiteral("the click window answered \"%1\" to %2").arg(answer, QLatin1String(command)));
    }

    unsigned long window = 0;
    QSize size;
    QPoint at;

private:
    QString readLine()
    {
        QElapsedTimer guard;
        guard.start();
        while (!m_process.canReadLine()) {
            if (guard.elapsed() > 30000 || !m_process.waitForReadyRead(30000 - int(guard.elapsed())))
                fatal(QStringLiteral("a click window said nothing: %1")
                          .arg(QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed().right(300)));
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
};

void clickToPixels(int rounds, const QDir &sourceDir)
{
    const QString titleA = QStringLiteral("6a. Click to pixels on the X server: one covered cell opened, 20 x 10 board");
    const QString titleB =
        QStringLiteral("6b. Click to pixels on the X server: a whole opening, 100 x 100 board in a 1280 x 1024 window");
    const QString titleC = QStringLiteral("6c. Click to idle on the X server: a click on an open cell (the bell)");
    QString why;
    xclick::Driver driver;
    std::string error;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        why = QStringLiteral("no X server (DISPLAY is not set; tools/bench/run.sh starts one)");
    else if (!driver.open(error))
        why = QStringLiteral("the X server lacks what the figure needs: %1").arg(QString::fromStdString(error));
    if (!why.isEmpty()) {
        for (const QString &title : {titleA, titleB, titleC})
            notMeasured(title, title == titleB ? 2.0 : 1.2, why);
        return;
    }
    QTemporaryDir work;
    if (!work.isValid() || !copyImages(sourceDir, QDir(work.path())))
        fatal(QStringLiteral("could not prepare a working directory with the tiles"));
    const QString here = QCoreApplication::applicationDirPath();
    const QString gameProgram = here + QStringLiteral("/vorandel_bench_click_game");
    const QString floorProgram = here + QStringLiteral("/vorandel_bench_click_floor");

    const auto timed = [&](ClickWindow &window, const char *command, xclick::EndMark mark, Series &first) {
        window.ask(command);
        double mark1 = 0;
        const double ms = driver.click(window.window, window.at.x(), window.at.y(), mark, &mark1);
        first.runs.push_back(mark1);
        if (ms < 0)
            fatal(QStringLiteral("no end mark came within 10 s of a release"));
        return ms;
    };
    const auto figure = [&](const QString &title, const QString &sideA, const QString &layout, const char *command,
                            xclick::EndMark mark, bool openFirst, double target, int runs) {
        ClickWindow game(gameProgram, {layout}, work.path());
        ClickWindow floor(floorProgram, {QString::number(game.size.width()), QString::number(game.size.height())},
                          work.path());
        if (floor.size != game.size)
            fatal(QStringLiteral("the bare window is %1 x %2, the game's %3 x %4")
                      .arg(floor.size.width()).arg(floor.size.height()).arg(game.size.width()).arg(game.size.height()));
        driver.watch(game.window);
        driver.watch(floor.window);
        if (openFirst && driver.click(game.window, game.at.x(), game.at.y(), xclick::EndMark::Pixels) < 0)
            fatal(QStringLiteral("the cell to click again did not open"));
        judge({{title, sideA, QStringLiteral("bare window, one ready image drawn on each release"),
                QStringLiteral("ms"), target}},
              [&] {
                  Attempt attempt;
                  Series a, b, firstA, firstB;
                  alternate(
                      runs, [&] { return timed(game, command, mark, firstA); },
                      [&] { return timed(floor, "noop", xclick::EndMark::Pixels, firstB); }, a, b);
                  attempt.notes << QStringLiteral("click: windows of %1 x %2 px; the game's end mark: %3; medians to "
                                                  "the first %4 %5 ms, to the bare window's first damage %6 ms")
                                       .arg(game.size.width())
                                       .arg(game.size.height())
                                       .arg(mark == xclick::EndMark::Bell
                                                ? QStringLiteral("the bell, then a ping answered")
                                                : QStringLiteral("its pixels changed, then a ping answered"))
                                       .arg(mark == xclick::EndMark::Bell ? QStringLiteral("bell")
                                                                          : QStringLiteral("damage"))
                                       .arg(firstA.median(), 0, 'f', 3)
                                       .arg(firstB.median(), 0, 'f', 3);
                  attempt.sides.push_back({a, b});
                  return attempt;
              });
        driver.unwatch(game.window);
        driver.unwatch(floor.window);
    };
    figure(titleA, QStringLiteral("release opening one cell, to its pixels"), QStringLiteral("cell"), "reset",
           xclick::EndMark::Pixels, false, 1.2, rounds);
    figure(titleB, QStringLiteral("release opening every cell, to the pixels in view"), QStringLiteral("opening"),
           "reset", xclick::EndMark::Pixels, false, 2.0, std::max(5, rounds / 2));
    figure(titleC, QStringLiteral("release on an open cell, to the bell and idle"), QStringLiteral("cell"), "noop",
           xclick::EndMark::Bell, true, 1.2, rounds);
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

// One timed AppendScore of the same score; a failure ends the benchmark.
double timedAppend(ScoreStore &store)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = store.AppendScore(QStringLiteral("L'Ours"), QStringLiteral("Petit"), 57, 20, 10);
    const double ms = msSince(timer);
    if (!ok)
        fatal(store.errorMessage());
    return ms;
}

double appendOne(const QDir &dir, int rows)
{
    ScoreStore store(dir);
    const double ms = timedAppend(store);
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
    Series a, b;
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
    std::printf("(one ListScores: %.3f ms for 100000 rows, %.3f ms for 10 rows)\n", a.median(), b.median());

    judgePair(
        QStringLiteral("4a. Score viewer shown with its first rows"), QStringLiteral("table of 100000 rows"),
        QStringLiteral("table of 10 rows"), 1.5, rounds,
        [&] {
            QDir::setCurrent(large.path());
            return showViewer(Large);
        },
        [&] {
            QDir::setCurrent(small.path());
            return showViewer(Small);
        });

    judgePair(
        QStringLiteral("4b. AppendScore"), QStringLiteral("table of 100000 rows"), QStringLiteral("table of 10 rows"),
        1.5, rounds, [&] { return appendOne(large, Large); }, [&] { return appendOne(small, Small); });

    // The store's checks and its care for the disk against the plainest append
    // that is just as durable: one connection, one INSERT committed with the
    // file and its journal synced, then the folder synced for the journal's
    // removal.
    judgePair(
        QStringLiteral("4c. AppendScore against a bare INSERT just as durable"), QStringLiteral("AppendScore"),
        QStringLiteral("INSERT, synchronous=FULL, folder fsync"), 1.5, rounds,
        [&] { return appendOne(small, Small); }, [&] { return durableInsert(small, Small); });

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
        judgePair(
            QStringLiteral("4d. Score viewer listed again while another connection holds the file"),
            QStringLiteral("file held"), QStringLiteral("file free"), 1.5, rounds,
            [&] { return listAgain(held, heldListing, false); }, [&] { return listAgain(small, freeListing, true); });
        hold.exec(QStringLiteral("ROLLBACK;"));
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);
    QDir::setCurrent(previous);
}

// ---------------------------------------------------------------------------
// 7. The score table on a PostgreSQL server (the benchmark's own, over its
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

    const auto listingOnce = [](int rows) {
        ScoresModel model;
        QElapsedTimer timer;
        timer.start();
        const bool ok = model.reload();
        const double ms = msSince(timer);
        if (!ok || model.rowCount() != rows)
            fatal(QStringLiteral("the listing gave %1 rows of %2: %3").arg(model.rowCount()).arg(rows).arg(model.errorMessage()));
        return ms;
    };
    // One figure of the measure with the settings naming the large table,
    // against the same with them naming the small one.
    const auto judgeLargeAgainstSmall = [&](const QString &title, const std::function<double(int)> &measure) {
        judgePair(
            title, QStringLiteral("table of 100000 rows"), QStringLiteral("table of 10 rows"), 1.5, rounds,
            [&] {
                settings.setServer(large);
                return measure(Large);
            },
            [&] {
                settings.setServer(small);
                return measure(Small);
            });
    };
    judgeLargeAgainstSmall(QStringLiteral("7a. Viewer's listing on the server (count and first page)"), listingOnce);
    judgeLargeAgainstSmall(QStringLiteral("7b. Score viewer shown with its first rows, on the server"), showViewer);

    const auto appendOnServer = [&](const QString &setting, const QString &database, int rows) {
        ScoreStore store{ServerSetting::fromText(setting)};
        const double ms = timedAppend(store);
        trimServerTable(server, database, rows);
        return ms;
    };
    judgePair(
        QStringLiteral("7c. AppendScore on the server"), QStringLiteral("table of 100000 rows"),
        QStringLiteral("table of 10 rows"), 1.5, rounds,
        [&] { return appendOnServer(large, QStringLiteral("large"), Large); },
        [&] { return appendOnServer(small, QStringLiteral("small"), Small); });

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
    judgePair(
        QStringLiteral("7d. AppendScore on the server against a bare INSERT through libpq"),
        QStringLiteral("AppendScore"), QStringLiteral("PQexecParams INSERT, connection kept open"), 1.5, rounds,
        [&] { return appendOnServer(small, QStringLiteral("small"), Small); }, bareInsert);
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
    std::printf("(scroll: %d x %d view of the board, %d cells opened)\n", viewport->width(), viewport->height(),
                opened);
    judgePair(QStringLiteral("5. Scroll step, 100 x 100 board, partly played, in a 1280 x 1024 window"),
              QStringLiteral("one notch of the wheel, then the paint of what came into view"),
              QStringLiteral("drawImage of a ready image of the part in view"), 1.5, rounds, notch,
              [&] { return blitOnto(target, ready); });
    if (strip == 0)
        fatal(QStringLiteral("the wheel did not scroll the board"));
}

} // namespace

int main(int argc, char *argv[])
{
    // A copy started under the compositor to take the start-up runs there.
    if (argc > 1 && std::strcmp(argv[1], "--startup-series") == 0) {
        QCoreApplication app(argc, argv);
        return startupSeries(QCoreApplication::arguments().mid(1));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    const QStringList args = QCoreApplication::arguments();
    const QDir sourceDir(QFileInfo(args.value(1, QStringLiteral(VORANDEL_BENCH_SOURCE_DIR))).absoluteFilePath());
    if (!QFileInfo::exists(sourceDir.filePath(QStringLiteral("Images/img_0.bmp"))))
        fatal(QStringLiteral("no tiles in %1/Images").arg(sourceDir.path()));

    // The main window reads its tiles from the working directory.
    QTemporaryDir work;
    if (!work.isValid() || !copyImages(sourceDir, QDir(work.path())))
        fatal(QStringLiteral("could not prepare a working directory with the tiles"));
    QDir::setCurrent(work.path());

    // The shape of the window the game opens with, for the window like it.
    StartupShape shape;
    {
        CountingBeeper beeper;
        VorandelForm form;
        shape.window = form.size();
        shape.board = form.boardArea()->size();
        shape.statusHeight = form.statusBar->height();
        shape.statusText = form.statusBar->text();
    }

    // The figures, by number; each runs its own measurements and reports
    // its lettered figures.
    const std::vector<std::pair<int, std::function<void()>>> figures = {
        {1, [&] { fullOpening(21); }},
        {2, [&] { fullPaint(31, sourceDir); }},
        {3, [&] { startUp(21, sourceDir, shape); }},
        {4, [&] { scoreTable(15); }},
        {5, [&] { scrollStep(41); }},
        {6, [&] { clickToPixels(41, sourceDir); }},
        {7, [&] { serverScoreTable(15); }},
    };

    std::printf("Vorandel benchmarks: N alternating runs (A B A B ...) a figure; min, median and max of each side; "
                "ratio = median A / median B\n\n");
    // Figures named after the source directory run alone: vorandel_bench DIR 1 3
    const QStringList chosen = args.mid(2);
    for (const auto &[number, run] : figures)
        if (chosen.isEmpty() || chosen.contains(QString::number(number)))
            run();

    const auto met = std::count_if(g_figures.begin(), g_figures.end(), [](const Figure &f) { return f.met(); });
    std::printf("%d/%d targets met\n", static_cast<int>(met), static_cast<int>(g_figures.size()));
    return 0;
}
