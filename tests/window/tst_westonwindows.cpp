// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/boardpane.h"
#include "window/startup.h"
#include "window/statuslabel.h"
#include "window/tailledialogbox.h"
#include "window/vorandelform.h"

#include "support/dialogopeners.h"
#include "support/shownmainwindow.h"
#include "support/westonscene.h"
#include "support/windows.h"
#include "scores/scoresdialogbox.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

// The main window and the dialogs on Qt's Wayland plugin under a compositor
// that draws no decorations (a headless weston, run-under-weston.sh): the
// toolkit draws every title bar. What the compositor has of each window is
// read from its scene and its screenshots. The message boxes here are the
// toolkit's own.
class tst_WestonWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleShowsWhole_data();
    void titleShowsWhole();
    void minimisedDialogShowsAgain_data();
    void minimisedDialogShowsAgain();
    void sizeChangeGivesTheBoardsWindow_data();
    void sizeChangeGivesTheBoardsWindow();

private:
    using Inspect = std::function<void(QWidget *)>;
    // Opens a window with `open` and, once the compositor shows it framed,
    // gives it to `inspect`; closes it then, if it is still open.
    bool whileOpen(const std::function<void()> &open, const QString &title, const Inspect &inspect);
    void shoot(const QImage &shot, const QString &name);

    std::unique_ptr<ShownMainWindow> m_scene;
    VorandelForm *m_form = nullptr;
};

void tst_WestonWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")), "run under run-under-weston.sh");
    QVERIFY2(!weston::screenshot().isNull(), "no screenshot from the compositor");
    startup::setUpApplication();  // the game's font, icon and names
}

void tst_WestonWindows::init()
{
    m_scene = std::make_unique<ShownMainWindow>();
    m_form = m_scene->form.get();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTRY_VERIFY(!m_form->windowHandle()->frameMargins().isNull());
    // The toolkit's title bar and frame around the client area.
    QVERIFY(m_form->windowHandle()->frameMargins().top() > 0);
    const QSize surface = m_form->size().grownBy(m_form->windowHandle()->frameMargins());
    QCOMPARE(weston::waitForSurfaceSize(QStringLiteral("Vorandel"), surface).surface.size(), surface);
}

void tst_WestonWindows::cleanup()
{
    m_form = nullptr;
    m_scene.reset();
}

void tst_WestonWindows::shoot(const QImage &shot, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORANDEL_SHOTS", QStringLiteral("."));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/weston-") + name + QStringLiteral(".png");
    shot.save(file);
    qInfo("screenshot: %s", qPrintable(file));
}

bool tst_WestonWindows::whileOpen(const std::function<void()> &open, const QString &title, const Inspect &inspect)
{
    bool done = false;
    QTimer look;
    look.setInterval(50);
    connect(&look, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (done || window == m_form || !window->isVisible() || window->windowTitle() != title
                || !window->windowHandle() || window->windowHandle()->frameMargins().isNull())
                continue;
            done = true;
            look.stop();
            inspect(window);
            if (window->isVisible()) {
                if (auto *dialog = qobject_cast<QDialog *>(window))
                    dialog->reject();
                else
                    window->close();
            }
        }
    });
    look.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    giveUp.start(15000);
    open();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 15000)
        QTest::qWait(50);
    return done;
}

void tst_WestonWindows::titleShowsWhole_data()
{
    addOpenerColumns();
    addOpenerRow("the size dialog", opening::sizeDialog());
    addOpenerRow("the About box", opening::aboutBox());
    addOpenerRow("the identification", opening::identification());
    addOpenerRow("the score viewer", opening::scoreViewer());
    addOpenerRow("a message box of one word", opening::oneWordMessage());
    addOpenerRow("the question before quitting", opening::quitQuestion());
}

// The title, as the screen shows it, is as wide as it is in the title bar's
// font: it is not cut by the buttons or the window's edge.
void tst_WestonWindows::titleShowsWhole()
{
    QFETCH(Opener, open);
    QFETCH(QString, title);

    QFont font = QGuiApplication::font();
    font.setPixelSize(14);  // the toolkit's title bar font
    const int titleWidth = QFontMetrics(font).boundingRect(title).width();

    QSize dialogSize;
    QRect surface;
    int inkLeft = -1, inkRight = -1;
    QImage shot;
    const bool opened = whileOpen([&] { open(*m_form); }, title, [&](QWidget *dialog) {
        dialogSize = dialog->size();
        const QMargins frame = dialog->windowHandle()->frameMargins();
        const QSize wanted = dialogSize.grownBy(frame);
        // The compositor has the dialog at its size, frame included, and its
        // picture is on the screen.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000 && !surface.isValid()) {
            for (const weston::Window &w : weston::windows())
                if (w.title == title && w.surface.size() == wanted)
                    surface = w.surface;
            QTest::qWait(50);
        }
        QTest::qWait(300);
        shot = weston::screenshot();
        if (!surface.isValid() || shot.isNull())
            return;
        // The title bar, left of its three buttons (each 18 pixels and a space).
        const int top = surface.top() + 4, bottom = surface.top() + frame.top() - 4;
        const int left = surface.left() + frame.left(), right = surface.right() - 3 * 23 - 8;
        const QRgb background = shot.pixel(surface.center().x(), surface.top() + 2);
        for (int x = left; x <= right; ++x)
            for (int y = top; y < bottom; ++y)
                if (qAbs(qGray(shot.pixel(x, y)) - qGray(background)) > 24) {
                    // The window's icon stands apart at the left; the title starts after it.
                    if (x > left + 5 + 22 + 2) {
                        if (inkLeft < 0)
                            inkLeft = x;
                        inkRight = x;
                    }
                    break;
                }
    });
    QVERIFY2(opened, qPrintable(title + QStringLiteral(" did not show framed")));
    shoot(shot, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY2(surface.isValid(), "the compositor never had the dialog at its size");
    QVERIFY2(inkLeft > 0, "no title in the title bar");
    QVERIFY2(inkRight - inkLeft + 1 >= titleWidth - 4,
             qPrintable(QStringLiteral("the title shows %1 pixels wide of %2").arg(inkRight - inkLeft + 1).arg(titleWidth)));
    // The whole window on the screen's width at most.
    QVERIFY(surface.width() <= 1280);
}

void tst_WestonWindows::minimisedDialogShowsAgain_data()
{
    addOpenerColumns();
    addOpenerRow("the size dialog", opening::sizeDialog());
    addOpenerRow("the question before quitting", opening::quitQuestion());
    addOpenerRow("the score viewer", opening::scoreViewer());
}

// The minimise button of the toolkit's title bar: the compositor hides the
// window and has no task bar to give it back. The dialog shows again, and a
// modal one still waits for its answer.
void tst_WestonWindows::minimisedDialogShowsAgain()
{
    QFETCH(Opener, open);
    QFETCH(QString, title);

    int inScene = -1;
    bool stillModal = false, visible = false;
    const bool opened = whileOpen([&] { open(*m_form); }, title, [&](QWidget *dialog) {
        const bool modal = dialog == QApplication::activeModalWidget();
        const auto count = [&] {
            int n = 0;
            for (const weston::Window &w : weston::windows())
                n += w.title == title;
            return n;
        };
        QElapsedTimer timer;
        timer.start();
        while (count() < (title == m_form->windowTitle() ? 2 : 1) && timer.elapsed() < 5000)
            QTest::qWait(50);
        // What the title bar's button does.
        dialog->windowHandle()->setWindowState(Qt::WindowMinimized);
        QTest::qWait(1500);
        inScene = count();
        visible = dialog->isVisible();
        stillModal = !modal || dialog == QApplication::activeModalWidget();
    });
    QVERIFY2(opened, qPrintable(title + QStringLiteral(" did not show framed")));
    QCOMPARE(inScene, title == m_form->windowTitle() ? 2 : 1);  // the dialog (beside the main window of that title)
    QVERIFY(visible);
    QVERIFY(stillModal);
}

void tst_WestonWindows::sizeChangeGivesTheBoardsWindow_data()
{
    QTest::addColumn<QList<QPoint>>("boards");  // the sizes chosen in turn, the last one checked
    QTest::addColumn<bool>("across");            // scrolls across
    QTest::addColumn<bool>("down");              // scrolls down
    QTest::newRow("40 x 30 shows whole") << QList<QPoint>{{40, 30}} << false << false;
    QTest::newRow("back to 20 x 10 from 40 x 30") << QList<QPoint>{{40, 30}, {20, 10}} << false << false;
    QTest::newRow("100 x 100 in a window of the whole screen") << QList<QPoint>{{100, 100}} << true << true;
}

// The size chosen in the size dialog, as a player chooses it: the window,
// frame included, has the size the board needs, at most the screen's; the
// compositor has it at that size too, and still a moment later; the status
// line is laid out for it.
void tst_WestonWindows::sizeChangeGivesTheBoardsWindow()
{
    QFETCH(QList<QPoint>, boards);
    QFETCH(bool, across);
    QFETCH(bool, down);

    for (const QPoint board : boards) {
        m_form->EndGame();
        const bool chosen = whileOpen([&] { m_form->TailleMenuItem->trigger(); },
                                      QStringLiteral("Changer la taille de l'aire de jeu"), [&](QWidget *window) {
                                          auto *dialog = static_cast<TailleDialogBox *>(window);
                                          dialog->WidthTextBox->setText(QString::number(board.x()));
                                          dialog->HeightTextBox->setText(QString::number(board.y()));
                                          dialog->OKButton->click();
                                      });
        QVERIFY(chosen);
        QCOMPARE(int(m_form->AreaWidth), board.x());
    }
    const QPoint board = boards.last();
    const QMargins frame = m_form->windowHandle()->frameMargins();
    const double tpp = m_form->twipsPerPixel();
    const QSize screen = m_form->screen()->availableGeometry().size();
    QCOMPARE(screen, QSize(1280, 1024));
    const int menuHeight = m_form->menuBar()->height();
    QSize wanted(qMax(board.x() * 20, m_form->minimumWindowWidth()),
                 menuHeight + qRound((board.y() * 300 + 10) / tpp) + qRound(255 / tpp));
    wanted = wanted.boundedTo(screen.shrunkBy(frame));

    for (int look = 0; look < 2; ++look) {
        if (look == 1)
            QTest::qWait(1000);  // the compositor's later words did not undo it
        QTRY_COMPARE(m_form->size(), wanted);
        const QSize surface = wanted.grownBy(frame);
        QCOMPARE(weston::waitForSurfaceSize(QStringLiteral("Vorandel"), surface).surface.size(), surface);
    }
    QScrollArea *view = m_form->boardPane()->view();
    QCOMPARE(view->horizontalScrollBar()->isVisible(), across);
    QCOMPARE(view->verticalScrollBar()->isVisible(), down);
    const QRect status = m_form->statusBar->geometry();
    QCOMPARE(status.width(), wanted.width());
    QCOMPARE(menuHeight + status.bottom() + 1, wanted.height());
    QVERIFY(m_form->statusBar->isVisible());
    shoot(weston::screenshot(), QStringLiteral("size-%1x%2").arg(board.x()).arg(board.y()));
}

QTEST_MAIN(tst_WestonWindows)
#include "tst_westonwindows.moc"
