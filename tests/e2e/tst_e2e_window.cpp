#include "e2edriver.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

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
    void quitAsksFirst();

private:
    // Clicks cells until one opens without losing; a lost game is closed and
    // a new one started. Gives false if nothing could be opened.
    bool openSomeCell(Game &game, int top);
    static bool isTile(const QImage &shot, QPoint cell, int top, const QList<QImage> &tiles);
    enum class Outcome { Tile, Message, Nothing };
    // After a left click on cell: waits until the cell shows a tile or a
    // message box appears over the game.
    static Outcome waitForOutcome(const QString &id, QPoint cell, int top);

    std::unique_ptr<Game> m_game;
};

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
    // The covered cell below draws its left edge one pixel up into this
    // cell, over the tile's bottom-left pixel: that pixel is not compared.
    const QImage pixels = shot.copy(cell.x() * 20, top + cell.y() * 20, 20, 20);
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
    const QList<QImage> tiles = referenceTiles();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (visibleWindows(QStringLiteral("^Vorandel$")).size() >= 2)
            return Outcome::Message;
        if (isTile(grabWindow(id), cell, top, tiles))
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
    const int top = m_game->boardTop(shot);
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
    const int top = m_game->boardTop(before);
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

void tst_E2EWindow::endedGameRecordsScore()
{
    const QString id = m_game->mainWindow();
    const int top = m_game->boardTop(grabWindow(id));
    QVERIFY(top > 0);
    QVERIFY(openSomeCell(*m_game, top));

    key(id, QStringLiteral("ctrl+f"));
    const QStringList ident = waitForWindows(QStringLiteral("^Identification$"), 1);
    QVERIFY2(!ident.isEmpty(), "Ctrl+F with a score shows no identification dialog");
    type(ident.first(), QStringLiteral("L'Ours"));
    key(ident.first(), QStringLiteral("Return"));

    const QStringList viewer = waitForWindows(QStringLiteral("^Affichage des scores$"), 1);
    QVERIFY2(!viewer.isEmpty(), "the score viewer did not appear");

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

QTEST_MAIN(tst_E2EWindow)
#include "tst_e2e_window.moc"
