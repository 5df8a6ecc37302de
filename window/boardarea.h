// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types.h"

#include <QString>
#include <QWidget>

#include <vector>

class MineField;
class TileSet;

// The board itself, one widget of the board's size from its top-left corner,
// shown inside the window's scrolling view. It paints the cells of the mine
// field that lie in the part being shown, and reports every mouse release
// over it as `released`, in twips from the board's top-left corner (the part
// scrolled out of view included); assistive technology asks for releases at
// the centre of a cell the same way (releaseAtCentre). A release let go over a part of the board
// out of view (on a scroll bar, say, after a press on the board) is none.
class BoardArea : public QWidget
{
    Q_OBJECT
public:
    BoardArea(const MineField &field, const TileSet &tiles, QWidget *parent = nullptr);

    // Button code of the click rules for a Qt button: 1 left, 2 right,
    // 4 middle, 8 and 16 for the two extra buttons, 0 for anything else.
    static int buttonCode(Qt::MouseButton button);

    // The mine field shown, for what reads the board (its accessible view).
    const MineField &field() const;

    double twipsPerPixel() const;
    // The board in use, in pixels: its columns and rows of cells.
    QSize boardSize() const;
    // Takes the size of the board in use (after a change of board size).
    void fitToBoard();

    // After the game has changed cells of the board: asks for the cells whose
    // look changed since the last request to be drawn again at the next frame
    // (the requests until then are answered together, by one paint of the
    // part that holds them), and has assistive technology told of the change.
    void scheduleRepaint();
    // The same for the whole board, whatever changed (after a new layout).
    void scheduleWholeRepaint();
    // Shows a tile at (x, y) twips over the board, until hideTile() and the
    // next paint of that place.
    void showTile(const QString &name, Single x, Single y);
    void hideTile();
    // The name of the tile that showTile() drew over the cell (column, row)
    // and that the board still shows there, or an empty name.
    QString tileShownOver(int column, int row) const;

    // The cell (column, row) in this widget's pixels, its edges rounded to
    // whole pixels as the painter draws them.
    QRect cellRect(int column, int row) const;
    // The part of the board that its view shows, in this widget's pixels:
    // empty while the board is hidden.
    QRect shownRect() const;
    // What assistive technology asks for a cell, told up as a mouse release
    // would be: a release of the button (a code of `released`) at the
    // cell's centre, and a scroll of the view that shows the cell whole.
    void releaseAtCentre(Integer button, int column, int row);
    void bringIntoView(int column, int row);

    QSize sizeHint() const override;

signals:
    void released(Integer button, Integer shift, Single x, Single y);
    // Asks the view to scroll until the rectangle (in this widget's pixels)
    // shows whole, or as much of it as the view can show.
    void inViewWanted(QRect rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Whether a point of this widget lies on the board but out of the view
    // that shows it (the parent widget).
    bool isHiddenPoint(QPointF at) const;
    // Where the overlay's tile stands, in pixels.
    QRect overlayRect() const;

    // Compares the cells with their look at the last request and asks the
    // toolkit to paint the part that holds those that changed.
    void settleRepaint();

    const MineField &m_field;
    const TileSet &m_tiles;
    bool m_settlePending = false;  // a repaint is asked for and its part not worked out yet
    bool m_wholePending = true;    // the next repaint is of the whole board
    // Each cell's look as of the last repaint asked for (its code, a covered
    // cell's whether bomb or not), column after column, and the board's size then.
    std::vector<Integer> m_shownLooks;
    int m_shownColumns = -1;
    int m_shownRows = -1;

    // The tile a losing click drew. It shows on the board only, until the
    // board is next redrawn by the game; the cell keeps its code.
    struct Overlay
    {
        bool shown = false;     // drawn by each paint
        bool onScreen = false;  // painted, and no paint has drawn over it since
        QString name;
        Single x = 0;
        Single y = 0;
    } m_overlay;
};
