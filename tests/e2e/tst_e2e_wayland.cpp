// SPDX-License-Identifier: GPL-3.0-or-later
#include "waylanddriver.h"
#include "outside.h"

#include "support/soundserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace wl;

// The built program on Qt's Wayland plugin under a headless compositor,
// driven only from outside, as a player on a Wayland desktop would.
class tst_E2EWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithTheBoard();
    void sizeChangeIsKept();
    void sizeHoldsOverActivationChanges_data();
    void sizeHoldsOverActivationChanges();
    void draggedSizeStands();
    void dialogStandsOnTheMainWindow_data();
    void dialogStandsOnTheMainWindow();
    void bellReachesTheSoundServer();

private:
    // The main window's content, with the top of the board in it.
    Window mainWindow();
    // Opens the About box and closes it again: the active window changes twice.
    bool openAndCloseAbout();
    // Types the board's size into the size dialog, as a player would; true
    // once the dialog has closed.
    bool changeSize(QSize board);
    void shoot(const QString &name);
    // The covered cells of the 20 x 10 board whose top is at `top`.
    QList<QPoint> coveredCells(const QImage &content, int top) const;
    // How many of the cells `among` are open with no bomb around.
    int blankCells(const QImage &content, int top, const QList<QPoint> &among) const;

    Keyboard m_keys;
    Pointer m_pointer;
    std::unique_ptr<Game> m_game;
    QProcessEnvironment m_extraEnv;
};

void tst_E2EWayland::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "run under run-under-sway.sh");
    QVERIFY2(m_keys.start(), "wtype did not start");
    QVERIFY2(m_pointer.start(), "no virtual pointer");
}

void tst_E2EWayland::init()
{
    m_game = std::make_unique<Game>();
    QVERIFY2(m_game->start(m_extraEnv), "the game did not show its window");
}

void tst_E2EWayland::cleanup()
{
    if (QTest::currentTestFailed())
        shoot(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentTestFunction()));
    const QString errors = m_game ? m_game->errors() : QString();
    m_game.reset();
    m_extraEnv = {};
    // Nothing printed: no warning of the toolkit or of its Wayland plugin.
    QCOMPARE(errors, QString());
}

void tst_E2EWayland::shoot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VORANDEL_SHOTS", QStringLiteral("."));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/wayland-") + name + QStringLiteral(".png");
    screenshot().save(file);
    qInfo("screenshot: %s", qPrintable(file));
}

Window tst_E2EWayland::mainWindow()
{
    const QList<Window> found = waitForWindows(QStringLiteral("Vorandel"), 1);
    return found.isEmpty() ? Window() : found.first();
}

void tst_E2EWayland::startsWithTheBoard()
{
    const Window window = mainWindow();
    QCOMPARE(window.appId, QStringLiteral("vorandel"));  // the desktop entry's name
    QCOMPARE(window.content.width(), 400);
    QVERIFY(window.focused);

    const QImage shot = screenshot();
    shoot(QStringLiteral("start"));
    const QImage content = shot.copy(window.content);
    const int top = e2e::boardTop(content);
    QVERIFY2(top > 0, "no covered cell under the menu bar");
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            QCOMPARE(content.pixel(c * 20 + 5, top + r * 20), qRgb(255, 255, 255));
            QCOMPARE(content.pixel(c * 20 + 19, top + r * 20 + 5), qRgb(0, 0, 0));
        }
    // The status line under the board, in the window.
    QVERIFY(window.content.height() > top + 200 + 10);
}

void tst_E2EWayland::sizeChangeIsKept()
{
    // The compositor keeps the window's top-left corner as it grows; put it
    // where the largest board below shows whole, as a player would drag it.
    swaymsg({QStringLiteral("[title=\"^Vorandel$\"] move position 0 0")});
    QTest::qWait(200);
    const Window start = mainWindow();
    const QSize startSize = start.content.size();
    m_keys.key(QStringLiteral("ctrl+f"));  // the game ends; no score, nothing asked

    struct Change
    {
        const char *width;
        const char *height;
        QSize size;
    };
    const Change changes[] = {{"40", "30", startSize + QSize(400, 400)}, {"20", "10", startSize}};
    for (const Change &change : changes) {
        m_keys.key(QStringLiteral("ctrl+t"));
        const QList<Window> dialog = waitForWindows(QStringLiteral("Changer la taille de l'aire de jeu"), 1);
        QVERIFY2(!dialog.isEmpty(), "Ctrl+T shows no size dialog");
        m_keys.key(QStringLiteral("ctrl+a"));
        m_keys.type(QString::fromLatin1(change.width));
        m_keys.key(QStringLiteral("Tab"));
        m_keys.type(QString::fromLatin1(change.height));
        m_keys.key(QStringLiteral("Return"));
        QVERIFY(waitForFewerWindows(QStringLiteral("Changer la taille de l'aire de jeu"), 1));

        // The size asked for, and still so once the compositor has had its say.
        QCOMPARE(waitForSize(QStringLiteral("Vorandel"), change.size).content.size(), change.size);
        QTest::qWait(1000);
        const Window window = mainWindow();
        QCOMPARE(window.content.size(), change.size);

        QVERIFY(QRect(0, 0, 1280, 1024).contains(window.content));
        const QImage content = screenshot().copy(window.content);
        shoot(QStringLiteral("size-%1x%2").arg(QString::fromLatin1(change.width), QString::fromLatin1(change.height)));
        const int top = e2e::boardTop(content);
        QVERIFY(top > 0);
        // The last cell of the board, and the status line's text under it.
        const int boardBottom = top + QString::fromLatin1(change.height).toInt() * 20;
        QCOMPARE(content.pixel(content.width() - 1, boardBottom - 15), qRgb(0, 0, 0));
        int ink = 0;
        for (int y = boardBottom; y < content.height(); ++y)
            for (int x = 0; x < 200; ++x)
                ink += qGray(content.pixel(x, y)) < 100;
        QVERIFY2(ink > 20, "no status text under the board");
    }
}

bool tst_E2EWayland::changeSize(QSize board)
{
    const QString dialog = QStringLiteral("Changer la taille de l'aire de jeu");
    m_keys.key(QStringLiteral("ctrl+t"));
    if (waitForWindows(dialog, 1).isEmpty())
        return false;
    m_keys.key(QStringLiteral("ctrl+a"));
    m_keys.type(QString::number(board.width()));
    m_keys.key(QStringLiteral("Tab"));
    m_keys.type(QString::number(board.height()));
    m_keys.key(QStringLiteral("Return"));
    return waitForFewerWindows(dialog, 1);
}

void tst_E2EWayland::sizeHoldsOverActivationChanges_data()
{
    QTest::addColumn<QList<QSize>>("boards");  // chosen in turn, half a second apart
    QTest::addColumn<QSize>("window");         // the board's window at the last (width -1: narrower than at start)
    QTest::newRow("40 x 30") << QList<QSize>{{40, 30}} << QSize(800, 636);
    QTest::newRow("3 x 3") << QList<QSize>{{3, 3}} << QSize(-1, 96);
    QTest::newRow("100 x 100, the whole screen") << QList<QSize>{{100, 100}} << QSize(1280, 1024);
    QTest::newRow("40 x 30, then 3 x 3") << QList<QSize>{{40, 30}, {3, 3}} << QSize(-1, 96);
    QTest::newRow("3 x 3, then 40 x 30") << QList<QSize>{{3, 3}, {40, 30}} << QSize(800, 636);
}

// The compositor repeats an old size of the window at every change of the
// active window, long after the program's size change: the window keeps the
// board's size as the size dialog closes, a few seconds later, and over the
// About box opened and closed, the status line at its bottom.
void tst_E2EWayland::sizeHoldsOverActivationChanges()
{
    QFETCH(QList<QSize>, boards);
    QFETCH(QSize, window);
    swaymsg({QStringLiteral("[title=\"^Vorandel$\"] move position 0 0")});
    QTest::qWait(200);
    const QSize start = mainWindow().content.size();
    m_keys.key(QStringLiteral("ctrl+f"));  // the game ends; no score, nothing asked
    const auto isTheBoards = [&](QSize size) {
        return size.height() == window.height()
               && (window.width() < 0 ? size.width() < start.width() : size.width() == window.width());
    };
    const auto describe = [](QSize size) { return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()); };

    for (const QSize &board : boards) {
        const QSize before = mainWindow().content.size();
        QVERIFY2(changeSize(board), "the size dialog did not show or close");
        QVERIFY(e2e::waitUntil([&] { return mainWindow().content.size() != before; }, 5000));
        QTest::qWait(500);
    }
    QVERIFY2(isTheBoards(mainWindow().content.size()), qPrintable(describe(mainWindow().content.size())));
    const QSize held = mainWindow().content.size();
    // Past the moment any earlier answer of the compositor could take.
    QTest::qWait(3000);
    QCOMPARE(mainWindow().content.size(), held);

    QVERIFY2(openAndCloseAbout(), "the About box did not show or close");
    QTest::qWait(1500);
    const Window shown = mainWindow();
    const QImage content = screenshot().copy(shown.content);
    shoot(QStringLiteral("held-") + QString::fromLatin1(QTest::currentDataTag())
                                        .replace(QRegularExpression(QStringLiteral("[^0-9a-z]+")), QStringLiteral("-")));
    QCOMPARE(shown.content.size(), held);

    // The status text in the window's last rows.
    int ink = 0;
    for (int y = content.height() - 17; y < content.height(); ++y)
        for (int x = 0; x < qMin(200, content.width()); ++x)
            ink += qGray(content.pixel(x, y)) < 100;
    QVERIFY2(ink > 20, "no status text at the bottom of the window");
}

bool tst_E2EWayland::openAndCloseAbout()
{
    m_keys.key(QStringLiteral("ctrl+a"));
    if (waitForWindows(QStringLiteral("About Vorandel"), 1).isEmpty())
        return false;
    m_keys.key(QStringLiteral("Return"));
    return waitForFewerWindows(QStringLiteral("About Vorandel"), 1);
}

// The player drags the window's bottom-right corner, after a size change:
// the window keeps the player's size, also over the About box opened and
// closed, and the program asks nothing back.
void tst_E2EWayland::draggedSizeStands()
{
    swaymsg({QStringLiteral("[title=\"^Vorandel$\"] move position 100 100")});
    QTest::qWait(200);
    const QSize start = mainWindow().content.size();
    m_keys.key(QStringLiteral("ctrl+f"));
    QVERIFY(changeSize({30, 20}));
    const QSize board = start + QSize(200, 200);
    QCOMPARE(waitForSize(QStringLiteral("Vorandel"), board).content.size(), board);
    QTest::qWait(500);

    // The compositor's border, just outside the content's corner, dragged
    // up and left.
    const QRect content = mainWindow().content;
    const QPoint corner = content.bottomRight() + QPoint(1, 1);
    QVERIFY(m_pointer.drag(corner, corner - QPoint(180, 120), 6));
    swaymsg({QStringLiteral("seat seat0 cursor set 0 0")});
    QTest::qWait(1000);
    const QSize dragged = mainWindow().content.size();
    QVERIFY2(dragged.width() < board.width() && dragged.height() < board.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(dragged.width()).arg(dragged.height())));

    QTest::qWait(2000);
    QCOMPARE(mainWindow().content.size(), dragged);
    QVERIFY(openAndCloseAbout());
    QTest::qWait(1500);
    shoot(QStringLiteral("dragged"));
    QCOMPARE(mainWindow().content.size(), dragged);
}

void tst_E2EWayland::dialogStandsOnTheMainWindow_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("close");
    QTest::newRow("the size dialog") << QStringList{"ctrl+f", "ctrl+t"} << "Changer la taille de l'aire de jeu" << "Escape";
    QTest::newRow("the score viewer, which belongs to no window") << QStringList{"ctrl+d"} << "Affichage des scores" << "Return";
    QTest::newRow("the About box") << QStringList{"ctrl+a"} << "About Vorandel" << "Return";
}

// The compositor is told to take a full-screen window out of full screen
// when a dialog of its own opens (run-under-sway.sh): so the main window
// leaves full screen only if the dialog names it as its parent.
void tst_E2EWayland::dialogStandsOnTheMainWindow()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, title);
    QFETCH(QString, close);

    swaymsg({QStringLiteral("[title=\"^Vorandel$\"] fullscreen enable")});
    QElapsedTimer timer;
    timer.start();
    while (!mainWindow().fullScreen && timer.elapsed() < 5000)
        QTest::qWait(50);
    QVERIFY2(mainWindow().fullScreen, "the main window did not go full screen");

    for (const QString &k : keys)
        m_keys.key(k);
    const QList<Window> dialog = waitForWindows(title, 1);
    QVERIFY2(!dialog.isEmpty(), qPrintable(title + QStringLiteral(" did not show")));
    QCOMPARE(dialog.first().appId, QStringLiteral("vorandel"));
    timer.restart();
    while (mainWindow().fullScreen && timer.elapsed() < 3000)
        QTest::qWait(50);
    shoot(QStringLiteral("dialog-") + QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY2(!mainWindow().fullScreen, "the dialog does not stand on the main window");

    m_keys.key(close);
    QVERIFY(waitForFewerWindows(title, 1));
}

QList<QPoint> tst_E2EWayland::coveredCells(const QImage &content, int top) const
{
    QList<QPoint> covered;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c)
            if (content.pixel(c * 20 + 5, top + r * 20) == qRgb(255, 255, 255)
                && content.pixel(c * 20 + 19, top + r * 20 + 5) == qRgb(0, 0, 0))
                covered.append({c, r});
    return covered;
}

int tst_E2EWayland::blankCells(const QImage &content, int top, const QList<QPoint> &among) const
{
    // An open cell with no bomb around is plain grey inside its border.
    int blank = 0;
    for (const QPoint &cell : among) {
        bool plain = true;
        for (int y = 3; y < 17 && plain; ++y)
            for (int x = 3; x < 17 && plain; ++x)
                plain = content.pixel(cell.x() * 20 + x, top + cell.y() * 20 + y) == qRgb(200, 200, 200);
        blank += plain;
    }
    return blank;
}

void tst_E2EWayland::bellReachesTheSoundServer()
{
    // A sound server for the game alone; the game is started again with it.
    SoundServer server;
    QVERIFY2(server.start(), qPrintable(server.why()));
    m_game.reset();
    m_extraEnv.insert(QStringLiteral("PULSE_SERVER"), server.address());
    m_game = std::make_unique<Game>();
    QVERIFY(m_game->start(m_extraEnv));

    const int top = e2e::boardTop(screenshot().copy(mainWindow().content));
    QVERIFY(top > 0);
    // Few bombs, so that a click opens a whole area now and then.
    m_keys.key(QStringLiteral("ctrl+F1"));
    m_keys.key(QStringLiteral("ctrl+f"));
    m_keys.key(QStringLiteral("ctrl+n"));
    QVERIFY(server.startRecording());
    QVERIFY(server.startCounting());

    // A click that opens an area asks for a beep at each open cell the
    // opening passes again: the player hears one sound. A click that passes
    // no open cell, or loses, sounds none.
    int heard = 0;
    QPoint open(-1, -1);
    // The board as the player sees it, with the pointer moved off it first:
    // the compositor draws the pointer into its pictures, and over a cell it
    // would hide whether that cell is covered.
    const auto board = [this] {
        swaymsg({QStringLiteral("seat seat0 cursor set 0 0")});
        QTest::qWait(100);
        return screenshot().copy(mainWindow().content);
    };
    for (int attempt = 0; attempt < 80 && open.x() < 0; ++attempt) {
        const Window window = mainWindow();
        const QList<QPoint> covered = coveredCells(board(), top);
        QVERIFY(!covered.isEmpty());
        const QPoint cell = covered.at((attempt * 37) % covered.size());
        m_pointer.click(window.content.topLeft() + QPoint(cell.x() * 20 + 10, top + cell.y() * 20 + 10), 1);
        // The click's outcome, once the compositor shows it: fewer covered
        // cells, or the message of a lost game ("Perdu"), which may follow
        // the picture of the opened bomb.
        int opened = 0;
        bool lost = false;
        QElapsedTimer waited;
        waited.start();
        while (!lost && opened == 0 && waited.elapsed() < 5000) {
            lost = !waitForWindows(QStringLiteral("Vorandel"), 2, 200).isEmpty();
            opened = int(covered.size() - coveredCells(board(), top).size());
        }
        // A losing click shows one cell, its bomb, before the message; on a
        // loaded machine the message may even come before the bomb shows.
        // For a single cell or none, the message gets the time such a
        // machine needs.
        lost = lost || !waitForWindows(QStringLiteral("Vorandel"), 2, opened <= 1 ? 5000 : 500).isEmpty();
        if (lost) {
            m_keys.key(QStringLiteral("Return"));
            QVERIFY(waitForFewerWindows(QStringLiteral("Vorandel"), 2));
            m_keys.key(QStringLiteral("ctrl+n"));
            // The next click is read against the new game's board: wait
            // until it shows, every one of its 20 x 10 cells covered.
            QElapsedTimer waited;
            waited.start();
            while (coveredCells(board(), top).size() < 20 * 10 && waited.elapsed() < 5000)
                QTest::qWait(50);
            heard = server.soundsCounted(300);
            continue;
        }
        const int sounds = server.soundsCounted(1500) - heard;
        heard += sounds;
        QVERIFY2(opened >= 1, "the click opened nothing");
        // The opening goes on from each cell it opens with no bomb around
        // (a blank one) and passes again the cells open around it: with two
        // blank cells opened, it has passed an open cell, and beeped.
        const int blank = blankCells(board(), top, covered);
        QCOMPARE(sounds, blank >= 2 ? 1 : 0);
        if (blank >= 2)
            open = cell;
    }
    QVERIFY2(open.x() >= 0, "no click opened an area");
    QVERIFY2(server.waitForSound(5000), "no sound reached the sound server");

    // A click on an open cell only beeps; the next click sounds again.
    const QPoint at = mainWindow().content.topLeft() + QPoint(open.x() * 20 + 10, top + open.y() * 20 + 10);
    m_pointer.click(at, 1);
    QCOMPARE(server.soundsCounted(1500), heard + 1);
    m_pointer.click(at, 1);
    QCOMPARE(server.soundsCounted(1500), heard + 2);
}

QTEST_GUILESS_MAIN(tst_E2EWayland)
#include "tst_e2e_wayland.moc"
