#pragma once

#include "board/tileset.h"
#include "field/minefield.h"

#include <QMainWindow>
#include <QString>

class QAction;
class QMenu;
class QPainter;
class BoardArea;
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

    // Fits the window and the status line to AreaWidth x AreaHeight cells and
    // lays out a new field. Both sides must lie within 0..100.
    void ChangeSize();
    void NewGame();
    void EndGame() override;
    void LoadTiles();

    const TileSet &tiles() const { return m_tiles; }
    double twipsPerPixel() const;
    // The board widget under the menu bar; the board starts at its top-left corner.
    BoardArea *boardArea() const { return m_board; }
    // Draws the board (and the tile of a losing click, while it shows).
    void paintBoardOn(QPainter &painter);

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
    void Form_Load();
    void buildMenus();
    void setLevel(QAction *entry, Single ratio);
    void showSizeDialog();
    void showScores();
    void resetScores();
    void showAbout();
    void scheduleBoardPaint();

    BoardArea *m_board = nullptr;
    TileSet m_tiles;
    // A redraw of the whole board has been asked of the toolkit and not
    // painted yet: asking again would change nothing.
    bool m_boardPaintPending = false;

    // The tile a losing click drew. It shows on the window only, until the
    // board is next redrawn by the game; the cell keeps its code.
    struct Overlay
    {
        bool shown = false;
        QString name;
        Single x = 0;
        Single y = 0;
    } m_overlay;
};
