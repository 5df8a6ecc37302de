// SPDX-License-Identifier: GPL-3.0-or-later
#include "scorefixture.h"

#include "support/pgserver.h"
#include "scores/scoreserver.h"
#include "scores/serversetting.h"

#include "support/scripted.h"
#include "support/windows.h"
#include "platform/twips.h"
#include "scores/recordbar.h"
#include "scores/scoresdialogbox.h"
#include "scores/scorestore.h"

#include <QAccessible>
#include <QApplication>
#include <QExposeEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

using namespace scorefixture;

namespace {

// Reads the Score column, index 3, through the grid's model and not from the file, so a test sees
// what the viewer lists even when the stored rows have moved on. The list follows row order, which
// lets one comparison check both the scores and their sorting; an empty table gives an empty list.
QList<qint64> shownScores(const ScoresDialogBox *viewer)
{
    // The scores are widened to 64 bits, so the expected lists have to be QList<qint64> as well.
    QList<qint64> out;
    const QAbstractItemModel *model = viewer->MaGrille->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 3).data().toLongLong();
    return out;
}

// Writes through a store of its own, without a word to the viewer, which is how the tests play
// another copy of the game. The level is fixed at 20 by 10 and shows as "20*10". A failed QVERIFY2
// leaves this helper only: the calling test runs on, already marked as failed.
void append(const QString &nom, int score)
{
    ScoreStore store;
    // The store's own error text goes into the failure message, as the bare condition would not
    // say why the row was refused.
    QVERIFY2(store.AppendScore(nom, QStringLiteral("Prénom"), static_cast<Integer>(score), 20, 10),
             qPrintable(store.errorMessage()));
}

// The player turns to the other window, then back to the viewer; meanwhile
// runs while the viewer is left without the focus.
void turnAwayAndBack(QWidget &other, ScoresDialogBox *viewer, const std::function<void()> &meanwhile = {})
{
    // The viewer has to lose the activation first; activating a window that is already active
    // would bring it no new event, and so no new listing.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Events already queued are handled before meanwhile runs, so a listing asked for on the way
    // out cannot pick up the row that meanwhile adds.
    QCoreApplication::processEvents();
    if (meanwhile)
        meanwhile();
    viewer->activateWindow();
    // A wait that fails returns from this helper and not from the test, which is why the callers
    // look at QTest::currentTestFailed() afterwards.
    QVERIFY(QTest::qWaitForWindowActive(viewer));
}

// The player has the table listed again in one of the ways the viewer lists
// it on: uncovered ("expose"), activated again ("activation"), shown again
// ("show") or consulted again from the menu ("consult"). Meanwhile runs while
// the viewer is left without the focus, on an activation.
void relist(ScoresDialogBox *viewer, const QString &trigger, QWidget *owner, const std::function<void()> &meanwhile = {})
{
    // The viewer must be open already for each of the triggers. Except on an activation, meanwhile
    // is left uncalled.
    if (trigger == "expose") {
        // Nothing really covers the window: the event is handed straight to the viewer's QWindow,
        // so the outcome does not hang on how the platform stacks or repaints windows.
        QExposeEvent exposed(QRegion(0, 0, 50, 50));
        QCoreApplication::sendEvent(viewer->windowHandle(), &exposed);
    } else if (trigger == "activation") {
        // This second window lives only for this branch, and is destroyed once the viewer has the
        // activation back.
        QWidget other;
        other.show();
        turnAwayAndBack(other, viewer, meanwhile);
    } else if (trigger == "show") {
        viewer->hide();
        // The hiding is carried through before the window is shown again, so that the two do not
        // melt into one change.
        QCoreApplication::processEvents();
        viewer->show();
    } else {
        // Any other trigger text ends here too. With a viewer open, the call lists the table again
        // in that same window, as consultTwiceKeepsOneViewer checks.
        ScoresDialogBox::showModeless(owner);
    }
}

} // namespace

// Drives the score viewer as a player would and checks both sides of it: what the window shows and
// what the score file holds. A test usually stores rows first, opens the viewer through one of its
// static entry points, finds it again with windowOf and then clicks, types or reactivates it.
// Listings may run later from the event loop, so tests either process events or wait with
// QTRY_COMPARE. init and cleanup surround each data row, so no row starts with another's viewer.
class TestScoresDialogBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowAndControls();
    void listsTheTableBestFirst_data();
    void listsTheTableBestFirst();
    void consultTwiceKeepsOneViewer();
    void viewerWithoutOwner();
    void resetButtonEmptiesAndCloses();
    void menuReset_data();
    void menuReset();
    void keys_data();
    void keys();
    void listsAgainWhenUncoveredOrActivated_data();
    void listsAgainWhenUncoveredOrActivated();
    void navigationBarMovesTheCurrentRow();
    void relistingKeepsThePlace_data();
    void relistingKeepsThePlace();
    void firstStepAfterOpeningIsKept();
    void cutValuesShowWholeInATooltip_data();
    void cutValuesShowWholeInATooltip();
    void hugeStoredNamesShowBounded();
    void unusableFileIsReported_data();
    void unusableFileIsReported();
    void failedResetKeepsTheViewerOpen();
    void modalViewerAfterScore();
    void modalRequestWhileOpenWithoutModality();
    void keepsTheProgramRunningAfterTheMainWindowCloses();
    void largeTableListsWhole();
    void fileHeldByAnotherCopyIsReportedOnce();
    void serverDownKeepsTheRowsShown();

private:
    // Holds the owner window, the work folder with the score file, and the scope that the
    // whenReady watches are given. It is set up and torn down around each test, so a test may
    // destroy a part of it, as the one that closes the main window does with the owner.
    DialogScene m_scene;
};

// A failure here makes Qt Test pass over the test function, so the tests can use the owner and the
// work folder without checking them.
void TestScoresDialogBox::init()
{
    QVERIFY(m_scene.setUp());
}

// Runs after failed tests too, so it has to cope with a viewer still open as well as with none.
// The order matters: the scope goes first, then the viewer, and the scene under them last.
void TestScoresDialogBox::cleanup()
{
    m_scene.scope.reset();
    if (ScoresDialogBox *viewer = windowOf<ScoresDialogBox>())
        viewer->close();
    // Closing a WA_DeleteOnClose window only schedules its deletion; this carries it out, so that
    // the next line can tell a closed viewer from one that stayed.
    flushDeletes();
    QVERIFY(!windowOf<ScoresDialogBox>());
    m_scene.tearDown();
}

// Pins the fixed look of the window: sizes, captions, focus and tab order, and what a screen
// reader is told. The other tests lean on several of these points, such as the deletion on close
// and the bar that takes no focus.
void TestScoresDialogBox::windowAndControls()
{
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    // An inch has 1440 twips, so 96 dpi gives 1440 / 96 = 15 twips to the pixel. At any other
    // density the rest of this test is skipped, the checks that are not about pixels included.
    if (twips::perPixel(viewer) != 15.0)
        QSKIP("pixel positions below are those of a 96 dpi screen");

    QCOMPARE(viewer->windowTitle(), QStringLiteral("Affichage des scores"));
    QCOMPARE(viewer->size(), QSize(416, 213));
    // Equal minimum and maximum sizes are what keep the player from resizing the window.
    QCOMPARE(viewer->minimumSize(), viewer->maximumSize());
    const Qt::WindowFlags flags = viewer->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The tests that close the viewer and then expect windowOf to find none rely on this
    // attribute.
    QVERIFY(viewer->testAttribute(Qt::WA_DeleteOnClose));

    QCOMPARE(viewer->MaGrille->geometry(), QRect(8, 8, 313, 193));
    QCOMPARE(viewer->OKButton->geometry(), QRect(328, 8, 81, 25));
    QCOMPARE(viewer->ResetButton->geometry(), QRect(328, 48, 81, 25));
    QCOMPARE(viewer->Source->geometry(), QRect(328, 168, 80, 33));
    QCOMPARE(viewer->OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(viewer->ResetButton->text(), QStringLiteral("Remise à zéro"));
    // QPushButton turns autoDefault on by itself inside a dialog. Left on, Return in the grid
    // could press a button; the keys test expects it to do nothing there.
    for (QPushButton *button : {viewer->OKButton, viewer->ResetButton}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }

    const QHeaderView *header = viewer->MaGrille->horizontalHeader();
    const QStringList names{"Id", "Nom", "Prenom", "Score", "Niveau"};
    // These are pixels at 15 twips each: the designed widths 495, 1035, 1095, 705 and 720 give 33,
    // 69, 73, 47 and 48.
    const QList<int> widths{33, 69, 73, 47, 48};
    QCOMPARE(viewer->MaGrille->model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(viewer->MaGrille->model()->headerData(column, Qt::Horizontal).toString(), names[column]);
        QCOMPARE(header->sectionSize(column), widths[column]);
    }
    QCOMPARE(viewer->MaGrille->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A screen reader names the table and finds its column headers among
    // its children.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(viewer->MaGrille);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Table des scores"));
    // The children of the table are its cells as well as its headers, hence the filter on the
    // role. The names are gathered in child order, so the comparison checks the order of the
    // columns too.
    QStringList headers;
    for (int i = 0; i < table->childCount(); ++i)
        if (QAccessibleInterface *child = table->child(i); child && child->role() == QAccessible::ColumnHeader)
            headers << child->text(QAccessible::Name);
    QCOMPARE(headers, names);

    QCOMPARE(viewer->Source->caption(), QStringLiteral("Adodc1"));
    // Listed in the order of the texts below, since the loop pairs them by index.
    const QList<QToolButton *> moves{viewer->Source->firstButton(), viewer->Source->previousButton(),
                                     viewer->Source->nextButton(), viewer->Source->lastButton()};
    const QStringList texts{"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(moves[i]->text(), texts[i]);
        QCOMPARE(moves[i]->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(viewer->Source->focusPolicy(), Qt::NoFocus);

    QCOMPARE(viewer->focusWidget(), viewer->OKButton);
    // The record bar is missing from the chain on purpose: with NoFocus on the bar and its
    // buttons, Tab goes from OK to the grid to the reset button.
    QCOMPARE(tabChain(viewer), (QList<QWidget *>{viewer->OKButton, viewer->MaGrille, viewer->ResetButton}));

    // Centred on its owner although it belongs to no window.
    QVERIFY(!viewer->isModal());
    // Having no parent is what lets a modeless viewer outlive its owner. The modal one does have
    // the owner as its parent, as modalViewerAfterScore checks.
    QVERIFY(!viewer->parentWidget());
    const QPoint offset = viewer->geometry().center() - m_scene.owner->geometry().center();
    // manhattanLength adds the two distances: an offset of 10 across and 25 down counts 35 and
    // passes. The slack is needed because geometry() leaves out the window frames, whose title
    // bars shift the centres.
    QVERIFY2(offset.manhattanLength() < 40, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

// The same two scores are stored in both orders, so a viewer that listed rows as they were
// inserted, or in reverse, would fail one of the two cases.
void TestScoresDialogBox::listsTheTableBestFirst_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::newRow("empty table") << QList<int>{} << QList<qint64>{};
    QTest::newRow("12 then 57") << QList<int>{12, 57} << QList<qint64>{57, 12};
    QTest::newRow("57 then 12") << QList<int>{57, 12} << QList<qint64>{57, 12};
}

void TestScoresDialogBox::listsTheTableBestFirst()
{
    QFETCH(QList<int>, stored);
    QFETCH(QList<qint64>, shown);
    for (int score : stored)
        append(QStringLiteral("L'Ours"), score);

    // No event is processed between this call and the checks, so the rows have to be listed by the
    // time showModeless returns.
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->MaGrille->horizontalHeader()->count(), 5);
    QCOMPARE(shownScores(viewer), shown);
    if (!shown.isEmpty()) {
        // Ids are given in order of insertion, from 1. With 12 then 57 the best score was stored
        // second and has Id 2; with 57 then 12 it has Id 1.
        const QString id = stored.first() == 57 ? QStringLiteral("1") : QStringLiteral("2");
        // Niveau comes out as the two sizes given to append joined by an asterisk, and the
        // apostrophe in the name has to survive the trip through the table.
        QCOMPARE(shownRow(viewer, 0), (QStringList{id, "L'Ours", "Prénom", "57", "20*10"}));
        QCOMPARE(viewer->MaGrille->currentIndex().row(), 0);
    }
}

// Checks that the menu entry opens one viewer at most and that asking again refreshes it; once it
// is closed, the next request has to build another.
void TestScoresDialogBox::consultTwiceKeepsOneViewer()
{
    append(QStringLiteral("A"), 10);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *first = windowOf<ScoresDialogBox>();
    QVERIFY(first);
    append(QStringLiteral("B"), 20);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    QCOMPARE(windowOf<ScoresDialogBox>(), first);
    QCOMPARE(shownScores(first), (QList<qint64>{20, 10}));  // listed again by the second call

    int viewers = 0;
    // The product of the cast and the visibility is a bool, so each visible viewer adds one and
    // any other window adds zero.
    for (QWidget *w : QApplication::topLevelWidgets())
        viewers += qobject_cast<ScoresDialogBox *>(w) && w->isVisible();
    QCOMPARE(viewers, 1);

    // Closed, it is gone; the next display is a new viewer.
    first->close();
    // From here on, first points to a deleted window. The new viewer is looked up by type and not
    // compared with first, since a new object may well get the old address.
    flushDeletes();
    QVERIFY(!windowOf<ScoresDialogBox>());
    ScoresDialogBox::showModeless(m_scene.owner.get());
    QVERIFY(windowOf<ScoresDialogBox>());
    QCOMPARE(shownScores(windowOf<ScoresDialogBox>()), (QList<qint64>{20, 10}));
}

// Without an owner the viewer stands on no window and is centred on the screen.
void TestScoresDialogBox::viewerWithoutOwner()
{
    append(QStringLiteral("A"), 10);
    ScoresDialogBox::showModeless(nullptr);
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    // The native window handle and a settled frame are needed below, and both are there once the
    // window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(shownScores(viewer), (QList<qint64>{10}));
    QVERIFY(!viewer->windowHandle()->transientParent());
    QVERIFY(viewer->screen());
    // Compared exactly, unlike the centring on an owner: the frame is counted in, and the
    // reference is the part of the screen that task bars and panels leave free.
    QCOMPARE(viewer->frameGeometry().center(), viewer->screen()->availableGeometry().center());
}

// One click has to empty the table and close the viewer, without asking the player to confirm.
void TestScoresDialogBox::resetButtonEmptiesAndCloses()
{
    append(QStringLiteral("A"), 10);
    append(QStringLiteral("B"), 20);
    ScriptedMessageBoxes boxes;
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QTest::mouseClick(viewer->ResetButton, Qt::LeftButton);
    // The file is read before the deletion is carried out, so the rows are gone by the end of the
    // click itself and not as a result of the window's destruction.
    QVERIFY(storedRows(m_scene.work->file()).isEmpty());
    flushDeletes();
    QVERIFY(!windowOf<ScoresDialogBox>());
    QVERIFY(boxes.shown.isEmpty());  // no question asked

    // Opening on the emptied table has to work like any other opening, with a grid that has no
    // rows.
    ScoresDialogBox::showModeless(m_scene.owner.get());
    QVERIFY(windowOf<ScoresDialogBox>());
    QCOMPARE(shownScores(windowOf<ScoresDialogBox>()), QList<qint64>{});
}

void TestScoresDialogBox::menuReset_data()
{
    QTest::addColumn<bool>("viewerOpen");
    QTest::newRow("viewer closed") << false;
    QTest::newRow("viewer open") << true;
}

// The reset from the menu needs no viewer: it works on the table directly, and takes down a viewer
// that happens to be open.
void TestScoresDialogBox::menuReset()
{
    QFETCH(bool, viewerOpen);
    append(QStringLiteral("A"), 10);
    if (viewerOpen) {
        ScoresDialogBox::showModeless(m_scene.owner.get());
        QVERIFY(windowOf<ScoresDialogBox>());
    }
    ScriptedMessageBoxes boxes;
    ScoresDialogBox::resetScores(m_scene.owner.get());
    flushDeletes();
    QVERIFY(storedRows(m_scene.work->file()).isEmpty());
    QVERIFY(!windowOf<ScoresDialogBox>());
    QVERIFY(boxes.shown.isEmpty());
    // Looks at windows of every type, since a reset should neither open anything nor leave
    // anything behind; the owner is the only one allowed to be visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!(w->isVisible() && w != m_scene.owner.get()));
}

// The focus column holds the object names that findChild looks up, so renaming a control breaks
// these rows. Escape closes nothing, whichever control has the focus, although a QDialog would
// close on it by default.
void TestScoresDialogBox::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("clears");

    QTest::newRow("Escape on OK") << "OKButton" << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Escape in the grid") << "MaGrille" << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Escape on reset") << "ResetButton" << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Return on OK") << "OKButton" << int(Qt::Key_Return) << true << false;
    QTest::newRow("keypad Enter on OK") << "OKButton" << int(Qt::Key_Enter) << true << false;
    QTest::newRow("Space on OK") << "OKButton" << int(Qt::Key_Space) << true << false;
    QTest::newRow("Return in the grid") << "MaGrille" << int(Qt::Key_Return) << false << false;
    // The only row where both happen: the key presses the focused reset button, which clears the
    // table and closes the viewer.
    QTest::newRow("Return on reset") << "ResetButton" << int(Qt::Key_Return) << true << true;
}

void TestScoresDialogBox::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(bool, clears);

    append(QStringLiteral("A"), 10);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    // The guarded pointer turns null when the viewer is deleted, which is how the test learns that
    // the key closed it.
    QPointer<ScoresDialogBox> viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    // Focus set in a window that is not active does not become the application's focus widget, and
    // the key would then have no target.
    QVERIFY(QTest::qWaitForWindowActive(viewer.data()));
    QWidget *target = viewer->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    flushDeletes();
    QCOMPARE(viewer.isNull(), closes);
    if (!closes)
        QVERIFY(viewer->isVisible());
    // One row was stored, so an empty file can only mean that the key cleared it.
    QCOMPARE(storedRows(m_scene.work->file()).isEmpty(), clears);
}

void TestScoresDialogBox::listsAgainWhenUncoveredOrActivated_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("uncovered") << "expose";
    QTest::newRow("activated again") << "activation";
    QTest::newRow("shown again") << "show";
}

// The viewer does not watch the file: the row added behind its back must stay unseen until one of
// the triggers comes.
void TestScoresDialogBox::listsAgainWhenUncoveredOrActivated()
{
    QFETCH(QString, trigger);
    append(QStringLiteral("A"), 10);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    // A listing still queued here would run after the next row is stored, show it, and spoil the
    // check that the viewer does not know of it.
    QCoreApplication::processEvents();  // the listings the display asked for, run

    // Another copy of the game records a score meanwhile; the viewer does not
    // know until it is shown again.
    append(QStringLiteral("B"), 20);
    QCoreApplication::processEvents();
    QCOMPARE(shownScores(viewer), QList<qint64>{10});
    // With one row listed, the last row is also row 0. The final check then shows that the place
    // is kept by position: row 0 is current again, although a better score now stands there.
    viewer->Source->moveLast();

    // On an activation, one more score comes after the viewer lost the focus.
    relist(viewer, trigger, m_scene.owner.get(), [] { append(QStringLiteral("C"), 30); });
    if (QTest::currentTestFailed())
        return;
    // Only the activation runs the lambda that stores 30. Seeing 30 proves that the table is read
    // when the viewer gets the focus back, not when it loses it.
    const QList<qint64> expected = trigger == "activation" ? QList<qint64>{30, 20, 10} : QList<qint64>{20, 10};
    // The trigger only asks for a listing, which runs later from the event loop, so the comparison
    // is retried.
    QTRY_COMPARE(shownScores(viewer), expected);
    QCOMPARE(viewer->MaGrille->currentIndex().row(), 0);
}

void TestScoresDialogBox::navigationBarMovesTheCurrentRow()
{
    for (int score : {30, 20, 10})
        append(QStringLiteral("N"), score);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    RecordBar *bar = viewer->Source;
    QCOMPARE(viewer->MaGrille->currentIndex().row(), 0);

    // Each pair is a button and the row expected after its click. The steps form one walk, each
    // starting where the one before ended: from row 0 to 1, 2, 2, 1, 0, 0 and 2.
    const QList<std::pair<QToolButton *, int>> steps{
        {bar->nextButton(), 1},     {bar->nextButton(), 2},  {bar->nextButton(), 2},  // stays on the last
        {bar->previousButton(), 1}, {bar->firstButton(), 0}, {bar->previousButton(), 0},  // stays on the first
        {bar->lastButton(), 2},
    };
    for (const auto &[button, row] : steps) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(viewer->MaGrille->currentIndex().row(), row);
    }
    QCOMPARE(viewer->focusWidget(), viewer->OKButton);  // the bar took no focus
}

// Four triggers by two changes make eight cases. The append case lists 1000 + 1 = 1001 rows; the
// shrink case leaves the three rows stored after the reset.
void TestScoresDialogBox::relistingKeepsThePlace_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("change");  // what another copy did meanwhile
    QTest::addColumn<int>("rows");        // listed after the change
    QTest::addColumn<bool>("placeKept");  // false: as near as the rows allow

    for (const char *trigger : {"expose", "activation", "show", "consult"}) {
        QTest::addRow("%s after a better score keeps the row and the scroll", trigger) << trigger << "append" << 1001 << true;
        QTest::addRow("%s after a reset and three scores ends on the last row", trigger) << trigger << "shrink" << 3 << false;
    }
}

// On the last of 1,000 rows, the player sees the table listed again (the
// viewer uncovered, activated, shown again, consulted again from the menu):
// the new rows show and the place is kept.
void TestScoresDialogBox::relistingKeepsThePlace()
{
    QFETCH(QString, trigger);
    QFETCH(QString, change);
    QFETCH(int, rows);
    QFETCH(bool, placeKept);

    // Rows straight into the file, as another copy of the game would have
    // left them: scores 999 down to 0.
    makeScoreFile(m_scene.work->file(), 1000, QStringLiteral("'Nom ' || (x - 1), 'Prénom', x - 1, '20*10'"));
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QCoreApplication::processEvents();  // the listings the display asked for, run
    // Going through the bar moves the current row and the scroll position together, and these are
    // the two things a new listing must keep.
    QTest::mouseClick(viewer->Source->lastButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QScrollBar *scroll = viewer->MaGrille->verticalScrollBar();
    QCOMPARE(viewer->MaGrille->currentIndex().row(), 999);
    const int top = scroll->value();
    // Makes sure that the grid did scroll to its end; with a scroll position of 0, the comparison
    // after the new listing would prove nothing.
    QVERIFY(top > 900);

    if (change == "append") {
        // 5000 beats 999, so the new row enters at row 0 and pushes the others down by one. Row
        // 999, which held score 0, then holds score 1: what is kept is the row number, not the
        // record.
        append(QStringLiteral("Meilleur"), 5000);
    } else {
        QVERIFY(ScoreStore().ClearScores());
        for (int score : {3, 2, 1})
            append(QStringLiteral("Après"), score);
    }

    relist(viewer, trigger, m_scene.owner.get());
    // relist can fail inside a helper without ending this test, so the failure is picked up here
    // before more is checked.
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(viewer->MaGrille->model()->rowCount(), rows);
    // The row count may match before the current row and the scroll are settled, so what is still
    // queued is run first.
    QCoreApplication::processEvents();
    if (placeKept) {
        QCOMPARE(shownRow(viewer, 0)[1], QStringLiteral("Meilleur"));
        QCOMPARE(viewer->MaGrille->currentIndex().row(), 999);
        QCOMPARE(scroll->value(), top);
    } else {
        // Row 999 no longer exists, so the nearest one left is taken: with 3 rows, row 2. All
        // three fit in the grid, which brings the scroll back to 0.
        QCOMPARE(viewer->MaGrille->currentIndex().row(), rows - 1);
        QCOMPARE(scroll->value(), 0);
    }
    // The highlight has to go along with the current row; a model listed anew could leave a
    // current row that is not selected.
    QVERIFY(viewer->MaGrille->selectionModel()->isRowSelected(viewer->MaGrille->currentIndex().row(), QModelIndex()));
}

// Without a window manager the viewer's activation may come only after the
// player's first step, and lists the table again: the step stays.
void TestScoresDialogBox::firstStepAfterOpeningIsKept()
{
    for (int score : {30, 20, 10})
        append(QStringLiteral("N"), score);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // With these out of the way, the only listing that can still run after the click is the one
    // the late activation asks for.
    QCoreApplication::processEvents();  // the listings the display asked for, run
    QTest::mouseClick(viewer->Source->nextButton(), Qt::LeftButton);
    QCOMPARE(viewer->MaGrille->currentIndex().row(), 1);
    QEvent activated(QEvent::WindowActivate);  // as the window system sends it, late
    QCoreApplication::sendEvent(viewer, &activated);
    QCoreApplication::processEvents();  // the listing it asked for, run
    // A listing that went back to the first row, as at opening, would give 0 here and undo the
    // player's step.
    QCOMPARE(viewer->MaGrille->currentIndex().row(), 1);
}

// Covers a value that is cut and one that fits, for both the level and the name. The side is used
// for both dimensions of the board, so 100 shows as "100*100".
void TestScoresDialogBox::cutValuesShowWholeInATooltip_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tip");  // empty: no tooltip

    QTest::newRow("the level of a 100 x 100 board") << "A" << 100 << 4 << "100*100";
    QTest::newRow("the level of a 20 x 20 board fits") << "A" << 20 << 4 << "";
    QTest::newRow("a short name fits") << "Dupont" << 20 << 1 << "";
    QTest::newRow("a long name") << "Dupont-Lefèvre de la Tour" << 20 << 1 << "Dupont-Lefèvre de la Tour";
}

void TestScoresDialogBox::cutValuesShowWholeInATooltip()
{
    QFETCH(QString, nom);
    QFETCH(int, side);
    QFETCH(int, column);
    QFETCH(QString, tip);

    ScoreStore store;
    QVERIFY(store.AppendScore(nom, QStringLiteral("Jean"), 5, Integer(side), Integer(side)));
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QModelIndex index = viewer->MaGrille->model()->index(0, column);
    // isCut is asked directly as well, so a failure tells whether the measuring or the tooltip is
    // at fault.
    QCOMPARE(viewer->isCut(index), !tip.isEmpty());

    QWidget *viewport = viewer->MaGrille->viewport();
    const QPoint at = viewer->MaGrille->visualRect(index).center();
    // The event goes to the viewport because that is where an item view takes its tooltip events,
    // with the position in the viewport's own coordinates and on the screen.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    if (tip.isEmpty())
        QVERIFY(!QToolTip::isVisible());
    else
        QTRY_COMPARE(QToolTip::text(), tip);
    // The tooltip is shared by the whole application; left up, it would be seen by the next case,
    // which may expect none.
    QToolTip::hideText();

    // The columns keep their designed widths.
    const QList<int> widths{495, 1035, 1095, 705, 720};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(viewer->MaGrille->horizontalHeader()->sectionSize(c), twips::toPixels(widths[c], twips::perPixel(viewer)));
}

// A file written by another program with names of megabytes: the viewer opens
// and paints, each cell with a bounded start of its text.
void TestScoresDialogBox::hugeStoredNamesShowBounded()
{
    // 1 << 20 is 1,048,576 and 10 << 20 is ten times that. Both texts appear once as a name and
    // once as a first name, so both columns are tried with both sizes.
    const QString mega = longText(1 << 20);
    const QString tenMega = longText(10 << 20);
    // The scores 9, 8 and 7 fix the order of the rows, which the checks below address by number.
    makeScoreFile(m_scene.work->file(), {{mega, tenMega, 9, QStringLiteral("20*10")},
                                         {tenMega, mega, 8, QStringLiteral("20*10")},
                                         {QStringLiteral("Court"), QString(), 7, QStringLiteral("20*10")}});
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // Grabbing the window makes it paint, cells included, so the huge texts go through the drawing
    // and not only through the model.
    QVERIFY(!viewer->grab().isNull());
    const QAbstractItemModel *model = viewer->MaGrille->model();
    // The bound is 255 characters and an ellipsis, 256 in all. A short text such as "Court" comes
    // through as it is, without the ellipsis.
    QCOMPARE(model->index(0, 1).data().toString(), mega.left(255) + QStringLiteral("…"));
    QCOMPARE(model->index(1, 2).data().toString(), mega.left(255) + QStringLiteral("…"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Court"));
    QVERIFY(viewer->isCut(model->index(0, 1)));

    // Its tooltip shows the same bounded start.
    QWidget *viewport = viewer->MaGrille->viewport();
    const QPoint at = viewer->MaGrille->visualRect(model->index(1, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    QTRY_COMPARE(QToolTip::text(), tenMega.left(255) + QStringLiteral("…"));
    QToolTip::hideText();
}

// Two kinds of file by three ways in make six cases. The lead depends on the way in, read or
// erased, and the reason on the file.
void TestScoresDialogBox::unusableFileIsReported_data()
{
    QTest::addColumn<QString>("file");   // what lies under the score file's name
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("reason");
    // A table named Scores that lacks our columns (NoTable): told even while
    // it holds no row, where the viewer would otherwise open empty without a
    // word.
    for (const char *file : {"text", "empty foreign table"}) {
        const QString reason = QLatin1String(file) == QLatin1String("text") ? NotOurs : NoTable;
        QTest::addRow("%s, consult", file) << file << "consult" << "Les scores n'ont pas pu être lus" << reason;
        QTest::addRow("%s, modal display", file) << file << "modal" << "Les scores n'ont pas pu être lus" << reason;
        QTest::addRow("%s, menu reset", file) << file << "reset" << "Les scores n'ont pas pu être effacés" << reason;
    }
}

void TestScoresDialogBox::unusableFileIsReported()
{
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QString, lead);
    QFETCH(QString, reason);
    if (file == "text") {
        writeFile(m_scene.work->file(), "Ceci n'est pas une base de scores.\n");
    } else {
        // The connection is closed at the end of this block, before the bytes are read for the
        // later comparison.
        Db db(m_scene.work->file());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY, Nom TEXT, Points INTEGER)")));
    }
    const QByteArray foreign = bytesOf(m_scene.work->file());

    ScriptedMessageBoxes boxes;
    bool viewerOpened = false;
    // Set before the entry point is called, because a modal viewer would block that call and leave
    // nothing after it to close the window.
    whenReady(m_scene.scope.get(), [] { return windowOf<ScoresDialogBox>() != nullptr; },
              [&] {
                  viewerOpened = true;
                  windowOf<ScoresDialogBox>()->close();
              },
              1000, false);
    if (entry == "consult")
        ScoresDialogBox::showModeless(m_scene.owner.get());
    else if (entry == "modal")
        ScoresDialogBox::showModal(m_scene.owner.get());
    else
        ScoresDialogBox::resetScores(m_scene.owner.get());

    // A modal viewer would have held the call until the watch closed it; a
    // modeless one would be open now.
    QVERIFY(!viewerOpened);
    QVERIFY(!windowOf<ScoresDialogBox>());
    // One message for each attempt, with the owner as its parent since no viewer is there to carry
    // it.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Vorandel"));
    QCOMPARE(boxes.shown[0].parent, m_scene.owner.get());
    QVERIFY2(boxes.shown[0].text.startsWith(lead), qPrintable(boxes.shown[0].text));
    QVERIFY(boxes.shown[0].text.contains(QDir::toNativeSeparators(m_scene.work->file())));
    QVERIFY2(boxes.shown[0].text.endsWith(QStringLiteral(" : ") + reason + QLatin1Char('.')), qPrintable(boxes.shown[0].text));
    // Holds for the reset as well: a file that is not a usable score table is left byte for byte
    // as it was.
    QCOMPARE(bytesOf(m_scene.work->file()), foreign);
}

void TestScoresDialogBox::failedResetKeepsTheViewerOpen()
{
    append(QStringLiteral("A"), 10);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    QPointer<ScoresDialogBox> viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer.data()));

    // Another copy of the game holds the file while the player resets.
    Db locker(m_scene.work->file());
    // An exclusive SQLite transaction keeps the other connections from writing, so the reset meets
    // a locked file.
    QVERIFY(locker.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    ScriptedMessageBoxes boxes;
    QTest::mouseClick(viewer->ResetButton, Qt::LeftButton);
    // The lock is let go before the stored rows are read back, as that reading needs the file too.
    QVERIFY(locker.exec(QStringLiteral("ROLLBACK")));
    // If the reset had closed the viewer, its deletion would only be pending; carrying it out
    // makes the guarded pointer below tell the truth.
    flushDeletes();

    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(boxes.shown.size(), 1);  // one message for one failure
    QVERIFY2(boxes.shown[0].text.startsWith(QStringLiteral("Les scores n'ont pas pu être effacés")),
             qPrintable(boxes.shown[0].text));
    // The French reason in the text; the engine's own words only in the details.
    QVERIFY2(boxes.shown[0].text.endsWith(QStringLiteral(" : il est utilisé par un autre programme.")),
             qPrintable(boxes.shown[0].text));
    // The engine's wording is kept for whoever looks into the cause, while the main text has to
    // stay free of it.
    QVERIFY2(boxes.shown[0].details.contains(QStringLiteral("database is locked")), qPrintable(boxes.shown[0].details));
    QVERIFY(!boxes.shown[0].text.contains(QStringLiteral("database")));
    QCOMPARE(storedRows(m_scene.work->file()).size(), 1);

    viewer->activateWindow();
    QTRY_COMPARE(shownScores(viewer), QList<qint64>{10});  // the row is still there, and shown
}

void TestScoresDialogBox::modalViewerAfterScore()
{
    append(QStringLiteral("A"), 10);
    append(QStringLiteral("B"), 57);
    // A failing QVERIFY in the lambda would only leave the lambda, and the viewer would stay open
    // and hold showModal. The conditions are gathered in a flag, and judged once the call has
    // returned.
    bool checked = false;
    whenReady(m_scene.scope.get(), [] { return windowOf<ScoresDialogBox>() && windowOf<ScoresDialogBox>()->isVisible(); },
              [&] {
                  ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
                  checked = viewer->isModal() && QApplication::activeModalWidget() == viewer
                            && viewer->parentWidget() == m_scene.owner.get()
                            && shownScores(viewer) == QList<qint64>{57, 10};
                  // This click is what ends the modal loop and lets showModal return.
                  QTest::mouseClick(viewer->OKButton, Qt::LeftButton);
              });
    ScoresDialogBox::showModal(m_scene.owner.get());
    QVERIFY(checked);
    QVERIFY(!windowOf<ScoresDialogBox>());  // deleted when it closed
}

// A modeless viewer that is already open serves a modal request as well: it is listed again and
// stays modeless, and no second window comes up to block the caller.
void TestScoresDialogBox::modalRequestWhileOpenWithoutModality()
{
    append(QStringLiteral("A"), 10);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    append(QStringLiteral("B"), 20);

    bool blocked = false;
    // A precaution: should a modal window appear after all, it is closed here, so the test fails
    // on the flag instead of waiting inside showModal.
    whenReady(m_scene.scope.get(), [] { return QApplication::activeModalWidget() != nullptr; },
              [&] {
                  blocked = true;
                  QApplication::activeModalWidget()->close();
              },
              1000, false);
    ScoresDialogBox::showModal(m_scene.owner.get());  // returns at once
    QVERIFY(!blocked);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(windowOf<ScoresDialogBox>(), viewer);
    QVERIFY(!viewer->isModal());
    QCOMPARE(shownScores(viewer), (QList<qint64>{20, 10}));
}

void TestScoresDialogBox::keepsTheProgramRunningAfterTheMainWindowCloses()
{
    // The scene's own window has to go, or it could count as a window still open besides the main
    // one and the viewer.
    m_scene.owner.reset();
    QMainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ScoresDialogBox::showModeless(&main);
    QPointer<ScoresDialogBox> viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);

    int lastWindowClosed = 0;
    bool runningAfterMainClosed = false;
    // The lambda writes to a local variable while qApp outlives this test, hence the disconnect
    // after the loop.
    auto counter = connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++lastWindowClosed; });
    QTimer closeMain, closeViewer, giveUp;
    for (QTimer *t : {&closeMain, &closeViewer, &giveUp})
        t->setSingleShot(true);
    connect(&closeMain, &QTimer::timeout, [&] { main.close(); });
    connect(&closeViewer, &QTimer::timeout, [&] {
        // Sampled 300 ms after the loop starts, when the main window is long closed: the viewer
        // alone must have kept lastWindowClosed from being emitted.
        runningAfterMainClosed = !main.isVisible() && lastWindowClosed == 0;
        if (viewer)
            viewer->close();
    });
    // Ends the loop after 5 seconds if nothing else did; its status of 1 then fails the comparison
    // with 0 below.
    connect(&giveUp, &QTimer::timeout, [] { qApp->exit(1); });
    closeMain.start(0);
    closeViewer.start(300);
    giveUp.start(5000);

    // The setting belongs to the whole application, so it is put back for the tests that follow.
    const bool quitBefore = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    const int status = QApplication::exec();  // ends when the last window has closed
    QApplication::setQuitOnLastWindowClosed(quitBefore);
    disconnect(counter);

    QVERIFY(runningAfterMainClosed);
    QCOMPARE(status, 0);
    // Exactly one emission: none when the main window closed, one when the viewer did.
    QCOMPARE(lastWindowClosed, 1);
}

// How long it takes is the benchmark's to measure, against a small table.
void TestScoresDialogBox::largeTableListsWhole()
{
    makeScoreFile(m_scene.work->file(), 100000, QStringLiteral("'Nom ' || x, 'Prénom', (x * 7919) % 30000, '20*10'"));
    ScoresDialogBox::showModeless(m_scene.owner.get());
    ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // Called directly for its result: true means that the table was read, here a second time after
    // the listing done at opening.
    QVERIFY(viewer->refresh());
    // The count is taken without asking the model to fetch more, so the rows must be there in full
    // and not by portions.
    QCOMPARE(viewer->MaGrille->model()->rowCount(), 100000);
    // 7919 and 30000 have no common factor, so 30000 rows in a run take every score from 0 to
    // 29999 once. 100,000 rows hold three full runs and more, which puts 29999 first and 0 last.
    QCOMPARE(viewer->MaGrille->model()->index(0, 3).data().toInt(), 29999);
    QCOMPARE(viewer->MaGrille->model()->index(99999, 3).data().toInt(), 0);
}

// Another copy of the game holds the file, in the middle of a transaction,
// while the player comes back to the viewer again and again: one message
// says so, and the rows shown stay. Once that copy is gone, the next
// activation lists the table as its last commit left it.
void TestScoresDialogBox::fileHeldByAnotherCopyIsReportedOnce()
{
    append(QStringLiteral("A"), 10);
    append(QStringLiteral("B"), 20);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    QPointer<ScoresDialogBox> viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer.data()));

    // A real second process, and not a second connection as in failedResetKeepsTheViewerOpen,
    // because it has to die in the middle of its transaction.
    QProcess holder;
    // Declared after the process, so it runs before the process object is destroyed, and on the
    // early returns too.
    const auto endHolder = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    QVERIFY(startHolder(holder, QStringLiteral(SCORE_WRITER), m_scene.work->path(), QStringLiteral("Autre")));

    ScriptedMessageBoxes boxes;
    QWidget other;
    other.show();
    const auto comeBack = [&] {
        turnAwayAndBack(other, viewer.data());
        QCoreApplication::processEvents();  // the listing the activation asked for, run
    };
    // The first return brings the message and the next two must add none. The rows read before the
    // file was held stay listed throughout.
    for (int activation = 0; activation < 3; ++activation) {
        comeBack();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(shownScores(viewer), (QList<qint64>{20, 10}));
    }
    QCOMPARE(boxes.shown[0].parent, viewer.data());
    QVERIFY2(boxes.shown[0].text.endsWith(QStringLiteral(" : il est utilisé par un autre programme.")),
             qPrintable(boxes.shown[0].text));

    // Killed and not asked to end, so its transaction is never committed; none of its rows may
    // turn up in the last listing.
    holder.kill();
    // The file stays held until the process is really gone, so the row below must not be stored
    // before that.
    QVERIFY(holder.waitForFinished(30000));
    append(QStringLiteral("C"), 30);  // plays the dead copy's journal back first
    comeBack();
    QCOMPARE(shownScores(viewer), (QList<qint64>{30, 20, 10}));
    // The listing that worked adds no message: the count is still that of the first failure.
    QCOMPARE(boxes.shown.size(), 1);
}

// The scores are on a server that stops while the viewer is open: listing
// again says so once, naming the server, and the rows shown stay; the reset
// changes nothing and the viewer stays open. Once the server is back, the
// next listing shows the table again.
void TestScoresDialogBox::serverDownKeepsTheRowsShown()
{
    PgServer server;
    QString why;
    QVERIFY2(server.start(false, &why), qPrintable(why));
    GameSettings settings;
    // From here on, append and the viewer work on the server's table instead of the file in the
    // work folder.
    settings.setServer(server.conninfo());
    append(QStringLiteral("A"), 10);
    append(QStringLiteral("B"), 30);
    ScoresDialogBox::showModeless(m_scene.owner.get());
    QPointer<ScoresDialogBox> viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer.data()));
    QCOMPARE(shownScores(viewer), (QList<qint64>{30, 10}));

    ScriptedMessageBoxes boxes;
    server.stop();
    // Taken from the same connection text the settings were given, so the name in the message can
    // be compared without writing it out here.
    const QString place = ServerSetting::fromText(server.conninfo()).displayName();
    relist(viewer, QStringLiteral("activation"), m_scene.owner.get());
    QTRY_COMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text,
             QStringLiteral("Les scores n'ont pas pu être lus sur le serveur « %1 » : la connexion a échoué (il est "
                            "arrêté, injoignable ou en train de redémarrer, ou il a refusé l'identification).")
                 .arg(place));
    QCOMPARE(shownScores(viewer), (QList<qint64>{30, 10}));
    // B was stored second, so it has Id 2, and it stands first with its score of 30. The whole row
    // is checked to show that the failed listing blanked nothing.
    QCOMPARE(shownRow(viewer, 0), (QStringList{"2", "B", "Prénom", "30", "20*10"}));

    QTest::mouseClick(viewer->ResetButton, Qt::LeftButton);
    QVERIFY(viewer && viewer->isVisible());
    // The failed reset has a message of its own, even though the player has already been told that
    // the scores could not be read.
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY2(boxes.shown[1].text.startsWith(QStringLiteral("Les scores n'ont pas pu être effacés sur le serveur « %1 »").arg(place)),
             qPrintable(boxes.shown[1].text));

    QVERIFY(server.startAgain());
    append(QStringLiteral("C"), 20);
    relist(viewer, QStringLiteral("activation"), m_scene.owner.get());
    // 20 falls between the two scores already there, so the order shows that the table was read
    // and sorted again, and not merely added to.
    QTRY_COMPARE(shownScores(viewer), (QList<qint64>{30, 20, 10}));
    // The viewer and the connection are let go before the server stops, so that neither is left
    // facing a server that has gone.
    viewer->close();
    flushDeletes();
    ScoreServer::disconnect();
    server.stop();
}

// Supplies the main function, with the application object that the windows need. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestScoresDialogBox)
#include "tst_scoresdialogbox.moc"
