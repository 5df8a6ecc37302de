#pragma once

#include <QWidget>

class MineField;
class VorandelForm;

// The main window's client area under the menu bar: the board is painted from
// its top-left corner, and every mouse release over it goes to the click rules.
class BoardArea : public QWidget
{
    Q_OBJECT
public:
    explicit BoardArea(VorandelForm *form);

    // Button code of the click rules for a Qt button: 1 left, 2 right,
    // 4 middle, 8 and 16 for the two extra buttons, 0 for anything else.
    static int buttonCode(Qt::MouseButton button);

    // The mine field shown, for what reads the board (its accessible view).
    const MineField &field() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    VorandelForm *m_form;
};
