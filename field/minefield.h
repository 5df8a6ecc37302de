// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types.h"

#include <QString>

#include <vector>

// The state of one game and its rules: the grid of cells, the board settings
// and counters, the layout of a new board, the neighbour count, the status text
// and the resolution of a mouse release.
//
// The class holds no widget. It reaches the screen through the hooks below,
// which the main window implements; a test implements them to record what
// the rules asked for and in which order.
class MineField
{
public:
    // Cell codes. The lowest bit is set exactly when the cell holds a bomb.
    static constexpr Integer CellOpen = 0;
    static constexpr Integer CellBomb = 1;
    static constexpr Integer CellFlagged = 3;
    static constexpr Integer CellSafe = 128;

    static constexpr int GridSize = 100;  // the grid is always 100 x 100 cells

    // Mouse buttons as the rules number them.
    static constexpr Integer LeftButton = 1;
    static constexpr Integer RightButton = 2;
    static constexpr Integer MiddleButton = 4;

    // Public state, read and written by the dialogs through the main window.
    Integer AreaWidth = 0;      // board width, in cells
    Integer AreaHeight = 0;     // board height, in cells
    Integer OldAreaWidth = 0;   // size before the last change
    Integer OldAreaHeight = 0;
    Integer ButtonWidth = 0;    // one cell, in twips
    Integer ButtonHeight = 0;
    Single BombRatio = 0;       // probability of a bomb per cell at layout
    Integer bombNumber = 0;     // bombs left to mark, as the status line shows it
    Integer toTest = 0;         // covered safe cells still to open
    Integer Score = 0;          // cells opened in this game

    virtual ~MineField() = default;

    // Lays out a new board of the current size and ratio, resets the counters,
    // asks for a repaint of the window and rewrites the status line.
    void InitArea();
    // True when cell (X, Y) holds a bomb, marked or not. 0 <= X, Y <= 99.
    bool IsABomb(const Integer &X, const Integer &Y) const;
    // Rewrites the status line from Score and bombNumber.
    void statusBar_Update();
    QString statusText() const;
    // The status text for the two counts, written out.
    static QString statusText(QStringView score, QStringView bombs);

    // The rules of one mouse release at (x, y) twips from the board's top-left
    // corner. x and y are overwritten with the column and row they fall in.
    void ClickCell(Integer button, Integer shift, Single &x, Single &y);

    // Read access for the painter and for tests.
    Integer cellCode(int column, int row) const { return Area[column][row]; }
    // Bombs among the neighbours of (column, row), a cell inside the board in use.
    Integer bombsAround(Integer column, Integer row) const;

    // Number of columns and rows of the grid actually in use: the board size,
    // kept inside the grid.
    int usedColumns() const { return AreaWidth < 0 ? 0 : AreaWidth > GridSize ? GridSize : AreaWidth; }
    int usedRows() const { return AreaHeight < 0 ? 0 : AreaHeight > GridSize ? GridSize : AreaHeight; }

protected:
    // --- what the rules ask of the window ---
    // Is a game in progress? (The window answers from its menu state.)
    virtual bool gameInProgress() const = 0;
    // Clear and redraw the whole window (after a new layout).
    virtual void repaintWindow() = 0;
    // Redraw every cell of the board over the current picture.
    virtual void PaintBoard() = 0;
    // Show the tile of the given name at (x, y) twips, on the window only.
    virtual void PaintTile(const QString &name, Single x, Single y) = 0;
    // Replace the status line's caption. `text` is the field's own buffer,
    // rewritten in place by the next call: keep a copy of it, not a reference.
    virtual void showStatus(const QString &text) = 0;
    // Sound the system beep.
    virtual void soundBeep() = 0;
    // Modal message box with OK only and the application's title.
    virtual void showMessage(const QString &text) = 0;
    // End the game (menus back to the state between games, and so on).
    virtual void EndGame() = 0;

    // For tests and tools that need to lay out a cell by hand.
    void setCellCode(int column, int row, Integer code) { Area[column][row] = code; }

private:
    void CountBombsAround(const Integer &x, const Integer &y, Integer &count) const;
    void RevealAround(Single &column, Single &row);

    // What a release of button does to cell (column, row), inside the board:
    // on an open cell it beeps; a left release opens the cell, or loses on a
    // bomb; a right release marks a bomb (winning once no safe cell is left
    // covered), or loses on a safe cell; any other button asks for a repaint.
    // A left release that opens a cell without bombs around returns true
    // instead of opening its neighbourhood itself: the caller then runs the
    // opening, and finishes the cell with finishOpenedCell().
    bool resolveRelease(Integer button, Integer column, Integer row);
    void finishOpenedCell();
    void lose(const QString &tile, Integer column, Integer row);

    // One cell of an opening under way: its neighbours from `next` (0..8) on
    // are still to be visited.
    struct OpeningFrame
    {
        Integer c;
        Integer r;
        int next;
    };

    Integer Area[GridSize][GridSize] = {};
    QString m_statusText;  // the last text given to showStatus, rewritten in place
    // The two counts the status text was written for (none while it is empty).
    Integer m_statusScore = 0;
    Integer m_statusBombs = 0;
    std::vector<OpeningFrame> m_openingWork;  // the cells of the opening under way
};
