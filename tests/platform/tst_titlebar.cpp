// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/titlebar.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

// Dialogs made wide enough for their titles where the toolkit draws the title
// bar: a dialog laid out by hand keeps its design, centred; a message box,
// which fixes its own size each time it shows, stays wide. (The title bars
// themselves are looked at under a compositor that leaves them to the
// toolkit, in tst_westonwindows, with what its minimise button does.)
class tst_TitleBar : public QObject
{
    Q_OBJECT

private slots:
    void designedDialogKeepsItsLayoutCentred();
    void messageBoxStaysWideEachTimeItShows();
    void wideEnoughDialogStaysAsIs_data();
    void wideEnoughDialogStaysAsIs();
    void titleNeedsRoomBesideTheButtons();
    void windowSystemTitleBarLeavesTheDesign();
};

namespace {
// A fixed-size dialog laid out by hand, as the game's dialogs are.
struct Designed
{
    QDialog dialog;
    QLabel *label;
    QPushButton *button;
    Designed()
    {
        dialog.setWindowTitle(QStringLiteral("Changer la taille de l'aire de jeu"));
        dialog.setFixedSize(300, 90);
        label = new QLabel(QStringLiteral("Veuillez saisir votre largeur"), &dialog);
        label->setGeometry(10, 20, 160, 20);
        button = new QPushButton(QStringLiteral("OK"), &dialog);
        button->setGeometry(210, 15, 80, 25);
    }
};
}

void tst_TitleBar::designedDialogKeepsItsLayoutCentred()
{
    Designed d;
    platform::widenDialog(&d.dialog, 400);
    QCOMPARE(d.dialog.size(), QSize(400, 90));
    QCOMPARE(d.dialog.minimumSize(), d.dialog.maximumSize());  // still of a fixed size
    // Every part moved by half the added width: the design, centred.
    QCOMPARE(d.label->geometry(), QRect(60, 20, 160, 20));
    QCOMPARE(d.button->geometry(), QRect(260, 15, 80, 25));

    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    QCOMPARE(d.dialog.size(), QSize(400, 90));
}

void tst_TitleBar::messageBoxStaysWideEachTimeItShows()
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Vorandel"));
    box.setText(QStringLiteral("Perdu"));
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const int natural = box.width();
    const int wanted = natural + 150;

    platform::widenDialog(&box, wanted);
    QTRY_COMPARE(box.width(), wanted);
    // The box lays itself out again as it shows: the width holds, and a
    // second widening replaces the first instead of adding to it.
    box.hide();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTRY_COMPARE(box.width(), wanted);
    platform::widenDialog(&box, wanted + 10);
    box.hide();
    box.show();
    QTRY_COMPARE(box.width(), wanted + 10);
    // Its text and button are laid out across the whole width.
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    QVERIFY(ok->geometry().right() > natural);
}

void tst_TitleBar::wideEnoughDialogStaysAsIs_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("a dialog laid out by hand") << false;
    QTest::newRow("a message box") << true;
}

void tst_TitleBar::wideEnoughDialogStaysAsIs()
{
    QFETCH(bool, messageBox);
    Designed d;
    QMessageBox box;
    box.setText(QStringLiteral("La largeur doit être un nombre entier compris entre 1 et 100."));
    QWidget *dialog = messageBox ? static_cast<QWidget *>(&box) : &d.dialog;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QSize before = dialog->size();
    const QRect button = d.button->geometry();

    platform::widenDialog(dialog, before.width() - 20);
    dialog->hide();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->size(), before);
    QCOMPARE(d.button->geometry(), button);
}

void tst_TitleBar::titleNeedsRoomBesideTheButtons()
{
    const QString title = QStringLiteral("Changer la taille de l'aire de jeu");
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    const int drawn = QFontMetrics(font).horizontalAdvance(title);
    const QMargins frame(3, 30, 3, 3);
    const int width = platform::wholeTitleWidth(title, frame);
    // The title, centred, with the three buttons (three times 18 pixels and
    // their spaces) on its right and as much again on its left.
    QVERIFY2(width >= drawn + 2 * (3 * 18 + 10) - frame.left() - frame.right(), qPrintable(QString::number(width)));
    QVERIFY(platform::wholeTitleWidth(title + QStringLiteral(" encore"), frame) > width);
    QCOMPARE(platform::wholeTitleWidth(title, QMargins(13, 30, 13, 3)), width - 20);
    QCOMPARE(platform::wholeTitleWidth(QString(), frame), 0);
}

// Where the window system draws the title bars (X11, this test's platform),
// the dialog keeps the size it was designed with, and its minimising.
void tst_TitleBar::windowSystemTitleBarLeavesTheDesign()
{
    Designed d;
    platform::fitTitleBar(&d.dialog);
    QVERIFY(!platform::toolkitDrawsTitleBar(&d.dialog));
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    QCOMPARE(d.dialog.size(), QSize(300, 90));
    QCOMPARE(d.label->geometry(), QRect(10, 20, 160, 20));
    // A dialog minimised there stays so: the window system gives it back.
    d.dialog.windowHandle()->setWindowState(Qt::WindowMinimized);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(d.dialog.windowHandle()->windowState(), Qt::WindowMinimized);
}

QTEST_MAIN(tst_TitleBar)
#include "tst_titlebar.moc"
