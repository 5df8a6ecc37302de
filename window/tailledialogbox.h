// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types.h"

#include <QDialog>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VorandelForm;

// Lets the player set the board's width and height, between games.
class TailleDialogBox : public QDialog
{
    Q_OBJECT
public:
    // Builds a fresh dialog, shows it modally over the main window and
    // destroys it when it closes.
    static void showModal(VorandelForm *form);

    explicit TailleDialogBox(VorandelForm *form);

    // A board side typed by the player: blanks, an optional sign and decimal
    // digits, whose value lies in 1..100. Anything else gives nothing.
    static std::optional<Integer> convertSide(const QString &text);

    static const QString WidthError;
    static const QString HeightError;

    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *WidthTextBox = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *HeightTextBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void Form_Load();
    void OKButton_Click();
    // Says what is allowed and puts the focus on the box to correct.
    void refuse(QLineEdit *box, const QString &message);

    VorandelForm *m_form;
};
