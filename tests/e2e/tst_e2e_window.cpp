// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2edriver.h"
#include "outside.h"
#include "../support/pgserver.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

using namespace e2e;

// The built program, started as a user would, under a real X server, and
// driven only from outside.
class tst_E2EWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowShowsBoard();
    void leftClickOpensOrEnds();
    void endedGameRecordsScore();
    void endedGameRecordsScoreOnTheServer();
    void viewerKeepsThePlayersPlace();
    void quitAsksFirst();
    void windowsStandCentred();
    void largeBoardScrollsToItsLastCell();
    void changeSizeKeepsWindowOnScreen();
    void growingFromASmallBoardStaysOnScreen();
    void smallBoardShowsMenuAndStatusWhole();
    void shrunkWindowKeepsMenuRowAndStatus();
    void frameStaysOnTheScreen_data();
    void frameStaysOnTheScreen();

private:
    // Clicks cells until one opens without losing; a lost game is closed and
    // a new one started. Gives false if nothing could be opened.
    bool openSomeCell(Game &game, int top);
    // Opens a cell of m_game's board, then ends the game with Ctrl+F: sets
    // ident to the identification dialog that the score opens.
    void endWithScore(QString &ident);
    static bool isTile(const QImage &shot, QPoint cell, int top, const QList<QImage> &tiles);
    // The same for the cell whose top-left pixel is at `at` in the window.
    static bool isTileAt(const QImage &shot, QPoint at, const QList<QImage> &tiles);
    enum class Outcome { Tile, Message, Nothing };
    // After a left click on cell: waits until the cell shows a tile or a
    // message box appears over the game.
    static Outcome waitForOutcome(const QString &id, QPoint cell, int top);
    static Outcome waitForOutcomeAt(const QString &id, QPoint at);
    // Waits until the whole window (frame included) has its centre at `centre`,
    // within a pixel; gives where it is in the end.
    static QRect waitCentred(const QString &id, const std::function<QPoint()> &centre);
    // Saves a screenshot of the screen for a look at what the test saw.
    static void keepShot(const QString &name);

    std::unique_ptr<Game> m_game;
};

namespace {

QString describe(const QRect &r)
{
    return QStringLiteral("%1 x %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Waits until `holds` is true of the window's whole outline; gives the outline.
QRect waitForOutline(const QString &id, const std::function<bool(const QRect &)> &holds, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    QRect outer = outerGeometry(id);
    while (!holds(outer) && timer.elapsed() < timeoutMs) {
        QTest::qWait(50);
        outer = outerGeometry(id);
    }
    return outer;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

// The columns from the first to the last with a dark pixel in rows
// [top, bottom] of the shot; an empty span when there is none.
QPair<int, int> darkSpan(const QImage &shot, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = qMax(0, top); y <= qMin(bottom, shot.height() - 1); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (isDark(shot.pixel(x, y))) {
                if (first < 0 || x < first)
                    first = x;
                last = qMax(last, x);
            }
    return {first, last};
}

// A black line of at least `length` pixels among those from `from` on, a
// `step` at a time, to the picture's edge (a row: step (1, 0); a column: (0, 1)).
bool blackLine(const QImage &shot, QPoint from, QPoint step, int length)
{
    int run = 0;
    for (QPoint at = from; shot.rect().contains(at); at += step) {
        run = shot.pixel(at) == qRgb(0, 0, 0) ? run + 1 : 0;
        if (run >= length)
            return true;
    }
    return false;
}

// The top of the selected row's band in column x of the score viewer's
// picture (the selection's blue); -1 when no row there is selected.
int selectedRowTop(const QImage &shot, int x)
{
    for (int y = 0; y < shot.height(); ++y) {
        const QRgb p = shot.pixel(x, y);
        if (qBlue(p) > 150 && qBlue(p) - qRed(p) > 60)
            return y;
    }
    return -1;
}

} // namespace

void tst_E2EWindow::init()
{
    m_game = std::make_unique<Game>();
    QVERIFY2(m_game->start(), "the game did not show its window");
}

void tst_E2EWindow::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString dir = qEnvironmentVariable("VORANDEL_SHOTS", QStringLiteral("."));
        QDir().mkpath(dir);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".png");
        grabScreen().save(file);
        qWarning("screenshot: %s", qPrintable(file));
    }
    m_game.reset();
}

bool tst_E2EWindow::isTile(const QImage &shot, QPoint cell, int top, const QList<QImage> &tiles)
{
    return isTileAt(shot, QPoint(cell.x() * 20, top + cell.y() * 20), tiles);
}

bool tst_E2EWindow::isTileAt(const QImage &shot, QPoint at, const QList<QImage> &tiles)
{
    // The covered cell below draws its left edge one pixel up into this
    // cell, over the tile's bottom-left pixel: that pixel is not compared.
    const QImage pixels = shot.copy(at.x(), at.y(), 20, 20);
    for (const QImage &tile : tiles) {
        int differ = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                differ += (x || y != 19) && pixels.pixel(x, y) != tile.pixel(x, y);
        if (differ == 0)
            return true;
    }
    return false;
}

tst_E2EWindow::Outcome tst_E2EWindow::waitForOutcome(const QString &id, QPoint cell, int top)
{
    return waitForOutcomeAt(id, QPoint(cell.x() * 20, top + cell.y() * 20));
}

tst_E2EWindow::Outcome tst_E2EWindow::waitForOutcomeAt(const QString &id, QPoint at)
{
    const QList<QImage> tiles = referenceTiles();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (visibleWindows(QStringLiteral("^Vorandel$")).size() >= 2)
            return Outcome::Message;
        if (isTileAt(grabWindow(id), at, tiles))
            return Outcome::Tile;
        QTest::qWait(100);
    }
    return Outcome::Nothing;
}

void tst_E2EWindow::windowShowsBoard()
{
    const QString id = m_game->mainWindow();
    const QImage shot = grabWindow(id);
    QCOMPARE(shot.width(), 400);
    const int top = boardTop(shot);
    QVERIFY2(top > 0, "no covered cell under the menu bar");
    // 20 x 10 covered cells of 20 px, from the left edge under the menu bar.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            const int x = c * 20, y = top + r * 20;
            QCOMPARE(shot.pixel(x + 5, y), qRgb(255, 255, 255));
            QCOMPARE(shot.pixel(x + 19, y + 5), qRgb(0, 0, 0));
            QCOMPARE(shot.pixel(x + 5, y + 19), qRgb(0, 0, 0));
        }
    // The status line under the board.
    QVERIFY(shot.height() > top + 200 + 10);

    // The window carries the game's icon for the window manager.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ICON")});
    QVERIFY(xprop.waitForFinished(10000));
    const QString icons = QString::fromUtf8(xprop.readAllStandardOutput());
    QVERIFY2(icons.contains(QStringLiteral("Icon (16 x 16)")) && icons.contains(QStringLiteral("Icon (64 x 64)")),
             qPrintable(icons.left(200)));
}

void tst_E2EWindow::leftClickOpensOrEnds()
{
    const QString id = m_game->mainWindow();
    const QImage before = grabWindow(id);
    const int top = boardTop(before);
    QVERIFY(top > 0);
    const QPoint cell(7, 4);
    click(id, QPoint(cell.x() * 20 + 10, top + cell.y() * 20 + 10), 1);
    const Outcome outcome = waitForOutcome(id, cell, top);
    QVERIFY2(outcome != Outcome::Nothing, "the cell shows no tile after a left click, and no message came");
    if (outcome == Outcome::Message) {
        // Lost: "Perdu" is shown over the window (and over the cell).
        key(visibleWindows(QStringLiteral("^Vorandel$")).last(), QStringLiteral("Return"));
        QVERIFY(waitForFewerWindows(QStringLiteral("^Vorandel$"), 2));
    }
}

bool tst_E2EWindow::openSomeCell(Game &game, int top)
{
    const QString id = game.mainWindow();
    for (int attempt = 0; attempt < 40; ++attempt) {
        const QPoint cell(attempt % 20, (attempt * 7) % 10);
        click(id, QPoint(cell.x() * 20 + 10, top + cell.y() * 20 + 10), 1);
        const Outcome outcome = waitForOutcome(id, cell, top);
        if (outcome == Outcome::Tile)
            return true;
        if (outcome == Outcome::Message) {
            key(visibleWindows(QStringLiteral("^Vorandel$")).last(), QStringLiteral("Return"));  // "Perdu"
            waitForFewerWindows(QStringLiteral("^Vorandel$"), 2);
            // A lost game with a score asks for the player's names: decline.
            const QStringList ident = waitForWindows(QStringLiteral("^Identification$"), 1, 1000);
            if (!ident.isEmpty()) {
                xdotool({"windowclose", ident.first()});
                waitForFewerWindows(QStringLiteral("^Identification$"), 1);
            }
            key(id, QStringLiteral("ctrl+n"));
            QTest::qWait(200);
        }
    }
    return false;
}

void tst_E2EWindow::endWithScore(QString &ident)
{
    const QString id = m_game->mainWindow();
    const int top = boardTop(grabWindow(id));
    QVERIFY(top > 0);
    QVERIFY(openSomeCell(*m_game, top));
    key(id, QStringLiteral("ctrl+f"));
    const QStringList found = waitForWindows(QStringLiteral("^Identification$"), 1);
    QVERIFY2(!found.isEmpty(), "Ctrl+F with a score shows no identification dialog");
    ident = found.first();
}

void tst_E2EWindow::endedGameRecordsScore()
{
    const QString id = m_game->mainWindow();
    QString ident;
    endWithScore(ident);
    if (QTest::currentTestFailed())
        return;
    // Both dialogs stand with their whole window in the centre of the main window.
    const auto ownerCentre = [&] { return outerGeometry(id).center(); };
    QRect outer = waitCentred(ident, ownerCentre);
    QVERIFY2(qAbs(outer.center().x() - ownerCentre().x()) <= 1 && qAbs(outer.center().y() - ownerCentre().y()) <= 1,
             qPrintable(QStringLiteral("identification: %1, main window: %2")
                            .arg(describe(outer), describe(outerGeometry(id)))));
    type(ident, QStringLiteral("L'Ours"));
    key(ident, QStringLiteral("Return"));

    const QStringList viewer = waitForWindows(QStringLiteral("^Affichage des scores$"), 1);
    QVERIFY2(!viewer.isEmpty(), "the score viewer did not appear");
    outer = waitCentred(viewer.first(), ownerCentre);
    QVERIFY2(qAbs(outer.center().x() - ownerCentre().x()) <= 1 && qAbs(outer.center().y() - ownerCentre().y()) <= 1,
             qPrintable(QStringLiteral("score viewer: %1, main window: %2")
                            .arg(describe(outer), describe(outerGeometry(id)))));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e"));
        db.setDatabaseName(QDir(m_game->workingDirectory()).filePath(QStringLiteral("Vorandel.mdb")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT Nom, Prenom, Score, Niveau FROM Scores")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("L'Ours"));
        QCOMPARE(q.value(1).toString(), QString());
        QVERIFY(q.value(2).toInt() > 0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("20*10"));
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e"));

    key(viewer.first(), QStringLiteral("Return"));  // OK has the focus
    QVERIFY(waitForFewerWindows(QStringLiteral("^Affichage des scores$"), 1));
}

// The same game, with the game's settings naming a PostgreSQL server (the
// test's own, on its Unix socket): the score goes to the server, committed
// when the viewer shows it, and no score file is made.
void tst_E2EWindow::endedGameRecordsScoreOnTheServer()
{
    m_game.reset();
    PgServer server;
    QString why;
    QVERIFY2(server.start(false, &why), qPrintable(why));
    GameSettings settings;
    settings.setServer(server.conninfo());
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.userDir()));
    m_game = std::make_unique<Game>();
    const bool started = m_game->start();
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QVERIFY2(started, "the game did not show its window");

    QString ident;
    endWithScore(ident);
    if (QTest::currentTestFailed())
        return;
    type(ident, QStringLiteral("L'Ours"));
    key(ident, QStringLiteral("Tab"));
    type(ident, QStringLiteral("Brun"));
    key(ident, QStringLiteral("Return"));
    const QStringList viewer = waitForWindows(QStringLiteral("^Affichage des scores$"), 1);
    QVERIFY2(!viewer.isEmpty(), "the score viewer did not appear");

    const QString row = server.query(QStringLiteral("SELECT Id, Nom, Prenom, Score > 0, Niveau FROM scores"));
    QCOMPARE(row, QStringLiteral("1|L'Ours|Brun|t|20*10"));
    QVERIFY(!QFile::exists(QDir(m_game->workingDirectory()).filePath(QStringLiteral("Vorandel.mdb"))));
    keepShot(QStringLiteral("server-viewer"));

    key(viewer.first(), QStringLiteral("Return"));
    QVERIFY(waitForFewerWindows(QStringLiteral("^Affichage des scores$"), 1));
    m_game.reset();
    server.stop();
}

// The score viewer over 1,000 rows keeps the player's place: the first step
// right after it opens (without a window manager the window system's word
// that it is active may come after it), and the last row after the player
// went to the main window and back.
void tst_E2EWindow::viewerKeepsThePlayersPlace()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-fill"));
        db.setDatabaseName(QDir(m_game->workingDirectory()).filePath(QStringLiteral("Vorandel.mdb")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nom TEXT, "
                                      "Prenom TEXT, Score INTEGER, Niveau TEXT)")));
        QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 999) "
                                      "INSERT INTO Scores (Nom, Prenom, Score, Niveau) "
                                      "SELECT 'Nom ' || x, 'P', x, '20*10' FROM n")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-fill"));

    const QString id = m_game->mainWindow();
    key(id, QStringLiteral("ctrl+d"));
    const QStringList found = waitForWindows(QStringLiteral("^Affichage des scores$"), 1);
    QVERIFY2(!found.isEmpty(), "Ctrl+D shows no score viewer");
    const QString viewer = found.first();
    // The buttons of the navigation bar, in the viewer's pixels, and a
    // column of the grid clear of any text.
    const QPoint previous(358, 193), next(378, 193), last(398, 193);
    const int column = 170;

    click(viewer, next, 1);
    QTest::qWait(1000);
    const int second = selectedRowTop(grabWindow(viewer), column);
    click(viewer, previous, 1);
    QTest::qWait(300);
    const int first = selectedRowTop(grabWindow(viewer), column);
    QVERIFY2(first >= 0 && second > first,
             qPrintable(QStringLiteral("selected rows at %1, then %2: the first step was lost").arg(second).arg(first)));

    click(viewer, last, 1);
    QTest::qWait(300);
    const int lastRow = selectedRowTop(grabWindow(viewer), column);
    QVERIFY2(lastRow > first + 5 * (second - first), qPrintable(QStringLiteral("the last row at %1").arg(lastRow)));
    // The main window (its status line, below the viewer), then the viewer
    // again (a spot of it clear of any control).
    const QRect main = clientGeometry(id);
    click(id, QPoint(5, main.height() - 4), 1);
    QTest::qWait(500);
    click(viewer, QPoint(380, 150), 1);
    QTest::qWait(1000);
    keepShot(QStringLiteral("viewer-place"));
    QCOMPARE(selectedRowTop(grabWindow(viewer), column), lastRow);
    key(viewer, QStringLiteral("Return"));
    QVERIFY(waitForFewerWindows(QStringLiteral("^Affichage des scores$"), 1));
}

void tst_E2EWindow::quitAsksFirst()
{
    const QString id = m_game->mainWindow();
    key(id, QStringLiteral("ctrl+q"));
    QStringList windows = waitForWindows(QStringLiteral("^Vorandel$"), 2);
    QVERIFY2(windows.size() == 2, "Ctrl+Q asked nothing");
    // Its buttons: Yes (default) and No, in French.
    key(windows.last(), QStringLiteral("Escape"));  // No
    QVERIFY(waitForFewerWindows(QStringLiteral("^Vorandel$"), 2));
    QTest::qWait(300);
    QCOMPARE(m_game->process().state(), QProcess::Running);
    QCOMPARE(visibleWindows(QStringLiteral("^Vorandel$")), QStringList{id});

    key(id, QStringLiteral("ctrl+q"));
    windows = waitForWindows(QStringLiteral("^Vorandel$"), 2);
    QVERIFY(windows.size() == 2);
    key(windows.last(), QStringLiteral("Return"));  // Yes
    QVERIFY(m_game->process().waitForFinished(10000));
    QCOMPARE(m_game->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_game->process().exitCode(), 0);
}

QRect tst_E2EWindow::waitCentred(const QString &id, const std::function<QPoint()> &centre)
{
    QElapsedTimer timer;
    timer.start();
    QRect outer;
    do {
        outer = outerGeometry(id);
        const QPoint off = outer.center() - centre();
        if (qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1)
            break;
        QTest::qWait(50);
    } while (timer.elapsed() < 3000);
    return outer;
}

void tst_E2EWindow::keepShot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VORANDEL_SHOTS", QStringLiteral("."));
    QDir().mkpath(dir);
    grabScreen().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The whole window, frame included, in the centre of the screen at start-up;
// the About box in the centre of the screen, the size dialog in the centre
// of the main window.
void tst_E2EWindow::windowsStandCentred()
{
    const QString id = m_game->mainWindow();
    if (windowManagerRuns())
        QVERIFY2(frameExtents(id).top() > 0, "the window manager put no title bar on the window");
    const QPoint screenCentre = workArea().center();
    QRect outer = waitCentred(id, [&] { return screenCentre; });
    QVERIFY2(qAbs(outer.center().x() - screenCentre.x()) <= 1 && qAbs(outer.center().y() - screenCentre.y()) <= 1,
             qPrintable(QStringLiteral("main window: %1").arg(describe(outer))));

    key(id, QStringLiteral("ctrl+a"));
    const QStringList about = waitForWindows(QStringLiteral("^About "), 1);
    QVERIFY2(!about.isEmpty(), "Ctrl+A shows no About box");
    outer = waitCentred(about.first(), [&] { return screenCentre; });
    QVERIFY2(qAbs(outer.center().x() - screenCentre.x()) <= 1 && qAbs(outer.center().y() - screenCentre.y()) <= 1,
             qPrintable(QStringLiteral("About box: %1").arg(describe(outer))));
    key(about.first(), QStringLiteral("Return"));
    QVERIFY(waitForFewerWindows(QStringLiteral("^About "), 1));

    key(id, QStringLiteral("ctrl+f"));  // score 0: nothing is asked
    key(id, QStringLiteral("ctrl+t"));
    const QStringList dialog = waitForWindows(QStringLiteral("^Changer la taille de l'aire de jeu$"), 1);
    QVERIFY2(!dialog.isEmpty(), "Ctrl+T shows no size dialog");
    outer = waitCentred(dialog.first(), [&] { return outerGeometry(id).center(); });
    const QRect owner = outerGeometry(id);
    QVERIFY2(qAbs(outer.center().x() - owner.center().x()) <= 1 && qAbs(outer.center().y() - owner.center().y()) <= 1,
             qPrintable(QStringLiteral("size dialog: %1, main window: %2").arg(describe(outer), describe(owner))));
    keepShot(QStringLiteral("size-dialog"));
    key(dialog.first(), QStringLiteral("Escape"));
    QVERIFY(waitForFewerWindows(QStringLiteral("^Changer la taille de l'aire de jeu$"), 1));
}

// A 100 x 100 board on a 1280 x 1024 screen: the window takes the screen's
// area, the board scrolls to its bottom-right corner, the last cell opens
// there, and the status line stays in view under the board.
void tst_E2EWindow::largeBoardScrollsToItsLastCell()
{
    const QString id = m_game->mainWindow();
    const QRect work = workArea();
    key(id, QStringLiteral("ctrl+f"));
    QVERIFY(setBoardSize(id, 100, 100));
    key(id, QStringLiteral("ctrl+n"));
    const QRect outer = waitForOutline(id, [&](const QRect &r) { return r == work; });
    QVERIFY2(outer == work, qPrintable(QStringLiteral("the window is %1, the screen's area %2")
                                           .arg(describe(outer), describe(work))));

    QImage shot = grabWindow(id);
    const int top = boardTop(shot);
    QVERIFY2(top > 0, "no covered cell under the menu bar");
    // A right button pressed on the board and let go over the vertical
    // scroll bar: the cell under the bar is out of sight, and nothing is
    // played. Every cell is either safe or a bomb: a release the rules
    // took would lose the game or mark a bomb in the status line.
    const int lineHeight = 17;
    const QImage statusBefore = shot.copy(0, shot.height() - lineHeight, shot.width(), lineHeight);
    drag(id, QPoint(30, top + 30), QPoint(shot.width() - 4, top + 300), 3);
    QTest::qWait(500);
    QCOMPARE(visibleWindows(QStringLiteral("^Vorandel$")).size(), 1);
    shot = grabWindow(id);
    QVERIFY2(shot.copy(0, shot.height() - lineHeight, shot.width(), lineHeight) == statusBefore,
             "a release over the scroll bar changed the status line");

    const QPoint overBoard(300, top + 300);
    wheel(id, overBoard, 40);        // down, to the end
    wheel(id, overBoard, 40, true);  // Shift: across, to the end
    QTest::qWait(300);
    shot = grabWindow(id);

    // The bottom-right corner of the board in view: the last black bottom
    // edge running across the view, the last black right edge running down.
    int bottom = shot.height() - 1;
    while (bottom > top && !blackLine(shot, QPoint(0, bottom), QPoint(1, 0), 200))
        --bottom;
    int right = shot.width() - 1;
    while (right > 0 && !blackLine(shot, QPoint(right, 0), QPoint(0, 1), 200))
        --right;
    const QPoint cell(right - 19, bottom - 19);  // the top-left pixel of cell (99, 99)
    QVERIFY2(bottom > top + 400 && right > 400, "the board's corner is not in view");
    QCOMPARE(shot.pixel(cell + QPoint(5, 0)), qRgb(255, 255, 255));  // covered: white top edge
    QCOMPARE(shot.pixel(cell + QPoint(19, 5)), qRgb(0, 0, 0));
    // Right of and under the corner: the scroll bars, not the board.
    QVERIFY(shot.pixel(right + 1, bottom - 5) != qRgb(192, 192, 192) || right + 1 == shot.width());

    click(id, cell + QPoint(10, 10), 1);
    const Outcome outcome = waitForOutcomeAt(id, cell);
    keepShot(QStringLiteral("last-cell"));
    QVERIFY2(outcome != Outcome::Nothing, "cell (99, 99) shows no tile after a left click, and no message came");
    if (outcome == Outcome::Message) {
        // Lost: the bomb's tile shows on the cell while "Perdu" is open.
        QVERIFY(isTileAt(grabWindow(id), cell, referenceTiles()));
        key(visibleWindows(QStringLiteral("^Vorandel$")).last(), QStringLiteral("Return"));
        QVERIFY(waitForFewerWindows(QStringLiteral("^Vorandel$"), 2));
    }

    // The status line: the last rows of the window, under the scroll bar,
    // its text whole and clear of the window's right edge.
    shot = grabWindow(id);
    const QPair<int, int> text = darkSpan(shot, shot.height() - lineHeight, shot.height() - 1);
    QVERIFY2(text.first >= 0 && text.first < 10, "no status text at the left of the status line");
    QVERIFY2(text.second - text.first > 150 && text.second < shot.width() - 10, "the status text is not whole");
    QVERIFY(shot.height() - lineHeight > bottom);
    QCOMPARE(shot.pixel(shot.width() - 5, shot.height() - lineHeight / 2), qRgb(192, 192, 192));
}

// A window moved near the bottom-right corner, then given a board that fits
// the screen but not from there: it comes back whole onto the screen.
void tst_E2EWindow::changeSizeKeepsWindowOnScreen()
{
    const QString id = m_game->mainWindow();
    const QRect work = workArea();
    key(id, QStringLiteral("ctrl+f"));
    const QPoint corner(work.right() - 450, work.bottom() - 300);
    xdotool({"windowmove", id, QString::number(corner.x()), QString::number(corner.y())});
    QRect outer = waitForOutline(id, [&](const QRect &r) { return r.left() > work.center().x(); });
    QVERIFY2(outer.left() > work.center().x(), qPrintable(describe(outer)));

    QVERIFY(setBoardSize(id, 60, 40));
    outer = waitForOutline(id, [&](const QRect &r) { return r.width() >= 1200 && work.contains(r); });
    QVERIFY2(outer.width() >= 1200 && work.contains(outer),
             qPrintable(QStringLiteral("the window is %1, the screen's area %2").arg(describe(outer), describe(work))));
    // It shows the board whole: 1200 x 800 pixels, no scroll bar.
    QCOMPARE(clientGeometry(id).width(), 1200);
    keepShot(QStringLiteral("moved-back"));
}

// Boards of 1 x 1 and 3 x 3 cells, then one of 40 x 30 that no longer fits
// below the window's place in the centre: the window comes back whole onto
// the screen every time, also when the window system's answers to the size
// changes come late (the window grows in two steps, its narrowest width
// first).
void tst_E2EWindow::growingFromASmallBoardStaysOnScreen()
{
    const QString id = m_game->mainWindow();
    const QRect work = workArea();
    key(id, QStringLiteral("ctrl+f"));
    for (int round = 0; round < 4; ++round) {
        QVERIFY(setBoardSize(id, 1, 1));
        QRect outer = waitForOutline(id, [&](const QRect &r) { return r.width() < 400; });
        const int oneCell = outer.height();
        QVERIFY(setBoardSize(id, 3, 3));
        outer = waitForOutline(id, [&](const QRect &r) { return r.width() < 400 && r.height() > oneCell; });
        QVERIFY2(outer.width() < 400 && outer.height() > oneCell, qPrintable(describe(outer)));
        const QPoint middle(work.center().x() - outer.width() / 2, work.center().y() - outer.height() / 2);
        xdotool({"windowmove", id, QString::number(middle.x()), QString::number(middle.y())});
        // Where the window manager puts the frame, about the screen's middle.
        const auto inTheMiddle = [&](const QRect &r) { return qAbs(r.center().y() - work.center().y()) <= 40; };
        outer = waitForOutline(id, inTheMiddle);
        QVERIFY2(inTheMiddle(outer), qPrintable(describe(outer)));
        QVERIFY(setBoardSize(id, 40, 30));
        outer = waitForOutline(id, [&](const QRect &r) { return r.width() >= 800 && work.contains(r); }, 3000);
        // No later word of the window system moves it off again.
        QTest::qWait(300);
        outer = outerGeometry(id);
        QVERIFY2(outer.width() >= 800 && work.contains(outer),
                 qPrintable(QStringLiteral("round %1: the window is %2, the screen's area %3")
                                .arg(round).arg(describe(outer), describe(work))));
    }
}

// A 1 x 1 board: the window stays wide enough for its menu bar and its
// status text; the board in the top-left corner, background beside it.
void tst_E2EWindow::smallBoardShowsMenuAndStatusWhole()
{
    const QString id = m_game->mainWindow();
    key(id, QStringLiteral("ctrl+f"));
    QVERIFY(setBoardSize(id, 1, 1));
    key(id, QStringLiteral("ctrl+n"));
    QTest::qWait(300);
    const QImage shot = grabWindow(id);
    keepShot(QStringLiteral("one-cell"));
    const int top = boardTop(shot);
    QVERIFY2(top > 0, "no covered cell under the menu bar");
    QVERIFY2(shot.width() < 400, "the window kept the start-up board's width");
    QCOMPARE(shot.pixel(30, top + 5), qRgb(192, 192, 192));
    QCOMPARE(shot.pixel(shot.width() - 2, top + 10), qRgb(192, 192, 192));
    // The menu titles and the status text, each whole, clear of the right edge.
    const QPair<int, int> menu = darkSpan(shot, 0, top - 2);
    QVERIFY2(menu.second - menu.first > 120 && menu.second < shot.width() - 4, "the menu bar does not show whole");
    const QPair<int, int> status = darkSpan(shot, top + 21, shot.height() - 1);
    QVERIFY2(status.second - status.first > 150 && status.second < shot.width() - 4, "the status text does not show whole");
    if (windowManagerRuns())
        QVERIFY(frameExtents(id).top() > 0);
}

// The player shrinks the window as far as the window manager lets it (here
// to 400 x 30 asked): the menu bar, the board's first row and the status
// text stay in view.
void tst_E2EWindow::shrunkWindowKeepsMenuRowAndStatus()
{
    if (!windowManagerRuns())
        QSKIP("without a window manager nothing holds a window to its smallest size");
    const QString id = m_game->mainWindow();
    xdotool({"windowsize", id, "400", "30"});
    QTest::qWait(500);
    const QImage shot = grabWindow(id);
    keepShot(QStringLiteral("shrunk"));
    QVERIFY2(shot.height() < 236, "the window did not shrink");
    const int top = boardTop(shot);
    QVERIFY2(top > 0, "no covered cell under the menu bar");
    // The first row whole: its bottom edge, black, above the status line.
    QCOMPARE(shot.pixel(5, top + 19), qRgb(0, 0, 0));
    const QPair<int, int> status = darkSpan(shot, shot.height() - 17, shot.height() - 1);
    QVERIFY2(status.first >= 0 && status.second - status.first > 150, "the status text does not show whole");
    QVERIFY(shot.height() - 17 > top + 19);
}

void tst_E2EWindow::frameStaysOnTheScreen_data()
{
    QTest::addColumn<QString>("scale");     // QT_SCALE_FACTOR of the game
    QTest::addColumn<bool>("maximised");    // by the window manager, before the change
    QTest::addColumn<QSize>("board");
    QTest::newRow("40 x 30 from a maximised window") << "1" << true << QSize(40, 30);
    QTest::newRow("3 x 3 from a maximised window") << "1" << true << QSize(3, 3);
    QTest::newRow("100 x 100 from a maximised window") << "1" << true << QSize(100, 100);
    QTest::newRow("62 x 50, taller than the screen, from a maximised window") << "1" << true << QSize(62, 50);
    QTest::newRow("40 x 30 from a maximised window at scale 1.5") << "1.5" << true << QSize(40, 30);
    QTest::newRow("100 x 100 from a maximised window at scale 1.5") << "1.5" << true << QSize(100, 100);
    QTest::newRow("1 x 100 at scale 1.5") << "1.5" << false << QSize(1, 100);
    QTest::newRow("100 x 100 at scale 1.5") << "1.5" << false << QSize(100, 100);
    QTest::newRow("100 x 100 at scale 2") << "2" << false << QSize(100, 100);
}

// The whole window, frame included, on the screen's area after a size
// change, every pixel of it: also when the change comes while the window is
// maximised (it leaves that state with another frame), and at scales whose
// frame does not come to whole pixels of the program's own.
void tst_E2EWindow::frameStaysOnTheScreen()
{
    QFETCH(QString, scale);
    QFETCH(bool, maximised);
    QFETCH(QSize, board);
    if (maximised && !windowManagerRuns())
        QSKIP("nothing maximises a window without a window manager");
    m_game = std::make_unique<Game>();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QVERIFY2(m_game->start(env), "the game did not show its window");
    const QString id = m_game->mainWindow();
    const QRect work = workArea();
    key(id, QStringLiteral("ctrl+f"));
    if (maximised) {
        // A double click on the title bar, as openbox has it by default.
        QRect outer = waitForOutline(id, [&](const QRect &r) { return work.contains(r); });
        const QPoint title(outer.center().x(), outer.top() + frameExtents(id).top() / 2);
        xdotool({"mousemove", QString::number(title.x()), QString::number(title.y())});
        xdotool({"click", "--repeat", "2", "--delay", "100", "1"});
        outer = waitForOutline(id, [&](const QRect &r) { return r == work; });
        QVERIFY2(outer == work, qPrintable(QStringLiteral("not maximised: %1").arg(describe(outer))));
    }
    QVERIFY(setBoardSize(id, board.width(), board.height()));
    QRect outer = waitForOutline(id, [&](const QRect &r) { return work.contains(r) && r != work; }, 3000);
    QTest::qWait(1000);  // no later word moves it off again
    outer = outerGeometry(id);
    keepShot(QStringLiteral("on-screen-") + QString::fromLatin1(QTest::currentDataTag())
                                           .replace(QRegularExpression(QStringLiteral("[^0-9a-z.]+")), QStringLiteral("-")));
    QVERIFY2(work.contains(outer), qPrintable(QStringLiteral("the window is %1, the screen's area %2")
                                                  .arg(describe(outer), describe(work))));
}

QTEST_MAIN(tst_E2EWindow)
#include "tst_e2e_window.moc"
