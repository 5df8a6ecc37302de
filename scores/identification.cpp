// SPDX-License-Identifier: GPL-3.0-or-later
#include "identification.h"

#include "scoresdialogbox.h"
#include "scorestore.h"

#include "field/minefield.h"
#include "platform/captionfit.h"
#include "platform/messagebox.h"
#include "platform/modaldialog.h"
#include "platform/placement.h"
#include "platform/titlebar.h"
#include "platform/twips.h"

#include <version.h>

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Identification::Identification(QWidget *owner, const MineField &game)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_game(game)
{
    setWindowTitle(QStringLiteral("Identification"));
    setSizeGripEnabled(false);

    const double tpp = twips::perPixel(this);
    setFixedSize(twips::size(6030, 1320, tpp));

    Frame1 = new QGroupBox(QStringLiteral("Identification"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips::rect(120, 0, 5775, 1215, tpp));

    // The captions and boxes stand on a plain panel over the whole frame:
    // assistive technology then names each box by its own caption alone, the
    // caption being the box's buddy on the same panel (a box whose parent is
    // the frame would be labelled by the frame's title too, and a caption in
    // another widget than its box labels nothing).
    auto *fields = new QWidget(Frame1);
    fields->setObjectName(QStringLiteral("Fields"));
    fields->setGeometry(Frame1->rect());

    Label3 = new QLabel(QStringLiteral("Entrez votre nom :"), fields);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(twips::rect(240, 360, 1455, 255, tpp));

    Label4 = new QLabel(QStringLiteral("Entrez votre prénom :"), fields);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(twips::rect(240, 840, 1695, 255, tpp));

    // The boxes are placed in the dialog's coordinates, as designed.
    nomTA = new QLineEdit(fields);
    nomTA->setObjectName(QStringLiteral("nomTA"));
    nomTA->setGeometry(twips::rect(2040, 240, 2295, 375, tpp).translated(-Frame1->pos()));

    prenomTA = new QLineEdit(fields);
    prenomTA->setObjectName(QStringLiteral("prenomTA"));
    prenomTA->setGeometry(twips::rect(2040, 720, 2295, 375, tpp).translated(-Frame1->pos()));

    Label3->setBuddy(nomTA);
    Label4->setBuddy(prenomTA);

    // A name is at most MaxNameLength characters, as a text column of the
    // score file holds: a longer paste is cut before the box lays it out.
    for (QLineEdit *box : {nomTA, prenomTA}) {
        box->setMaxLength(MaxNameLength);
        connect(box, &QLineEdit::textChanged, box, [box] { dropHalfCharacters(box); });
    }

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips::rect(4440, 240, 1215, 375, tpp));
    OKButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(twips::rect(4440, 720, 1215, 375, tpp));

    // Every caption shows whole, clear of its box, in whatever font.
    fitCaptions(this, {Label3, Label4}, nomTA->mapTo(this, QPoint(0, 0)).x(), twips::toPixels(120, tpp),
                {nomTA, prenomTA, OKButton, CancelButton}, {Frame1, fields});

    Frame1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(nomTA, prenomTA);
    setTabOrder(prenomTA, OKButton);
    setTabOrder(OKButton, CancelButton);
    nomTA->setFocus();
    platform::fitTitleBar(this);
    platform::centreOnOwner(this, owner);

    connect(OKButton, &QPushButton::clicked, this, &Identification::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &Identification::CancelButton_Click);
}

void Identification::dropHalfCharacters(QLineEdit *box)
{
    // The box cuts a long insertion at its length, in UTF-16 units, even
    // between the two halves of a character outside the basic plane; such a
    // half is no character and is removed, the cursor kept in place.
    const QString text = box->text();
    QString whole;
    whole.reserve(text.size());
    int cursor = box->cursorPosition();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool pairStart = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool pairEnd = ch.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate();
        if (ch.isSurrogate() && !pairStart && !pairEnd) {
            if (i < box->cursorPosition())
                --cursor;
            continue;
        }
        whole.append(ch);
    }
    if (whole.size() == text.size())
        return;
    box->setText(whole);
    box->setCursorPosition(cursor);
}

void Identification::run(QWidget *owner, const MineField &game)
{
    // The dialog is gone once it has closed, before the viewer opens, and the
    // next game's dialog starts with two empty boxes.
    if (platform::runModal(new Identification(owner, game)) == QDialog::Accepted)
        ScoresDialogBox::showModal(owner);
}

void Identification::OKButton_Click()
{
    const QString nom = nomTA->text();
    const QString prenom = prenomTA->text();
    ScoreStore store;
    if (!store.AppendScore(nom, prenom, m_game.Score, m_game.AreaWidth, m_game.AreaHeight)) {
        // Nothing was stored: the dialog stays open with the names as
        // typed, so that the player can try again or give up with Cancel.
        platform::inform(this, store.errorMessage(), QString::fromUtf8(vorandel::AppTitle), store.errorDetails());
        return;
    }
    accept();
}

void Identification::CancelButton_Click()
{
    reject();
}

void Identification::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // Cancel is no cancel button: Escape leaves the dialog open
        return;
    }
    QDialog::keyPressEvent(event);
}
