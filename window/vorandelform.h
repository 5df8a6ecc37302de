// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/tileset.h"
#include "field/minefield.h"

#include <QMainWindow>
#include <QString>

class QAction;
class QMenu;
class BoardArea;
class BoardPane;
class SizeKeeper;
class StatusLabel;

// The main window: the board, its status line and menus, and the whole state
// of the game (the mine field it derives from). The dialogs it opens are
// handed what they need when they are shown.
class VorandelForm : public QMainWindow, public MineField
{
    Q_OBJECT
public:
    // Builds the window and runs the start-up sequence (Form_Load).
    explicit VorandelForm(QWidget *parent = nullptr);
    ~VorandelForm() override;

    // Fits the window to AreaWidth x AreaHeight cells and lays out a new
    // field. Both sides must lie within 0..100. A board that fits the screen
    // shows whole, one that does not scrolls inside a window that takes at
    // most the screen's available area; either way the status line shows
    // under the board, and a window that is shown stays on the screen.
    void ChangeSize();
    void NewGame();
    void EndGame() override;
    void LoadTiles();

    const TileSet &tiles() const { return m_tiles; }
    double twipsPerPixel() const;
    // The board widget, inside the scrolling view under the menu bar.
    BoardArea *boardArea() const { return m_board; }
    // The client area under the menu bar: the board's view and the status line.
    BoardPane *boardPane() const { return m_pane; }
    // The narrowest the window may be for the board in use: its menu bar in
    // one row, and the longest status text of the board in full.
    int minimumWindowWidth() const;

    // Menus and their entries.
    QMenu *JeuMenu = nullptr;
    QAction *NouvelleMenuItem = nullptr;
    QAction *FinirMenuItem = nullptr;
    QAction *TailleMenuItem = nullptr;
    QAction *QuitterMenuItem = nullptr;
    QMenu *meneNiveau = nullptr;
    QAction *EasyMenuItem = nullptr;
    QAction *NormalMenuItem = nullptr;
    QAction *HardMenuItem = nullptr;
    QMenu *Scores = nullptr;
    QAction *Consulter = nullptr;
    QAction *Zéro = nullptr;
    QMenu *AideMenu = nullptr;
    QAction *AProposMenuItem = nullptr;

    // The status line. (It hides QMainWindow::statusBar(), which the window does not use.)
    StatusLabel *statusBar = nullptr;

    static constexpr int StatusLineHeight = 255;  // twips
    static const QString QuitQuestion;

protected:
    // The close request: asks for confirmation whatever its cause.
    void closeEvent(QCloseEvent *event) override;

    // Hooks of the mine field.
    bool gameInProgress() const override;
    void repaintWindow() override;
    void PaintBoard() override;
    void PaintTile(const QString &name, Single x, Single y) override;
    void showStatus(const QString &text) override;
    void soundBeep() override;
    void showMessage(const QString &text) override;

private:
    // A release over the board, handed to the rules; see the definition for
    // what becomes of an overflowing counter.
    void boardReleased(Integer button, Integer shift, Single x, Single y);

    void Form_Load();
    void buildMenus();
    void setLevel(QAction *entry, Single ratio);
    void showSizeDialog();
    void showScores();
    void resetScores();
    void showAbout();
    void keepOnScreen();

    TileSet m_tiles;
    BoardArea *m_board = nullptr;
    BoardPane *m_pane = nullptr;
    SizeKeeper *m_sizeKeeper = nullptr;  // none where the program places its windows
    // Mirrors "Nouvelle partie" being disabled, the menu state that tells a
    // game is in progress: the rules ask once per simulated release.
    bool m_gameInProgress = false;
};
