// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/tailledialogbox.h"
#include "window/vorandelform.h"

#include "support/boardtext.h"
#include "support/mainwindowscene.h"
#include "support/captions.h"
#include "support/scripted.h"
#include "platform/twips.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the dialog that changes the board's size, from the conversion of a typed side to what the
// main window holds afterwards. Each test, and each data row, gets a main window of its own from
// init(). The tests that apply, refuse or cancel a size first end the running game, then note the
// count of random draws and, where nothing may change, the board's text, and compare them once the
// dialog has been answered. The draw count tells whether a new field was laid out, and the
// scripted message boxes tell what the player was told.
class tst_TailleDialogBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conversion_data();
    void conversion();
    void design();
    void captionsShowWhole_data();
    void captionsShowWhole();
    void loadShowsSizeInForce();
    void okApplies_data();
    void okApplies();
    void badTextStaysOpen_data();
    void badTextStaysOpen();
    void cancelKeepsEverything_data();
    void cancelKeepsEverything();

private:
    // The main window starts with a game running. Ending it puts the window between games, the
    // state in which these tests use the dialog.
    void endGame() { m_form->EndGame(); }
    QStringList layout() const;

    // The scene owns everything the three pointers below refer to. They hold good from init() to
    // cleanup() and must not be used once the scene is gone.
    std::unique_ptr<MainWindowScene> m_scene;
    ScriptedRandom *m_random = nullptr;
    ScriptedMessageBoxes *m_boxes = nullptr;
    VorandelForm *m_form = nullptr;
};

// QtTest calls this before every data row too, so a size applied by one row does not reach the
// next, and a row can count on the starting board of 20 by 10.
void tst_TailleDialogBox::init()
{
    m_scene = std::make_unique<MainWindowScene>();
    m_random = &m_scene->random;
    m_boxes = &m_scene->boxes;
    m_form = m_scene->form.get();
    // With the list emptied here, a test can ask for no message at all, or for exactly one,
    // without allowing for the start-up.
    m_boxes->shown.clear();  // the start-up's report of the missing tiles
}

void tst_TailleDialogBox::cleanup()
{
    m_scene.reset();
}

// The board as lines of text, taken before and after an action to show that the field stayed as it
// was.
QStringList tst_TailleDialogBox::layout() const
{
    return boardText(*m_form);
}

void tst_TailleDialogBox::conversion_data()
{
    QTest::addColumn<QString>("text");
    // Zero can stand for a refusal because no accepted side is zero: the sides run from 1 to 100.
    QTest::addColumn<int>("expected");  // 0: refused

    QTest::newRow("plain") << "15" << 15;
    QTest::newRow("blanks around") << " 15 " << 15;
    QTest::newRow("tabs around") << "\t42\t" << 42;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("sign then blanks inside is not a number") << "+ 7" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("smallest") << "1" << 1;
    QTest::newRow("largest") << "100" << 100;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "   " << 0;
    QTest::newRow("plus alone") << "+" << 0;
    QTest::newRow("minus alone") << "-" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("minus one") << "-1" << 0;
    QTest::newRow("101") << "101" << 0;
    // This row and the next two lie around the ends of a signed 16-bit number, -32768 to 32767.
    // They must be refused like 101, not wrapped round into the accepted range or ended by an
    // overflow.
    QTest::newRow("32767") << "32767" << 0;
    QTest::newRow("32768") << "32768" << 0;
    QTest::newRow("-32769") << "-32769" << 0;
    QTest::newRow("fraction with a point") << "1.5" << 0;
    QTest::newRow("fraction with a comma") << "1,5" << 0;
    QTest::newRow("whole number with a point") << "10.0" << 0;
    QTest::newRow("exponent") << "1e2" << 0;
    QTest::newRow("hexadecimal") << "0x10" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("digits then letters") << "12abc" << 0;
    QTest::newRow("two numbers") << "1 5" << 0;
    // Unicode counts these as decimal digits, and so does QChar::isDigit(), but a side is accepted
    // in the digits 0 to 9 alone.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << 0;
    QTest::newRow("full-width digits") << QString::fromUtf8("\uff11\uff12") << 0;
    QTest::newRow("superscript two") << QString::fromUtf8("\u00b2") << 0;
    // Length by itself decides nothing: a million nines are refused for their value, while a
    // million zeros before a 5 still give 5. The conversion has to get through such texts without
    // overflowing.
    QTest::newRow("a million digits") << QString(1000000, QLatin1Char('9')) << 0;
    QTest::newRow("a million zeros, then 5") << QString(1000000, QLatin1Char('0')) + "5" << 5;
    QTest::newRow("a million blanks around 9") << QString(500000, QLatin1Char(' ')) + "9" + QString(500000, QLatin1Char(' ')) << 9;
}

void tst_TailleDialogBox::conversion()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<Integer> value = TailleDialogBox::convertSide(text);
    // Checks presence before value, so a conversion that returned a number 0 for "0" would fail
    // here: it has a value where none is expected.
    QCOMPARE(value.has_value(), expected != 0);
    if (value)
        QCOMPARE(int(*value), expected);
}

void tst_TailleDialogBox::design()
{
    TailleDialogBox dialog(m_form);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Changer la taille de l'aire de jeu"));
    QCOMPARE(dialog.Frame1->title(), QStringLiteral("Tailles"));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Veuillez saisir votre largeur"));
    QCOMPARE(dialog.Label2->text(), QStringLiteral("Veuillez saisir votre hauteur"));
    QCOMPARE(dialog.OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.CancelButton->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.Frame1->isAncestorOf(dialog.WidthTextBox));
    QVERIFY(dialog.Frame1->isAncestorOf(dialog.HeightTextBox));
    // okApplies() relies on this: Enter in a text box reaches OK because OK is the default button.
    QVERIFY(dialog.OKButton->isDefault());
    QCOMPARE(dialog.WidthTextBox->maxLength(), 32767);  // the toolkit's largest: no limit of ours
    // Assistive technology announces each box with its own label, not the frame's caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.WidthTextBox)->text(QAccessible::Name), dialog.Label1->text());
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.HeightTextBox)->text(QAccessible::Name), dialog.Label2->text());
    // Each is labelled by its caption and by nothing else.
    for (const auto &[box, label] : {std::pair{dialog.WidthTextBox, dialog.Label1}, std::pair{dialog.HeightTextBox, dialog.Label2}}) {
        // The whole list of labels is compared, so a second label, such as the frame's caption,
        // fails the test even when the right one is there.
        QStringList labels;
        const auto relations = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
        for (const auto &relation : relations)
            labels << relation.first->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{label->text()});
    }

    dialog.show();
    // QApplication::focusWidget() is null until a window of the program is active, and the loop
    // below sends its keys to that widget.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.WidthTextBox);
    QList<QWidget *> chain;
    // Notes the focused widget, then presses Tab, four times over. The fourth press leaves the
    // last button, and the check after the list shows that the focus comes round to the width box.
    for (int i = 0; i < 4; ++i) {
        chain << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(chain, (QList<QWidget *>{dialog.WidthTextBox, dialog.HeightTextBox, dialog.OKButton, dialog.CancelButton}));
    QCOMPARE(QApplication::focusWidget(), dialog.WidthTextBox);
}

void tst_TailleDialogBox::captionsShowWhole_data()
{
    addCaptionFontRows();
}

// Run at scale 1, and again at scale 2 by a test of its own.
void tst_TailleDialogBox::captionsShowWhole()
{
    QFETCH(int, pointSize);
    QFETCH(bool, asDesigned);
    ApplicationFont font(pointSize);
    // Built while the row's font is in force. The font is put back right after, so the
    // measurements that follow are of a dialog already laid out.
    auto dialog = std::make_unique<TailleDialogBox>(m_form);
    font.restore();
    const double tpp = twips::perPixel(m_form);
    // An empty string means no fault was found; otherwise the text says what is wrong and becomes
    // the failure message. Each caption is paired with the box it belongs to.
    const QString fault = captionFault(dialog.get(), {{dialog->Label1, dialog->WidthTextBox}, {dialog->Label2, dialog->HeightTextBox}},
                                       {dialog->Frame1, dialog->OKButton, dialog->CancelButton});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(captionFault(dialog.get(), {}, {dialog->WidthTextBox, dialog->HeightTextBox}).isEmpty(), "a box leaves the window");
    // geometry() is in the coordinates of the box's parent and contentsRect() in those of the
    // frame, so the two can be compared as long as the box is a direct child of the frame.
    QVERIFY(dialog->Frame1->contentsRect().contains(dialog->WidthTextBox->geometry()));
    QVERIFY(dialog->Frame1->contentsRect().contains(dialog->HeightTextBox->geometry()));
    // The boxes and buttons keep their designed sizes and rows; only how far
    // right they sit follows the captions.
    QCOMPARE(dialog->WidthTextBox->size(), twips::size(1575, 285, tpp));
    QCOMPARE(dialog->HeightTextBox->x(), dialog->WidthTextBox->x());
    QCOMPARE(dialog->OKButton->size(), twips::size(1215, 375, tpp));
    QCOMPARE(dialog->CancelButton->x(), dialog->OKButton->x());
    QCOMPARE(dialog->WidthTextBox->y(), twips::toPixels(360, tpp));
    QCOMPARE(dialog->HeightTextBox->y(), twips::toPixels(720, tpp));
    // Exact places are asked for just in the rows that say so; in the others, wider captions may
    // push the boxes and buttons to the right.
    if (asDesigned) {
        QCOMPARE(dialog->size(), twips::size(6030, 1365, tpp));
        QCOMPARE(dialog->WidthTextBox->geometry(), twips::rect(2640, 360, 1575, 285, tpp));
        QCOMPARE(dialog->HeightTextBox->geometry(), twips::rect(2640, 720, 1575, 285, tpp));
        QCOMPARE(dialog->OKButton->geometry(), twips::rect(4680, 240, 1215, 375, tpp));
        QCOMPARE(dialog->CancelButton->geometry(), twips::rect(4680, 840, 1215, 375, tpp));
    }
}

void tst_TailleDialogBox::loadShowsSizeInForce()
{
    endGame();
    {
        // The inner block destroys the first dialog before the second is built, so what the second
        // shows can come only from the size the program kept.
        TailleDialogBox dialog(m_form);
        QCOMPARE(dialog.WidthTextBox->text(), QStringLiteral("20"));
        QCOMPARE(dialog.HeightTextBox->text(), QStringLiteral("10"));
        dialog.WidthTextBox->setText("33");
        // The blanks must not come back: the second dialog shows "44", the number that was applied
        // and not the text as typed.
        dialog.HeightTextBox->setText(" 44 ");
        dialog.OKButton->click();
    }
    TailleDialogBox again(m_form);
    QCOMPARE(again.WidthTextBox->text(), QStringLiteral("33"));
    QCOMPARE(again.HeightTextBox->text(), QStringLiteral("44"));
}

void tst_TailleDialogBox::okApplies_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("unchanged still lays out anew") << "20" << "10" << 20 << 10;
    QTest::newRow("blanks around 15") << " 15 " << "8" << 15 << 8;
    QTest::newRow("largest board") << "100" << "100" << 100 << 100;
    QTest::newRow("smallest board") << "1" << "1" << 1 << 1;
}

void tst_TailleDialogBox::okApplies()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, w);
    QFETCH(int, h);

    endGame();
    // The window has drawn numbers for its first field already, so the test looks at the
    // difference and not at the count itself.
    const int draws = m_random->draws;
    TailleDialogBox dialog(m_form);
    dialog.WidthTextBox->setText(width);
    dialog.HeightTextBox->setText(height);
    // The dialog has to be showing, since QDialog answers Enter by clicking a default button that
    // is visible.
    dialog.show();
    QTest::keyClick(dialog.HeightTextBox, Qt::Key_Return);  // Enter presses OK

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(m_form->AreaWidth), w);
    QCOMPARE(int(m_form->AreaHeight), h);
    QCOMPARE(int(m_form->OldAreaWidth), w);
    QCOMPARE(int(m_form->OldAreaHeight), h);
    // One draw for each cell: 15 by 8 makes 120. In the unchanged row the 200 new draws are what
    // shows that the field was laid out again, as the size itself tells nothing.
    QCOMPARE(m_random->draws - draws, w * h);  // a new field was laid out
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());  // still between games
    QVERIFY(m_boxes->shown.isEmpty());
}

void tst_TailleDialogBox::badTextStaysOpen_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("widthFocused");

    QTest::newRow("empty width") << "" << "10" << TailleDialogBox::WidthError << true;
    QTest::newRow("zero width") << "0" << "10" << TailleDialogBox::WidthError << true;
    QTest::newRow("101 height") << "20" << "101" << TailleDialogBox::HeightError << false;
    QTest::newRow("negative height") << "20" << "-3" << TailleDialogBox::HeightError << false;
    QTest::newRow("fraction width") << "12.5" << "10" << TailleDialogBox::WidthError << true;
    // The messages must equal a list of one, so with both texts bad the player hears about the
    // width and not about the height as well.
    QTest::newRow("both bad: width first") << "x" << "y" << TailleDialogBox::WidthError << true;
    // This number is past 32 bits too, so it must not be cut down to something that fits.
    QTest::newRow("beyond 16 bits") << "20" << "99999999999" << TailleDialogBox::HeightError << false;
}

void tst_TailleDialogBox::badTextStaysOpen()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, message);
    QFETCH(bool, widthFocused);

    endGame();
    const QStringList field = layout();
    const int draws = m_random->draws;
    TailleDialogBox dialog(m_form);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.WidthTextBox->setText(width);
    dialog.HeightTextBox->setText(height);
    dialog.OKButton->click();

    QCOMPARE(m_boxes->texts(), QStringList{message});
    QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Vorandel"));
    QVERIFY(dialog.isVisible());
    // The focus goes to the box whose text was refused, ready for the correction.
    QCOMPARE(QApplication::focusWidget(), widthFocused ? dialog.WidthTextBox : dialog.HeightTextBox);
    QCOMPARE(int(m_form->AreaWidth), 20);
    QCOMPARE(int(m_form->AreaHeight), 10);
    QCOMPARE(int(m_form->OldAreaWidth), 20);
    // The text alone would miss a new field that happened to look the same; the unchanged draw
    // count rules that out.
    QCOMPARE(m_random->draws, draws);
    QCOMPARE(layout(), field);

    // Corrected, it goes through.
    dialog.WidthTextBox->setText("30");
    // The same dialog is used again, so a refusal must leave it able to accept the next answer.
    dialog.HeightTextBox->setText("12");
    dialog.OKButton->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(m_form->AreaWidth), 30);
    QCOMPARE(int(m_form->AreaHeight), 12);
}

void tst_TailleDialogBox::cancelKeepsEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void tst_TailleDialogBox::cancelKeepsEverything()
{
    QFETCH(QString, how);
    endGame();
    const QStringList field = layout();
    // Applying a size can resize the main window, so its size is kept for comparison along with
    // the field.
    const QSize size = m_form->size();
    const int draws = m_random->draws;

    TailleDialogBox dialog(m_form);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // A width that OK would accept, so that what keeps the board at 20 is the cancelling and not a
    // refusal.
    dialog.WidthTextBox->setText("50");
    if (how == "cancel")
        dialog.CancelButton->click();
    else if (how == "escape")
        QTest::keyClick(dialog.WidthTextBox, Qt::Key_Escape);
    else
        dialog.close();

    QVERIFY(!dialog.isVisible());
    // A new QDialog already has the result 0, which is Rejected, so it is the check above that
    // shows the dialog was really closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(int(m_form->AreaWidth), 20);
    QCOMPARE(m_form->size(), size);
    QCOMPARE(m_random->draws, draws);
    QCOMPARE(layout(), field);
    QVERIFY(m_boxes->shown.isEmpty());
}

QTEST_MAIN(tst_TailleDialogBox)
#include "tst_tailledialogbox.moc"
