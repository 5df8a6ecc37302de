// SPDX-License-Identifier: GPL-3.0-or-later
#include "scorefixture.h"

#include "support/captions.h"
#include "support/pgserver.h"
#include "support/recordingfield.h"
#include "support/scripted.h"
#include "support/windows.h"
#include "platform/twips.h"
#include "scores/identification.h"
#include "scores/scoresdialogbox.h"
#include "scores/scoreserver.h"
#include "scores/scorestore.h"
#include "scores/serversetting.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace scorefixture;

namespace {

// The numbers of a game that has just ended; the rules are not played here.
class EndedGame : public RecordingField
{
public:
    // Only the three numbers that the dialog's score record is made from are set. EndedGame(57,
    // 40, 25), for instance, ends up as a stored row with Score 57 and Niveau "40*25", width
    // first.
    EndedGame(Integer score, Integer width, Integer height)
    {
        Score = score;
        AreaWidth = width;
        AreaHeight = height;
    }
};

// What the test saw of the viewer that OK opened.
struct ViewerSeen
{
    // The defaults describe a viewer that never appeared. Only the action armed by
    // watchForModalViewer() changes them, so a test can check `shown` for a viewer that must not
    // open as well as for one that must.
    bool shown = false;
    bool modal = false;
    bool identificationGone = false;
    QStringList firstRow;
};

// Closes a viewer opened modally once the test has looked at it.
void watchForModalViewer(QObject *scope, ViewerSeen &seen)
{
    // A modal viewer holds its caller until it is closed, so the look at it has to come from the
    // event loop, and this has to be armed before OK is pressed. The watch gives up after about
    // three seconds without a warning, because in the tests that cancel or fail no viewer is
    // expected.
    whenReady(scope, [] { return windowOf<ScoresDialogBox>() && windowOf<ScoresDialogBox>()->isVisible(); },
              [&seen] {
                  ScoresDialogBox *viewer = windowOf<ScoresDialogBox>();
                  // A closed dialog may still exist while its deletion is pending. Running the
                  // deletions first lets `identificationGone` tell a dialog that is gone from one
                  // that is still there behind the viewer.
                  flushDeletes();
                  seen.shown = true;
                  seen.modal = QApplication::activeModalWidget() == viewer;
                  seen.identificationGone = windowOf<Identification>() == nullptr;
                  seen.firstRow = shownRow(viewer, 0);
                  // Comes last, since it ends the viewer's modal loop and with it the wait in
                  // Identification::run(); everything wanted from the viewer has been copied into
                  // `seen` by then.
                  viewer->close();
              },
              3000, false);
}

bool isOpen()
{
    // Looks the window up afresh at each call, so it can serve as a whenReady() condition from
    // before run() has created the dialog. It holds only once the dialog is also visible and can
    // take input.
    return windowOf<Identification>() && windowOf<Identification>()->isVisible();
}

// Types the names into the dialog's boxes, as a player does.
void typeNames(Identification *dialog, const QString &nom, const QString &prenom)
{
    // The key events go to each box directly, whichever has the focus. An empty string sends no
    // key, so that box stays as it was.
    QTest::keyClicks(dialog->nomTA, nom);
    QTest::keyClicks(dialog->prenomTA, prenom);
}

// What the dialog's boxes hold: the name, then the first name.
QStringList namesIn(const Identification *dialog)
{
    return {dialog->nomTA->text(), dialog->prenomTA->text()};
}

} // namespace

// Identification::run() returns only when the dialog has ended, so each test first arms a
// whenReady() action, then calls run(). The action works the dialog from inside its event loop,
// notes what it sees in the test's local variables and makes sure that the dialog ends; the checks
// mostly follow after run() has returned. A failing QVERIFY in the action would leave it early,
// with the dialog still open and run() still waiting.
class TestIdentification : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowAndControls();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs the test once
    // for each row, with init() and cleanup() around every run.
    void captionsShowWhole_data();
    void captionsShowWhole();
    void namesStopAtTheLongestStored_data();
    void namesStopAtTheLongestStored();
    void endings_data();
    void endings();
    void nextGameStartsWithEmptyBoxes();
    void failedAppendKeepsTheNames();
    void fileInUseKeepsTheNamesForAnotherTry();
    void viewerAlreadyOpenWithoutModality();
    void serverStoppedWhileTheDialogIsOpen();

private:
    // Filled by init() and emptied by cleanup(), so each test, and each row of a data-driven one,
    // starts with its own working directory and thus without scores from the one before.
    DialogScene m_scene;
};

void TestIdentification::init()
{
    // A failure here keeps the test function from running, as its dialogs would have no owner
    // window on screen.
    QVERIFY(m_scene.setUp());
}

void TestIdentification::cleanup()
{
    // The watches must go first. Their actions refer to local variables of the test function,
    // which has returned by now, and flushDeletes() below processes events, so a timer still
    // running could fire into them.
    m_scene.scope.reset();
    if (ScoresDialogBox *viewer = windowOf<ScoresDialogBox>())
        viewer->close();
    flushDeletes();
    // Checked while the owner window still exists. Destroying the owner would take its child
    // dialogs with it, and a dialog left open by a test would go unnoticed.
    QVERIFY(!windowOf<Identification>());
    QVERIFY(!windowOf<ScoresDialogBox>());
    m_scene.tearDown();
}

void TestIdentification::windowAndControls()
{
    EndedGame game(5, 20, 10);
    // Tells a dialog that passed the checks from one that was never looked at, in which case none
    // of the checks below would have run.
    bool looked = false;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        looked = true;
        // QVERIFY and QCOMPARE return from the function they stand in when they fail. In a lambda
        // of their own they leave only that lambda, so Cancel is still clicked below and run() can
        // return.
        auto check = [&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Identification"));
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->parentWidget(), m_scene.owner.get());
            const Qt::WindowFlags flags = dialog->windowFlags();
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            // Equal minimum and maximum sizes mean that the player cannot resize the dialog.
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            QCOMPARE(dialog->Frame1->title(), QStringLiteral("Identification"));
            // The captions and their boxes lie in the frame, each box beside its caption.
            QVERIFY(dialog->Frame1->isAncestorOf(dialog->Label3));
            QVERIFY(dialog->Frame1->isAncestorOf(dialog->Label4));
            QCOMPARE(dialog->nomTA->parentWidget(), dialog->Label3->parentWidget());
            QCOMPARE(dialog->prenomTA->parentWidget(), dialog->Label4->parentWidget());
            QCOMPARE(dialog->Label3->text(), QStringLiteral("Entrez votre nom :"));
            QCOMPARE(dialog->Label4->text(), QStringLiteral("Entrez votre prénom :"));
            QCOMPARE(dialog->OKButton->text(), QStringLiteral("OK"));
            QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Cancel"));
            // Assistive technology announces each box with its own label.
            QCOMPARE(QAccessible::queryAccessibleInterface(dialog->nomTA)->text(QAccessible::Name), dialog->Label3->text());
            QCOMPARE(QAccessible::queryAccessibleInterface(dialog->prenomTA)->text(QAccessible::Name), dialog->Label4->text());
            // ... and is labelled by that caption alone, not by the frame's title too.
            for (const auto &[box, label] : {std::pair{dialog->nomTA, dialog->Label3}, std::pair{dialog->prenomTA, dialog->Label4}}) {
                QStringList labels;
                const auto relations = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
                for (const auto &relation : relations)
                    labels << relation.first->text(QAccessible::Name);
                QCOMPARE(labels, QStringList{label->text()});
            }
            QVERIFY(dialog->OKButton->isDefault());
            QVERIFY(!dialog->CancelButton->isDefault());
            QVERIFY(dialog->nomTA->text().isEmpty());
            QVERIFY(dialog->prenomTA->text().isEmpty());
            QCOMPARE(dialog->nomTA->maxLength(), 255);
            QCOMPARE(dialog->prenomTA->maxLength(), 255);
            // QWidget::focusWidget() gives the box that has the focus within the dialog even when
            // the window manager has not made the window active, so the check does not depend on
            // activation.
            QCOMPARE(dialog->focusWidget(), dialog->nomTA);
            QCOMPARE(tabChain(dialog), (QList<QWidget *>{dialog->nomTA, dialog->prenomTA, dialog->OKButton,
                                                         dialog->CancelButton}));
        };
        check();
        dialog->CancelButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    QVERIFY(looked);
}

void TestIdentification::captionsShowWhole_data()
{
    addCaptionFontRows();
}

// Run at scale 1, and again at scale 2 by a test of its own.
void TestIdentification::captionsShowWhole()
{
    QFETCH(int, pointSize);
    QFETCH(bool, asDesigned);
    ApplicationFont font(pointSize);
    EndedGame game(5, 20, 10);
    // Starts as a fault, so that the test fails if the action never runs; captionFault() must
    // replace it with an empty text.
    QString fault = QStringLiteral("not looked at");
    QRect nom, prenom, ok, cancel;
    QSize size;
    double tpp = 0;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        fault = captionFault(dialog, {{dialog->Label3, dialog->nomTA}, {dialog->Label4, dialog->prenomTA}},
                             {dialog->nomTA, dialog->prenomTA, dialog->OKButton, dialog->CancelButton});
        // The boxes' places in the dialog, as the buttons'.
        nom = QRect(dialog->nomTA->mapTo(dialog, QPoint(0, 0)), dialog->nomTA->size());
        prenom = QRect(dialog->prenomTA->mapTo(dialog, QPoint(0, 0)), dialog->prenomTA->size());
        ok = dialog->OKButton->geometry();
        cancel = dialog->CancelButton->geometry();
        // Sizes and places are copied out before Cancel is clicked, as the dialog is not to be
        // used once it has ended.
        size = dialog->size();
        // Taken from the dialog itself, so that the designed twips below are converted at the
        // scale the dialog was laid out with.
        tpp = twips::perPixel(dialog);
        dialog->CancelButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    font.restore();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The boxes and buttons keep their designed sizes and rows; only how far
    // right they sit follows the captions.
    QCOMPARE(nom.size(), twips::size(2295, 375, tpp));
    QCOMPARE(ok.size(), twips::size(1215, 375, tpp));
    QCOMPARE(prenom.x(), nom.x());
    QCOMPARE(cancel.x(), ok.x());
    QCOMPARE(nom.y(), twips::toPixels(240, tpp));
    QCOMPARE(prenom.y(), twips::toPixels(720, tpp));
    // The gap between box and button is the difference of two converted positions, not a converted
    // gap, so that it is rounded as the positions are. At 15 twips per pixel the button starts at
    // 4440 / 15 = 296 and the box covers pixels 136 to 288, as QRect::right() is the last pixel
    // inside; the gap is 8.
    QCOMPARE(ok.x() - nom.right(), twips::toPixels(4440, tpp) - twips::rect(2040, 0, 2295, 0, tpp).right());
    // Only for these rows must the whole layout match the design to the pixel; in the others the
    // column of boxes may have moved right to make room for wider captions.
    if (asDesigned) {
        QCOMPARE(size, twips::size(6030, 1320, tpp));
        QCOMPARE(nom, twips::rect(2040, 240, 2295, 375, tpp));
        QCOMPARE(cancel, twips::rect(4440, 720, 1215, 375, tpp));
    }
}

void TestIdentification::namesStopAtTheLongestStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");  // where the text goes in an empty box; -1: pasted over "ab"
    QTest::addColumn<QString>("kept");

    // One unit short of the limit of 255, which QLineEdit counts in UTF-16 units. The emoji below
    // takes two of them, a surrogate pair.
    const QString a254(254, QLatin1Char('a'));
    const QString smile = QStringLiteral("😀");
    QTest::newRow("a megabyte pasted keeps the first 255 characters")
        << QString(1 << 20, QLatin1Char('x')) << 0 << QString(255, QLatin1Char('x'));
    QTest::newRow("255 characters go in whole") << QString(255, QLatin1Char('y')) << 0 << QString(255, QLatin1Char('y'));
    // 254 + 2 = 256 units, one too many: a plain cut at 255 would keep the first half of the pair,
    // so the whole character has to go and 254 units remain.
    QTest::newRow("a character cut in two at the limit is left out") << a254 + smile << 0 << a254;
    // 253 + 2 = 255 units, exactly the limit, so nothing is cut.
    QTest::newRow("a character that fits whole stays") << QString(253, QLatin1Char('a')) + smile << 0
                                                       << QString(253, QLatin1Char('a')) + smile;
    // The box already holds "ab", which leaves room for 253 units between the two letters. The 252
    // letters fit, and the 253rd unit would be half of the first emoji, so it is dropped: 1 + 252
    // + 1 = 254 units are kept.
    QTest::newRow("a cut inside the text leaves no half character")
        << QString(252, QLatin1Char('c')) + smile + smile << -1 << QStringLiteral("a") + QString(252, QLatin1Char('c')) + QStringLiteral("b");
}

void TestIdentification::namesStopAtTheLongestStored()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, kept);

    EndedGame game(5, 20, 10);
    QString nom, prenom;
    // No row expects -1, so an action that never ran cannot pass the cursor check.
    int cursorAfter = -1;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        for (QLineEdit *box : {dialog->nomTA, dialog->prenomTA}) {
            if (cursor < 0) {
                // setText() leaves the cursor at the end; it is moved to between the two letters
                // so that the text goes into the middle.
                box->setText(QStringLiteral("ab"));
                box->setCursorPosition(1);
            }
            box->insert(typed);  // as a paste puts it in
        }
        nom = dialog->nomTA->text();
        prenom = dialog->prenomTA->text();
        cursorAfter = dialog->prenomTA->cursorPosition();
        dialog->CancelButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    QCOMPARE(nom, kept);
    QCOMPARE(prenom, kept);
    // The cursor must stand right after what was really inserted. In an empty box that is the end
    // of the text; in the "ab" case it is before the final "b", at 254 - 1 = 253.
    QCOMPARE(cursorAfter, cursor < 0 ? kept.size() - 1 : kept.size());
}

void TestIdentification::endings_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    // Compared as text in endings(). A value that matches none of the names there is taken as the
    // close box, so a new ending needs a branch of its own.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("stored");

    // The apostrophe would end a quoted text in SQL, so this row also shows that a name is stored
    // as typed.
    QTest::newRow("OK clicked") << "L'Ours" << "Petit" << "click OK" << true;
    // Empty names are no reason to refuse a score: the row is stored with two empty texts.
    QTest::newRow("OK with both boxes empty") << "" << "" << "click OK" << true;
    QTest::newRow("Enter in the family name") << "Dupont" << "" << "Enter in nomTA" << true;
    QTest::newRow("Enter in the first name") << "Dupont" << "Jean" << "Enter in prenomTA" << true;
    QTest::newRow("Enter on Cancel") << "Dupont" << "Jean" << "Enter on CancelButton" << false;
    QTest::newRow("Cancel clicked") << "Dupont" << "Jean" << "click Cancel" << false;
    QTest::newRow("close box") << "Dupont" << "Jean" << "close box" << false;
}

void TestIdentification::endings()
{
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(QString, ending);
    QFETCH(bool, stored);

    EndedGame game(57, 40, 25);
    // In place before run(), so that a message box shown by any ending is recorded; none is
    // expected here.
    ScriptedMessageBoxes boxes;
    ViewerSeen seen;
    bool escapeIgnored = false;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        typeNames(dialog, nom, prenom);
        // Escape first, whatever the ending: it must leave the dialog open.
        QTest::keyClick(dialog->nomTA, Qt::Key_Escape);
        escapeIgnored = dialog->isVisible();
        // Armed before the ending is played, because a modal viewer could hold the call that opens
        // it, and nothing after that call would run until the viewer was closed.
        watchForModalViewer(m_scene.scope.get(), seen);
        if (ending == "click OK") {
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        } else if (ending == "Enter in nomTA") {
            QTest::keyClick(dialog->nomTA, Qt::Key_Return);
        } else if (ending == "Enter in prenomTA") {
            // Key_Enter is the key of the numeric keypad and Key_Return that of the main keyboard;
            // between them the rows cover both.
            QTest::keyClick(dialog->prenomTA, Qt::Key_Enter);
        } else if (ending == "Enter on CancelButton") {
            dialog->activateWindow();
            // With the focus on Cancel, Enter must press Cancel and not OK, although OK is the
            // dialog's default button when it opens.
            dialog->CancelButton->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog->CancelButton, Qt::Key_Return);
        } else if (ending == "click Cancel") {
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        } else {
            QCloseEvent close;
            QCoreApplication::sendEvent(dialog->windowHandle(), &close);  // as the window manager does
        }
    });
    Identification::run(m_scene.owner.get(), game);
    // Runs the deletion of the closed dialog, without which windowOf<Identification>() could still
    // find it.
    flushDeletes();

    QVERIFY(escapeIgnored);
    QVERIFY(!windowOf<Identification>());
    QVERIFY(boxes.shown.isEmpty());
    // When nothing was stored there may be no score table at all. The query then fails and
    // Db::rows() gives an empty list, which is what the cancelled endings expect.
    const QList<QVariantList> rows = storedRows(m_scene.work->file());
    if (stored) {
        QCOMPARE(rows.size(), 1);
        // The Id is 1 because each row of the test has a fresh working directory.
        QCOMPARE(rows[0], (QVariantList{1, nom, prenom, 57, QStringLiteral("40*25")}));
        QVERIFY(seen.shown);
        QVERIFY(seen.modal);
        QVERIFY(seen.identificationGone);
        QCOMPARE(seen.firstRow, (QStringList{"1", nom, prenom, "57", "40*25"}));
    } else {
        QVERIFY(rows.isEmpty());
        QVERIFY(!seen.shown);  // a viewer would have shown before run() returned
    }
    QVERIFY(!windowOf<ScoresDialogBox>());
}

void TestIdentification::nextGameStartsWithEmptyBoxes()
{
    EndedGame game(3, 20, 10);
    ViewerSeen seen;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        typeNames(windowOf<Identification>(), QStringLiteral("Martin"), QStringLiteral("Paul"));
        watchForModalViewer(m_scene.scope.get(), seen);
        windowOf<Identification>()->OKButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    flushDeletes();
    // Shows that the first game really ended with a recorded score; otherwise the empty boxes of
    // the second dialog would prove nothing about names kept from a success.
    QVERIFY(seen.shown);

    // A value the boxes cannot give here, so that a second dialog that was never looked at fails
    // the comparison.
    QStringList boxes{"unset"};
    whenReady(m_scene.scope.get(), isOpen, [&] {
        boxes = namesIn(windowOf<Identification>());
        windowOf<Identification>()->CancelButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    QCOMPARE(boxes, (QStringList{"", ""}));
}

void TestIdentification::failedAppendKeepsTheNames()
{
    // Not an SQLite database, so the append has to fail. The bytes are kept to check at the end
    // that the failed attempt left the file exactly as it was.
    const QByteArray foreign("Pas une base de données.\n");
    writeFile(m_scene.work->file(), foreign);
    EndedGame game(12, 20, 10);
    ScriptedMessageBoxes boxes;
    ViewerSeen seen;
    QStringList afterFailure;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        typeNames(dialog, QStringLiteral("L'Ours"), QStringLiteral("Petit"));
        // No viewer should come, but if one did, this would record and close it, and the test
        // would fail instead of waiting in it.
        watchForModalViewer(m_scene.scope.get(), seen);
        dialog->OKButton->click();
        // Without this the names would be read from a dialog that has closed. If it has,
        // `afterFailure` stays empty and the comparison after run() fails.
        if (dialog->isVisible())
            afterFailure = namesIn(dialog);
        // The dialog is still open after the failure, and run() returns only once it is ended.
        dialog->CancelButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    flushDeletes();

    QCOMPARE(afterFailure, (QStringList{"L'Ours", "Petit"}));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Vorandel"));
    QVERIFY(boxes.shown[0].text.startsWith(leadOf(QStringLiteral("append")) + QDir::toNativeSeparators(m_scene.work->file())));
    QCOMPARE(bytesOf(m_scene.work->file()), foreign);
    QVERIFY(!seen.shown);  // a viewer would have shown before run() returned
    QVERIFY(!windowOf<ScoresDialogBox>());
}

// Another program holds the file when the player presses OK: the message
// says the file is in use, the dialog stays with the names, and OK pressed
// again once the file is free records them.
void TestIdentification::fileInUseKeepsTheNamesForAnotherTry()
{
    makeScoreFile(m_scene.work->file(), {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")}});
    // Held by pointer so that the action can close this connection while the dialog is open.
    auto locker = std::make_unique<Db>(m_scene.work->file());
    // The exclusive transaction keeps the game's connection from writing until the ROLLBACK below.
    QVERIFY(locker->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    EndedGame game(57, 40, 25);
    ScriptedMessageBoxes boxes;
    ViewerSeen seen;
    QStringList afterFailure;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        typeNames(dialog, QStringLiteral("L'Ours"), QStringLiteral("Petit"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        // The dialog should have stayed. If it closed, run() is ending anyway, and the empty
        // `afterFailure` makes the test fail.
        if (!dialog->isVisible())
            return;
        afterFailure = namesIn(dialog);
        // The lock has to be gone before the second press of OK, or the retry would fail like the
        // first attempt.
        locker->exec(QStringLiteral("ROLLBACK"));
        locker.reset();
        // Armed only for the second attempt, so that `seen` describes the viewer that follows the
        // successful retry.
        watchForModalViewer(m_scene.scope.get(), seen);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    Identification::run(m_scene.owner.get(), game);
    flushDeletes();

    QCOMPARE(afterFailure, (QStringList{"L'Ours", "Petit"}));
    // OK was pressed twice but only one message was shown, so the retry went through without any.
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY2(boxes.shown[0].text.startsWith(leadOf(QStringLiteral("append"))), qPrintable(boxes.shown[0].text));
    QVERIFY2(boxes.shown[0].text.endsWith(QStringLiteral(" : il est utilisé par un autre programme.")),
             qPrintable(boxes.shown[0].text));
    // The failed attempt left no row behind: the earlier score is untouched and the retry got the
    // next Id, 2.
    QCOMPARE(storedRows(m_scene.work->file()),
             (QList<QVariantList>{{1, QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")},
                                  {2, QStringLiteral("L'Ours"), QStringLiteral("Petit"), 57, QStringLiteral("40*25")}}));
    QVERIFY(seen.shown);
    QVERIFY(seen.identificationGone);
    QCOMPARE(seen.firstRow, (QStringList{"2", "L'Ours", "Petit", "57", "40*25"}));
}

void TestIdentification::viewerAlreadyOpenWithoutModality()
{
    {
        ScoreStore store;
        QVERIFY(store.AppendScore(QStringLiteral("Avant"), QStringLiteral("Moi"), 90, 20, 10));
    }
    ScoresDialogBox::showModeless(m_scene.owner.get());
    // A QPointer turns null when the viewer is deleted, so the checks below can tell that the same
    // viewer is still there and was not replaced.
    QPointer<ScoresDialogBox> viewer = windowOf<ScoresDialogBox>();
    QVERIFY(viewer);

    EndedGame game(120, 30, 16);
    bool blockedByViewer = false;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        QTest::keyClicks(windowOf<Identification>()->nomTA, QStringLiteral("Durand"));
        // A modal display of the open viewer would block here: the watch
        // closes it and notes the fault.
        whenReady(m_scene.scope.get(), [] { return QApplication::activeModalWidget() != nullptr; },
                  [&] {
                      blockedByViewer = true;
                      QApplication::activeModalWidget()->close();
                  },
                  1000, false);
        // Clicked in the same turn of the event loop in which the watch above was armed.
        // Identification is modal too, and a look taken before OK has closed it would mistake it
        // for a modal viewer.
        windowOf<Identification>()->OKButton->click();
    });
    Identification::run(m_scene.owner.get(), game);
    flushDeletes();

    // A modal viewer would have held run() until the watch closed it.
    QVERIFY(!blockedByViewer);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(viewer);
    QCOMPARE(windowOf<ScoresDialogBox>(), viewer.data());
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->isModal());
    // The viewer was opened with one row and nobody reopened it, so finding the new score in it
    // shows that OK brought the open window up to date. The first name, never typed, is shown as
    // an empty text.
    QCOMPARE(shownRow(viewer, 0), (QStringList{"2", "Durand", "", "120", "30*16"}));
    QCOMPARE(viewer->MaGrille->model()->rowCount(), 2);
}

// The scores are on a server, which stops while the player types: OK says
// so, naming the server, and the dialog stays open with the names as typed;
// once the server is back, OK records the score and the viewer lists it.
void TestIdentification::serverStoppedWhileTheDialogIsOpen()
{
    PgServer server;
    QString why;
    QVERIFY2(server.start(false, &why), qPrintable(why));
    GameSettings settings;
    // Set before run(), so that the dialog's append goes to the server and not to the working
    // directory's file.
    settings.setServer(server.conninfo());
    EndedGame game(77, 30, 16);
    ScriptedMessageBoxes boxes;
    ViewerSeen seen;
    bool openAfterFailure = false;
    QStringList namesAfterFailure;
    bool restarted = false;
    whenReady(m_scene.scope.get(), isOpen, [&] {
        Identification *dialog = windowOf<Identification>();
        typeNames(dialog, QStringLiteral("Reseau"), QStringLiteral("Coupe"));
        // Stopped only once the names are typed, so that the failure comes when OK is pressed and
        // not when the dialog opens.
        server.stop();
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        openAfterFailure = isOpen();
        namesAfterFailure = namesIn(dialog);
        // The outcome is noted here and checked after run(), as a failing check at this point
        // would skip the second OK and leave the dialog open.
        restarted = server.startAgain();
        watchForModalViewer(m_scene.scope.get(), seen);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    Identification::run(m_scene.owner.get(), game);
    flushDeletes();
    // Done ahead of the checks, since one that fails returns from the test and would skip it.
    ScoreServer::disconnect();

    QVERIFY(openAfterFailure);
    QCOMPARE(namesAfterFailure, (QStringList{"Reseau", "Coupe"}));
    QVERIFY(restarted);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Vorandel"));
    QCOMPARE(boxes.shown[0].text,
             QStringLiteral("Le score n'a pas pu être enregistré sur le serveur « %1 » : la connexion a échoué (il est "
                            "arrêté, injoignable ou en train de redémarrer, ou il a refusé l'identification).")
                 .arg(ServerSetting::fromText(server.conninfo()).displayName()));
    QVERIFY(seen.shown);
    QCOMPARE(seen.firstRow, (QStringList{"1", "Reseau", "Coupe", "77", "30*16"}));
    // Asks the server itself, not the game's classes. The single line shows that the failed
    // attempt and the retry together stored the score once.
    QCOMPARE(server.query(QStringLiteral("SELECT Id, Nom, Prenom, Score, Niveau FROM scores")),
             QStringLiteral("1|Reseau|Coupe|77|30*16"));
    QVERIFY(m_scene.work->entries().isEmpty());  // nothing went to a file instead
    server.stop();
}

// Supplies main(), which creates the application object and runs the private slots. The .moc file
// is included below because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same file.
QTEST_MAIN(TestIdentification)
#include "tst_identification.moc"
