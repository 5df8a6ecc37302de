// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of games played one after the other in one main window, as a
// long evening of play would: each ends with its message and the player's
// names dismissed, each dialog drawn before it is answered, and the memory
// the program holds stays flat. Run on X11, where the message boxes' buttons
// have icons: a picture cached anew for every box showed there as a
// kilobyte or two more for every game.

#include "scores/identification.h"
#include "support/scripted.h"
#include "support/workdir.h"
#include "window/boardarea.h"
#include "window/startup.h"
#include "window/vorandelform.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps what is freed aside for a while, and the stack of
// every allocation for good. Its unwinder follows frame pointers, which the
// system's libraries do not keep: through them it reads stray frames, a new
// stack now and then, so that its own store grows by up to a kilobyte a game
// while the program's memory does not (with the stacks unwound exactly, or
// not kept, it is flat). Both are its bookkeeping, not the game's, and are
// left out here; every memory error is still caught.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=0:malloc_context_size=0";
}
#endif

namespace {

constexpr int Games = 5000;
constexpr int Baseline = 500;    // the game after which the memory is taken as the norm
constexpr long BoundKiB = 256;   // how much more game 5,000 may find

// The resident memory of this process, in KiB, once the allocator has given
// back to the system what it keeps free: what the program holds, not the
// allocator's reserve.
long residentKiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The offscreen platform says for each dialog shown that it does not pass
// size hints on; over thousands of dialogs that would crowd out the test's
// own lines, which QtTest stops after a few thousand messages.
QtMessageHandler testHandler = nullptr;

void dropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1StringView("This plugin does not support propagateSizeHints()"))
        return;
    testHandler(type, context, message);
}

} // namespace

class tst_GameSoak : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playedGamesHoldNoMoreMemory_data();
    void playedGamesHoldNoMoreMemory();
    void cleanupTestCase();

private:
    std::unique_ptr<WorkDir> m_work;
    std::unique_ptr<ScriptedRandom> m_random;
    std::unique_ptr<CountingBeeper> m_beeper;
    std::unique_ptr<VorandelForm> m_form;
};

void tst_GameSoak::initTestCase()
{
    testHandler = qInstallMessageHandler(dropSizeHintNotice);
    m_work = std::make_unique<WorkDir>();
    startup::setUpApplication();  // the program's own set-up: translator, font, icon, locale
    m_random = std::make_unique<ScriptedRandom>(0.9f);
    m_beeper = std::make_unique<CountingBeeper>();
    {
        ScriptedMessageBoxes startUp;  // takes the report of the missing tiles
        m_form = std::make_unique<VorandelForm>();
    }
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void tst_GameSoak::cleanupTestCase()
{
    ScriptedMessageBoxes quit;  // yes to the question of closing
    m_form.reset();
    qInstallMessageHandler(testHandler);
}

void tst_GameSoak::playedGamesHoldNoMoreMemory_data()
{
    QTest::addColumn<bool>("assistiveTechnology");
    QTest::newRow("without assistive technology") << false;
    QTest::newRow("with assistive technology on") << true;
}

// Every game, on a board of 20 x 10 with one bomb in its last cell: a click
// opens every safe cell; then every other game is lost on the bomb ("Perdu")
// and the others are won by marking it ("You are the best"). The message is
// answered with OK, and the identification dialog that follows with Cancel,
// through their real buttons. The memory after game 5,000 is within 256 KiB
// of that after game 500.
void tst_GameSoak::playedGamesHoldNoMoreMemory()
{
    QFETCH(bool, assistiveTechnology);
    if (assistiveTechnology) {
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform)
            QSKIP("the platform plugin offers no assistive technology");
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    int messages = 0;
    int namesAsked = 0;
    QTimer answer;
    answer.setInterval(0);
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        // The player sees the dialog before answering it: it is drawn whole,
        // its buttons' icons too.
        modal->grab();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++messages;
            box->button(QMessageBox::Ok)->click();
        } else if (auto *names = qobject_cast<Identification *>(modal)) {
            ++namesAsked;
            names->CancelButton->click();
        }
    });
    answer.start();

    if (!m_form->NouvelleMenuItem->isEnabled())
        m_form->EndGame();  // the game the window started with, nothing played: no names asked
    BoardArea *board = m_form->boardArea();
    const QPoint bomb(19 * 20 + 10, 9 * 20 + 10);
    long atBaseline = -1;
    for (int game = 1; game <= Games; ++game) {
        m_random->push(0.99f, 199);
        m_random->push(0.0f);
        m_form->NouvelleMenuItem->trigger();
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(board, game % 2 ? Qt::LeftButton : Qt::RightButton, {}, bomb);
        // What the closed dialogs left for later, deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (QTest::currentTestFailed())
            return;
        if (game == Baseline)
            atBaseline = residentKiB();
        if (game % 1000 == 0)
            qInfo("after game %d: %ld KiB", game, residentKiB());
    }
    const long atEnd = residentKiB();
    // Each game went the whole way, on the board laid out for it: one
    // message and the names asked.
    QCOMPARE(messages, Games);
    QCOMPARE(namesAsked, Games);
    QCOMPARE(m_random->pending(), std::size_t(0));
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
    QVERIFY(atBaseline > 0 && atEnd > 0);
    qInfo("resident memory after game %d: %ld KiB, after game %d: %ld KiB (%+ld KiB)", Baseline, atBaseline, Games,
          atEnd, atEnd - atBaseline);
    QVERIFY2(atEnd - atBaseline <= BoundKiB,
             qPrintable(QStringLiteral("%1 KiB more after game %2 than after game %3")
                            .arg(atEnd - atBaseline)
                            .arg(Games)
                            .arg(Baseline)));
}

QTEST_MAIN(tst_GameSoak)
#include "tst_gamesoak.moc"
