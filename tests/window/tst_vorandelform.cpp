#include "window/boardarea.h"
#include "window/statuslabel.h"
#include "window/vorandelform.h"

#include "support/boardtext.h"
#include "support/mainwindowscene.h"
#include "support/scripted.h"
#include "support/windows.h"
#include "support/workdir.h"
#include "scores/identification.h"
#include "scores/scoresdialogbox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

// Every test gets a fresh main window started with scripted services; the
// working directory holds no tiles, so the start-up's report of them is
// taken by the scripted message boxes.
class tst_VorandelForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpSequence();
    void menuTree_data();
    void menuTree();
    void startUpGeometry();
    void geometryFollowsBoard_data();
    void geometryFollowsBoard();
    void levelChangesOnlyTheNextLayout_data();
    void levelChangesOnlyTheNextLayout();
    void sessionTransitions();
    void shortcutsFollowEnabledFlags();
    void closeRequest_data();
    void closeRequest();
    void mouseReleaseReachesRules();
    void losingTileShowsWhileMessageOpen_data();
    void losingTileShowsWhileMessageOpen();
    void openingCostsOnePaint();
    void endWithScoreAsksForNames_data();
    void endWithScoreAsksForNames();

private:
    QAction *action(const char *name) const { return m_form->findChild<QAction *>(QString::fromUtf8(name)); }
    QStringList layout() const;

    std::unique_ptr<MainWindowScene> m_scene;
    ScriptedRandom *m_random = nullptr;
    ScriptedMessageBoxes *m_boxes = nullptr;
    CountingBeeper *m_beeper = nullptr;
    VorandelForm *m_form = nullptr;
};

void tst_VorandelForm::init()
{
    m_scene = std::make_unique<MainWindowScene>();
    m_random = &m_scene->random;
    m_boxes = &m_scene->boxes;
    m_beeper = &m_scene->beeper;
    m_form = m_scene->form.get();
}

void tst_VorandelForm::cleanup()
{
    m_scene.reset();
}

QStringList tst_VorandelForm::layout() const
{
    return boardText(*m_form);
}

void tst_VorandelForm::startUpSequence()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Vorandel"));
    QVERIFY(QApplication::topLevelWidgets().contains(m_form));
    QCOMPARE(int(m_form->AreaWidth), 20);
    QCOMPARE(int(m_form->AreaHeight), 10);
    QCOMPARE(int(m_form->OldAreaWidth), 20);  // set by the start-up's ChangeSize
    QCOMPARE(int(m_form->OldAreaHeight), 10);
    QCOMPARE(int(m_form->ButtonWidth), 300);
    QCOMPARE(int(m_form->ButtonHeight), 300);
    QCOMPARE(m_form->BombRatio, 0.25f);
    QCOMPARE(m_random->seeds, 1);
    QCOMPARE(m_random->draws, 2 * 20 * 10);  // laid out by ChangeSize, then again by NewGame
    QCOMPARE(int(m_form->Score), 0);
    QCOMPARE(m_form->statusBar->text(), m_form->statusText());
    QCOMPARE(m_form->statusBar->text(),
             QStringLiteral("Votre score est de : 0 - Il reste %1 bombes.").arg(m_form->bombNumber));
    // A game is in progress.
    QVERIFY(!m_form->NouvelleMenuItem->isEnabled());
    QVERIFY(m_form->FinirMenuItem->isEnabled());
    QVERIFY(!m_form->TailleMenuItem->isEnabled());
}

void tst_VorandelForm::menuTree_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");

    QTest::newRow("Nouvelle") << "&Jeu" << "NouvelleMenuItem" << "&Nouvelle partie" << QKeySequence("Ctrl+N") << false << false;
    QTest::newRow("Finir") << "&Jeu" << "FinirMenuItem" << "&Finir la partie" << QKeySequence("Ctrl+F") << true << false;
    QTest::newRow("Taille") << "&Jeu" << "TailleMenuItem" << "&Taille" << QKeySequence("Ctrl+T") << false << false;
    QTest::newRow("Quitter") << "&Jeu" << "QuitterMenuItem" << "&Quitter" << QKeySequence("Ctrl+Q") << true << false;
    QTest::newRow("Facil") << "&Niveau" << "EasyMenuItem" << "&Facil" << QKeySequence("Ctrl+F1") << true << false;
    QTest::newRow("Normal") << "&Niveau" << "NormalMenuItem" << "&Normal" << QKeySequence("Ctrl+F2") << true << true;
    QTest::newRow("Difficile") << "&Niveau" << "HardMenuItem" << "&Difficile" << QKeySequence("Ctrl+F3") << true << false;
    QTest::newRow("Consulter") << "&Scores" << "Consulter" << "&Consulter" << QKeySequence("Ctrl+D") << true << false;
    QTest::newRow("Zéro") << "&Scores" << "Zéro" << "&Remise à zéro" << QKeySequence("Ctrl+R") << true << false;
    QTest::newRow("A propos") << "&Aide" << "AProposMenuItem" << "&A propos du vorandel" << QKeySequence("Ctrl+A") << true << false;
}

void tst_VorandelForm::menuTree()
{
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);

    // The four menus in order, each with its entries in order, no separators.
    const QList<QAction *> menus = m_form->menuBar()->actions();
    QStringList titles;
    for (QAction *m : menus)
        titles << m->text();
    QCOMPARE(titles, (QStringList{"&Jeu", "&Niveau", "&Scores", "&Aide"}));

    QAction *entry = action(name.toUtf8().constData());
    QVERIFY(entry);
    QMenu *owner = menus[titles.indexOf(menu)]->menu();
    QVERIFY(owner->actions().contains(entry));
    for (QAction *a : owner->actions())
        QVERIFY(!a->isSeparator());
    QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcut(), shortcut);
    QCOMPARE(entry->isEnabled(), enabled);
    QCOMPARE(entry->isChecked(), checked);
    QVERIFY(entry->isVisible());
}

void tst_VorandelForm::startUpGeometry()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const double tpp = m_form->twipsPerPixel();
    QCOMPARE(tpp, 1440.0 / m_form->logicalDpiX());
    // The board starts at the top-left corner of the area under the menu bar.
    BoardArea *area = m_form->boardArea();
    QCOMPARE(area->mapTo(m_form, QPoint(0, 0)), QPoint(0, m_form->menuBar()->sizeHint().height()));
    // Board and status line show in full, with no gap beside them.
    QCOMPARE(area->width(), qRound(6000 / tpp));
    QCOMPARE(m_form->statusBar->geometry().top(), qRound(3010 / tpp));
    QCOMPARE(m_form->statusBar->height(), qRound(255 / tpp));
    QCOMPARE(area->height(), m_form->statusBar->geometry().bottom() + 1);
    QCOMPARE(m_form->statusBar->width(), m_form->width());
}

void tst_VorandelForm::geometryFollowsBoard_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1 x 1") << 1 << 1;
    QTest::newRow("40 x 25") << 40 << 25;
    QTest::newRow("100 x 100") << 100 << 100;
}

void tst_VorandelForm::geometryFollowsBoard()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const double tpp = m_form->twipsPerPixel();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->EndGame();
    m_form->AreaWidth = Integer(width);
    m_form->AreaHeight = Integer(height);
    m_form->ChangeSize();
    QCOMPARE(int(m_form->OldAreaWidth), width);
    QCOMPARE(int(m_form->OldAreaHeight), height);
    QCOMPARE(m_form->statusBar->geometry().top(), qRound((height * 300 + 10) / tpp));
    // The window may not get narrower than its menu bar; it is never narrower than the board.
    QVERIFY(m_form->boardArea()->width() >= qRound(width * 300 / tpp));
    QCOMPARE(m_form->statusBar->width(), m_form->width());
    QCOMPARE(m_form->boardArea()->height(), m_form->statusBar->geometry().bottom() + 1);
    // ChangeSize does not touch the session: still between games.
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
}

void tst_VorandelForm::levelChangesOnlyTheNextLayout_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<float>("ratio");
    QTest::newRow("Facil") << "EasyMenuItem" << 0.1f;
    QTest::newRow("Normal") << "NormalMenuItem" << 0.2f;
    QTest::newRow("Difficile") << "HardMenuItem" << 0.3f;
}

void tst_VorandelForm::levelChangesOnlyTheNextLayout()
{
    QFETCH(QString, entry);
    QFETCH(float, ratio);

    const QStringList before = layout();
    const QString status = m_form->statusBar->text();
    const int draws = m_random->draws;

    action(entry.toUtf8().constData())->trigger();

    QCOMPARE(m_form->BombRatio, ratio);
    for (const char *name : {"EasyMenuItem", "NormalMenuItem", "HardMenuItem"})
        QCOMPARE(action(name)->isChecked(), entry == QLatin1String(name));
    QCOMPARE(layout(), before);
    QCOMPARE(m_form->statusBar->text(), status);
    QCOMPARE(m_random->draws, draws);
    QVERIFY(m_form->FinirMenuItem->isEnabled());  // the game goes on

    // The next new game lays out at the new ratio: a draw equal to it is a
    // bomb, the next float above it is not.
    m_form->EndGame();
    m_random->push(ratio);
    m_random->push(std::nextafter(ratio, 1.0f));
    m_form->NewGame();
    QVERIFY(m_form->IsABomb(0, 0));
    QVERIFY(!m_form->IsABomb(1, 0));
}

void tst_VorandelForm::sessionTransitions()
{
    const auto state = [this] {
        return QList<bool>{m_form->NouvelleMenuItem->isEnabled(), m_form->FinirMenuItem->isEnabled(),
                           m_form->TailleMenuItem->isEnabled()};
    };
    const QList<bool> inGame{false, true, false};
    const QList<bool> between{true, false, true};

    QCOMPARE(state(), inGame);
    m_boxes->shown.clear();
    m_form->FinirMenuItem->trigger();  // Score 0: no identification
    QCOMPARE(state(), between);
    const QStringList ended = layout();
    QCOMPARE(m_boxes->shown.size(), 0);

    // Between games the board stays as it was, and clicks are ignored.
    Single x = 150, y = 150;
    m_form->ClickCell(1, 0, x, y);
    QCOMPARE(layout(), ended);
    QCOMPARE(int(m_form->Score), 0);

    m_random->push(0.0f, 200);
    m_form->NouvelleMenuItem->trigger();
    QCOMPARE(state(), inGame);
    QCOMPARE(int(m_form->bombNumber), 200);
    QCOMPARE(int(m_form->toTest), 0);
}

void tst_VorandelForm::shortcutsFollowEnabledFlags()
{
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    int newGames = 0, ends = 0;
    connect(m_form->NouvelleMenuItem, &QAction::triggered, this, [&] { ++newGames; });
    connect(m_form->FinirMenuItem, &QAction::triggered, this, [&] { ++ends; });

    QTest::keyClick(m_form, Qt::Key_N, Qt::ControlModifier);  // disabled during a game
    QCOMPARE(newGames, 0);
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ends, 1);
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);  // disabled between games
    QCOMPARE(ends, 1);
    QTest::keyClick(m_form, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(m_form->EasyMenuItem->isChecked());
    QTest::keyClick(m_form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(newGames, 1);
    QVERIFY(!m_form->NouvelleMenuItem->isEnabled());
}

void tst_VorandelForm::closeRequest_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("No keeps the game") << int(MessageAnswer::No) << false;
    QTest::newRow("Yes closes") << int(MessageAnswer::Yes) << true;
}

void tst_VorandelForm::closeRequest()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const QStringList before = layout();
    const QString status = m_form->statusBar->text();
    m_boxes->shown.clear();
    m_boxes->answers = {MessageAnswer(answer)};

    m_form->QuitterMenuItem->trigger();

    QCOMPARE(m_boxes->shown.size(), 1);
    const MessageRequest &asked = m_boxes->shown.first();
    QCOMPARE(asked.text, QStringLiteral("Voulez-vous vraiment quitter ?"));
    QCOMPARE(asked.title, QStringLiteral("Vorandel"));
    QVERIFY(asked.buttons == MessageRequest::Buttons::YesNo);
    QCOMPARE(m_form->isVisible(), !closes);
    if (!closes) {
        // Everything as it was, and the game still playable.
        QCOMPARE(layout(), before);
        QCOMPARE(m_form->statusBar->text(), status);
        QVERIFY(m_form->FinirMenuItem->isEnabled());
        // The close box asks the same question.
        m_boxes->answers = {MessageAnswer::No};
        QVERIFY(!m_form->close());
        QCOMPARE(m_boxes->shown.size(), 2);
    }
}

void tst_VorandelForm::mouseReleaseReachesRules()
{
    // A board whose every cell is safe: one left release opens it all.
    m_form->EndGame();
    m_random->push(0.99f, 200);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(m_form->boardArea(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(int(m_form->Score), 200);
    QCOMPARE(m_form->statusBar->text(), QStringLiteral("Votre score est de : 200 - Il reste 0 bombes."));
    // A release below the board (on the status line) is ignored; one on an open cell beeps.
    const int beeps = m_beeper->count;
    QTest::mouseClick(m_form->boardArea(), Qt::RightButton, {}, QPoint(5, m_form->statusBar->geometry().center().y()));
    QCOMPARE(m_beeper->count, beeps);
    QTest::mouseClick(m_form->boardArea(), Qt::MiddleButton, {}, QPoint(25, 25));
    QCOMPARE(m_beeper->count, beeps + 1);
}

void tst_VorandelForm::losingTileShowsWhileMessageOpen_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("tile");
    QTest::newRow("left on a bomb") << 1 << "img_bomb";
    QTest::newRow("right on a safe cell") << 2 << "img_1";
}

// The tile of a losing click is drawn on the window for the time of its
// message; the cell keeps its code, and a later full redraw shows it covered.
void tst_VorandelForm::losingTileShowsWhileMessageOpen()
{
    QFETCH(int, button);
    QFETCH(QString, tile);

    m_form->EndGame();
    m_random->push(0.0f);          // (0, 0) holds a bomb
    m_random->push(0.99f, 199);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const QPoint cell = button == 1 ? QPoint(0, 0) : QPoint(1, 0);
    const Integer codeBefore = m_form->cellCode(cell.x(), cell.y());

    const QImage expected = m_form->tiles().GetTile(tile).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    const QRect tileRect(cell * 20, expected.size());
    QImage whileOpen;
    m_boxes->shown.clear();
    m_boxes->whileOpen = [&](const MessageRequest &) {
        whileOpen = m_form->boardArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QTest::mouseClick(m_form->boardArea(), button == 1 ? Qt::LeftButton : Qt::RightButton, {}, cell * 20 + QPoint(10, 10));
    m_boxes->whileOpen = nullptr;

    QCOMPARE(m_boxes->texts(), QStringList{"Perdu"});
    QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Vorandel"));
    QVERIFY(m_boxes->shown.first().buttons == MessageRequest::Buttons::Ok);
    QCOMPARE(whileOpen.copy(tileRect), expected);
    QCOMPARE(m_form->cellCode(cell.x(), cell.y()), codeBefore);
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
    const QImage after = m_form->boardArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(after.copy(tileRect) != expected);
    QCOMPARE(after.pixel(cell.x() * 20 + 5, cell.y() * 20), qRgb(255, 255, 255));  // the covered figure's top edge
}

// Opening the whole board asks for a redraw per cell; the toolkit merges them.
void tst_VorandelForm::openingCostsOnePaint()
{
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;

    m_form->EndGame();
    m_random->push(0.99f, 200);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCoreApplication::processEvents();
    m_form->boardArea()->installEventFilter(&counter);
    QTest::mouseClick(m_form->boardArea(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(int(m_form->Score), 200);
    QTRY_VERIFY(counter.paints >= 1);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
}

void tst_VorandelForm::endWithScoreAsksForNames_data()
{
    QTest::addColumn<int>("opened");
    QTest::newRow("score 0 asks nothing") << 0;
    QTest::newRow("score 1 asks for names") << 1;
}

// "Finir la partie" offers the cells opened so far as the score: with a
// score the player is asked for names (declined here), without one not.
void tst_VorandelForm::endWithScoreAsksForNames()
{
    QFETCH(int, opened);
    WorkDir dir;

    m_form->EndGame();
    m_random->push(0.0f, 199);    // bombs everywhere but the last cell
    m_random->push(0.99f);
    m_form->NewGame();
    if (opened) {
        Single x = 19 * 300 + 10, y = 9 * 300 + 10;
        m_form->ClickCell(1, 0, x, y);
    }
    QCOMPARE(int(m_form->Score), opened);

    bool asked = false;
    QTimer::singleShot(0, this, [&] {
        if (Identification *dialog = windowOf<Identification>()) {
            asked = dialog->isVisible() && dialog->isModal();
            dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        }
    });
    m_form->FinirMenuItem->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(asked, opened != 0);
    QVERIFY(!windowOf<Identification>());
    QVERIFY(!ScoresDialogBox::instance());   // declined: no viewer either
    QVERIFY(!QFile::exists(dir.file()));  // nothing stored
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
}

QTEST_MAIN(tst_VorandelForm)
#include "tst_vorandelform.moc"
