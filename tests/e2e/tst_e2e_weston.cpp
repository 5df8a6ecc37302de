// SPDX-License-Identifier: GPL-3.0-or-later
#include "waylanddriver.h"
#include "outside.h"

#include "support/westonscene.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// The built program on Qt's Wayland plugin under weston, which draws no
// decorations (the toolkit draws the title bars) and places every window
// itself, driven from outside: keys typed with wtype into the compositor
// that weston runs in (nested-weston.sh), windows read from weston's scene.
class tst_E2EWeston : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithTheBoard();
    void sizeChangeIsKept_data();
    void sizeChangeIsKept();
    void minimisedDialogShowsAgain_data();
    void minimisedDialogShowsAgain();

private:
    bool startGame();
    weston::Window mainWindow(QSize size = {});
    bool waitForGone(const QString &title);
    void shoot(const QString &name);

    // Where weston's screen stands on the screen of the compositor it runs
    // in, found by comparing the two screenshots (a null point when no place
    // matches).
    QPoint westonOrigin();

    wl::Keyboard m_keys;
    wl::Pointer m_pointer;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_game;
};

void tst_E2EWeston::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VORANDEL_WESTON_DISPLAY"), "run under nested-weston.sh");
    QVERIFY2(m_keys.start(), "wtype did not start");
    QVERIFY2(m_pointer.start(), "no virtual pointer");
}

bool tst_E2EWeston::startGame()
{
    m_dir = std::make_unique<QTemporaryDir>();
    e2e::stageTiles(m_dir->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), qEnvironmentVariable("VORANDEL_WESTON_DISPLAY"));
    m_game = std::make_unique<QProcess>();
    m_game->setProcessEnvironment(env);
    m_game->setWorkingDirectory(m_dir->path());
    m_game->start(qEnvironmentVariable("VORANDEL_EXE"), {});
    if (!m_game->waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!mainWindow().surface.isValid() && timer.elapsed() < 20000)
        QTest::qWait(100);
    return mainWindow().surface.isValid();
}

void tst_E2EWeston::init()
{
    QVERIFY2(startGame(), "the game did not show its window");
}

void tst_E2EWeston::cleanup()
{
    if (QTest::currentTestFailed())
        shoot(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentTestFunction()));
    m_game->kill();
    m_game->waitForFinished(5000);
    // Nothing printed: no warning of the toolkit or of its Wayland plugin.
    QCOMPARE(QString::fromLocal8Bit(m_game->readAllStandardError()), QString());
    m_game.reset();
    m_dir.reset();
}

void tst_E2EWeston::shoot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VORANDEL_SHOTS", QStringLiteral("."));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/weston-e2e-") + name + QStringLiteral(".png");
    weston::screenshot().save(file);
    qInfo("screenshot: %s", qPrintable(file));
}

weston::Window tst_E2EWeston::mainWindow(QSize size)
{
    if (size.isValid())
        return weston::waitForSurfaceSize(QStringLiteral("Vorandel"), size);
    return weston::window(QStringLiteral("Vorandel"));
}

bool tst_E2EWeston::waitForGone(const QString &title)
{
    QElapsedTimer timer;
    timer.start();
    while (weston::window(title).surface.isValid() && timer.elapsed() < 10000)
        QTest::qWait(100);
    return !weston::window(title).surface.isValid();
}

void tst_E2EWeston::startsWithTheBoard()
{
    const weston::Window window = mainWindow();
    // The 400 pixels of the board, and around them the toolkit's frame: a
    // border on each side and a title bar above.
    const QSize frame = window.surface.size() - QSize(400, 236);
    QVERIFY2(frame.width() > 0 && frame.width() < 20, qPrintable(QString::number(frame.width())));
    QVERIFY2(frame.height() > 20 && frame.height() < 60, qPrintable(QString::number(frame.height())));

    // Covered cells, 20 by 10, under the menu bar.
    const QImage shot = weston::screenshot();
    QVERIFY(!shot.isNull());
    shoot(QStringLiteral("start"));
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    QPoint corner(-1, -1);
    for (int y = window.surface.top(); y < window.surface.top() + 100 && corner.x() < 0; ++y)
        for (int x = window.surface.left(); x < window.surface.left() + 10 && corner.x() < 0; ++x)
            if (shot.pixel(x + 5, y) == white && shot.pixel(x + 19, y + 5) == black && shot.pixel(x + 5, y + 19) == black)
                corner = QPoint(x, y);
    QVERIFY2(corner.x() >= 0, "no covered cell under the menu bar");
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            QCOMPARE(shot.pixel(corner.x() + c * 20 + 5, corner.y() + r * 20), white);
            QCOMPARE(shot.pixel(corner.x() + c * 20 + 19, corner.y() + r * 20 + 5), black);
        }
}

void tst_E2EWeston::sizeChangeIsKept_data()
{
    QTest::addColumn<QStringList>("sizes");  // typed in the size dialog in turn
    QTest::addColumn<QSize>("grown");         // the window's growth at the last one
    QTest::addColumn<bool>("wholeScreen");    // the window, frame included, as large as the screen
    QTest::newRow("40 x 30") << QStringList{"40x30"} << QSize(400, 400) << false;
    QTest::newRow("40 x 30 and back to 20 x 10") << QStringList{"40x30", "20x10"} << QSize(0, 0) << false;
    QTest::newRow("100 x 100, larger than the screen") << QStringList{"100x100"} << QSize() << true;
}

// The size chosen in the size dialog with the keyboard, as a player would:
// the compositor has the window at the board's size (within the screen),
// and still so a moment later.
void tst_E2EWeston::sizeChangeIsKept()
{
    QFETCH(QStringList, sizes);
    QFETCH(QSize, grown);
    QFETCH(bool, wholeScreen);
    const QSize start = mainWindow().surface.size();
    const QString dialog = QStringLiteral("Changer la taille de l'aire de jeu");

    m_keys.key(QStringLiteral("ctrl+f"));  // the game ends; no score, nothing asked
    for (const QString &size : sizes) {
        const QSize before = mainWindow().surface.size();
        m_keys.key(QStringLiteral("ctrl+t"));
        QElapsedTimer timer;
        timer.start();
        while (!weston::window(dialog).surface.isValid() && timer.elapsed() < 10000)
            QTest::qWait(100);
        QVERIFY2(weston::window(dialog).surface.isValid(), "Ctrl+T shows no size dialog");
        m_keys.key(QStringLiteral("ctrl+a"));
        m_keys.type(size.section(QLatin1Char('x'), 0, 0));
        m_keys.key(QStringLiteral("Tab"));
        m_keys.type(size.section(QLatin1Char('x'), 1, 1));
        m_keys.key(QStringLiteral("Return"));
        QVERIFY(waitForGone(dialog));
        // The window takes its new size, and the keyboard again.
        timer.restart();
        while (mainWindow().surface.size() == before && timer.elapsed() < 5000)
            QTest::qWait(100);
        QTest::qWait(500);
    }
    // The screen is weston's output; the window is at most as large.
    const QSize screen = weston::screenshot().size();
    const QSize wanted = wholeScreen ? screen : start + grown;
    QCOMPARE(mainWindow(wanted).surface.size(), wanted);
    QTest::qWait(1000);
    QCOMPARE(mainWindow().surface.size(), wanted);
    shoot(QStringLiteral("size-") + sizes.last());
}

QPoint tst_E2EWeston::westonOrigin()
{
    const QImage inner = weston::screenshot();
    const QImage outer = wl::screenshot();
    if (inner.isNull() || outer.isNull())
        return {};
    // A few rows and columns of weston's picture, spread over it, must match.
    const auto matches = [&](QPoint at) {
        for (int y = 0; y < inner.height(); y += 37)
            for (int x = 0; x < inner.width(); x += 41)
                if (!outer.rect().contains(at + QPoint(x, y)) || outer.pixel(at + QPoint(x, y)) != inner.pixel(x, y))
                    return false;
        return true;
    };
    for (const wl::Window &w : wl::windows()) {
        if (w.content.width() < inner.width() || w.content.height() < inner.height())
            continue;
        for (int dy = 0; dy <= w.content.height() - inner.height(); ++dy)
            for (int dx = 0; dx <= w.content.width() - inner.width(); ++dx)
                if (matches(w.content.topLeft() + QPoint(dx, dy)))
                    return w.content.topLeft() + QPoint(dx, dy);
    }
    return {};
}

void tst_E2EWeston::minimisedDialogShowsAgain_data()
{
    QTest::addColumn<QStringList>("keys");  // what opens the dialog
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("close");     // the key that closes it
    QTest::newRow("the About box") << QStringList{"ctrl+a"} << "About Vorandel" << "Return";
    QTest::newRow("the size dialog") << QStringList{"ctrl+f", "ctrl+t"} << "Changer la taille de l'aire de jeu"
                                     << "Escape";
}

// A modal dialog minimised with the "–" of the title bar that the toolkit
// draws, clicked as a player would: weston hides the window, and has no
// task bar to give it back. The dialog shows again, takes its keys, and once
// closed leaves the main window free.
void tst_E2EWeston::minimisedDialogShowsAgain()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, title);
    QFETCH(QString, close);
    const QPoint origin = westonOrigin();
    QVERIFY2(!origin.isNull(), "weston's screen is nowhere on the screen");

    for (const QString &k : keys)
        m_keys.key(k);
    QElapsedTimer timer;
    timer.start();
    while (!weston::window(title).surface.isValid() && timer.elapsed() < 10000)
        QTest::qWait(100);
    const QRect surface = weston::window(title).surface;
    QVERIFY2(surface.isValid(), qPrintable(title + QStringLiteral(" did not show")));
    QTest::qWait(500);  // its first frame, title bar included
    shoot(QStringLiteral("minimise-before"));

    // The title bar's buttons, from the right: close, maximise, minimise,
    // 18 pixels square each, 5 apart, 8 from the window's right edge, in
    // the middle of the title bar's 30 pixels.
    const QPoint minimise(surface.right() + 1 - 8 - 2 * (18 + 5) - 9, surface.top() + 15);
    m_pointer.click(origin + minimise, 1);
    // The window goes, and shows again.
    bool gone = false;
    timer.restart();
    while (timer.elapsed() < 2000 && !(gone = !weston::window(title).surface.isValid()))
        QTest::qWait(20);
    timer.restart();
    while (!weston::window(title).surface.isValid() && timer.elapsed() < 5000)
        QTest::qWait(100);
    shoot(QStringLiteral("minimise-after"));
    QVERIFY2(weston::window(title).surface.isValid(), qPrintable(title + QStringLiteral(" stays hidden")));
    qInfo("the dialog was %s while minimised", gone ? "out of the scene" : "never seen out of the scene");

    // It has the keyboard, and closes; the main window, picked with a click
    // on its title bar, answers again.
    m_keys.key(close);
    QVERIFY2(waitForGone(title), qPrintable(title + QStringLiteral(" does not take its keys")));
    const QRect main = mainWindow().surface;
    m_pointer.click(origin + QPoint(main.left() + main.width() / 4, main.top() + 15), 1);
    QTest::qWait(300);
    m_keys.key(QStringLiteral("ctrl+a"));
    timer.restart();
    while (!weston::window(QStringLiteral("About Vorandel")).surface.isValid() && timer.elapsed() < 5000)
        QTest::qWait(100);
    QVERIFY2(weston::window(QStringLiteral("About Vorandel")).surface.isValid(), "the main window takes no keys");
    m_keys.key(QStringLiteral("Return"));
    QVERIFY(waitForGone(QStringLiteral("About Vorandel")));
}

QTEST_GUILESS_MAIN(tst_E2EWeston)
#include "tst_e2e_weston.moc"
