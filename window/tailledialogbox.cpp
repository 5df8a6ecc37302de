// SPDX-License-Identifier: GPL-3.0-or-later
#include "tailledialogbox.h"

#include "vorandelform.h"

#include "platform/captionfit.h"
#include "platform/messagebox.h"
#include "platform/modaldialog.h"
#include "platform/placement.h"
#include "platform/titlebar.h"
#include "platform/twips.h"

#include <version.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TailleDialogBox::WidthError =
    QStringLiteral("La largeur doit être un nombre entier compris entre 1 et 100.");
const QString TailleDialogBox::HeightError =
    QStringLiteral("La hauteur doit être un nombre entier compris entre 1 et 100.");

void TailleDialogBox::showModal(VorandelForm *form)
{
    platform::runModal(new TailleDialogBox(form));
}

TailleDialogBox::TailleDialogBox(VorandelForm *form)
    : QDialog(form, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_form(form)
{
    setObjectName(QStringLiteral("TailleDialogBox"));
    setWindowTitle(QStringLiteral("Changer la taille de l'aire de jeu"));
    setModal(true);

    const double tpp = twips::perPixel(form);
    setFixedSize(twips::size(6030, 1365, tpp));

    Frame1 = new QGroupBox(QStringLiteral("Tailles"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips::rect(120, 120, 4335, 1095, tpp));

    // The captions and boxes stand on a plain panel over the whole frame:
    // assistive technology then names each box by its own caption alone
    // (a box whose parent is the frame would be labelled by the frame's
    // title too).
    auto *fields = new QWidget(Frame1);
    fields->setObjectName(QStringLiteral("Fields"));
    fields->setGeometry(Frame1->rect());

    Label1 = new QLabel(QStringLiteral("Veuillez saisir votre largeur"), fields);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::rect(240, 360, 2295, 375, tpp));

    WidthTextBox = new QLineEdit(QStringLiteral("40"), fields);
    WidthTextBox->setObjectName(QStringLiteral("WidthTextBox"));
    WidthTextBox->setGeometry(twips::rect(2640, 360, 1575, 285, tpp));

    Label2 = new QLabel(QStringLiteral("Veuillez saisir votre hauteur"), fields);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twips::rect(240, 720, 2175, 255, tpp));

    HeightTextBox = new QLineEdit(QStringLiteral("25"), fields);
    HeightTextBox->setObjectName(QStringLiteral("HeightTextBox"));
    HeightTextBox->setGeometry(twips::rect(2640, 720, 1575, 285, tpp));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips::rect(4680, 240, 1215, 375, tpp));
    OKButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(twips::rect(4680, 840, 1215, 375, tpp));

    // Every caption shows whole, clear of its box, in whatever font.
    fitCaptions(this, {Label1, Label2}, WidthTextBox->mapTo(this, QPoint(0, 0)).x(), twips::toPixels(120, tpp),
                {WidthTextBox, HeightTextBox, OKButton, CancelButton}, {Frame1, fields});

    // Each box is announced by assistive technology with its own label
    // (a label names the box it is the buddy of, on the same panel).
    Label1->setBuddy(WidthTextBox);
    Label2->setBuddy(HeightTextBox);

    // Frames and labels take no focus; the keyboard goes box, box, OK, Cancel.
    setTabOrder(WidthTextBox, HeightTextBox);
    setTabOrder(HeightTextBox, OKButton);
    setTabOrder(OKButton, CancelButton);

    // Escape and the close box reach reject(), as Cancel does.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });

    Form_Load();
    WidthTextBox->setFocus();
    platform::fitTitleBar(this);
    platform::centreOnOwner(this, form);
}

void TailleDialogBox::Form_Load()
{
    WidthTextBox->setText(QString::number(m_form->AreaWidth));
    HeightTextBox->setText(QString::number(m_form->AreaHeight));
}

std::optional<Integer> TailleDialogBox::convertSide(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    int value = 0;
    for (; i < t.size(); ++i) {
        const char16_t ch = t[i].unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        value = value * 10 + (ch - u'0');
        if (value > 100)  // no need to read on: too large either way
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < 1 || value > 100)
        return std::nullopt;
    return static_cast<Integer>(value);
}

void TailleDialogBox::refuse(QLineEdit *box, const QString &message)
{
    platform::inform(this, message, QString::fromUtf8(vorandel::AppTitle));
    box->setFocus();
    box->selectAll();
}

void TailleDialogBox::OKButton_Click()
{
    // Both texts are checked before anything changes: a size outside 1..100
    // never reaches the main window.
    const std::optional<Integer> width = convertSide(WidthTextBox->text());
    if (!width) {
        refuse(WidthTextBox, WidthError);
        return;
    }
    const std::optional<Integer> height = convertSide(HeightTextBox->text());
    if (!height) {
        refuse(HeightTextBox, HeightError);
        return;
    }
    m_form->OldAreaWidth = m_form->AreaWidth;
    m_form->OldAreaHeight = m_form->AreaHeight;
    m_form->AreaWidth = *width;
    m_form->AreaHeight = *height;
    m_form->ChangeSize();
    accept();
}
