// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class MineField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks the player for a family name and a first name at the end of a game
// and records the game's score under them.
class Identification : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally over owner for the game that has just ended.
    // After OK has recorded the score, the score viewer is shown modally.
    // Returns once the dialog, and any viewer it opened, have closed.
    static void run(QWidget *owner, const MineField &game);

    // The longest name each box takes, in characters (UTF-16 units): the
    // longest text a text column of the score file holds.
    static constexpr int MaxNameLength = 255;

    QGroupBox *Frame1;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *nomTA;
    QLineEdit *prenomTA;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Identification(QWidget *owner, const MineField &game);

    void OKButton_Click();
    void CancelButton_Click();
    // Removes what a cut at the length limit left of a split character.
    static void dropHalfCharacters(QLineEdit *box);

    const MineField &m_game;
};
