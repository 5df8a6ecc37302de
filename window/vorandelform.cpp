// SPDX-License-Identifier: GPL-3.0-or-later
#include "vorandelform.h"

#include "accessiblefactory.h"
#include "boardarea.h"
#include "boardpane.h"
#include "sizekeeper.h"
#include "statuslabel.h"
#include "tailledialogbox.h"

#include "about/frmabout.h"
#include "platform/beeper.h"
#include "scores/identification.h"
#include "scores/scoresdialogbox.h"
#include "platform/messagebox.h"
#include "platform/placement.h"
#include "platform/randomsource.h"
#include "platform/twips.h"

#include <version.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

const QString VorandelForm::QuitQuestion = QStringLiteral("Voulez-vous vraiment quitter ?");

VorandelForm::VorandelForm(QWidget *parent) : QMainWindow(parent)
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("VorandelForm"));
    setWindowTitle(QString::fromUtf8(vorandel::AppTitle));

    m_board = new BoardArea(*this, m_tiles);
    // The design caption, replaced by the status text before the window shows.
    statusBar = new StatusLabel(QStringLiteral("La barre de status ") + QString(42, QLatin1Char('.')));
    statusBar->setObjectName(QStringLiteral("statusBar"));
    m_pane = new BoardPane(m_board, statusBar, this);
    setCentralWidget(m_pane);
    connect(m_board, &BoardArea::released, this, &VorandelForm::boardReleased);
    // A compositor that places the windows (Wayland) also sizes them, and a
    // stale word of its own must not undo a size change. Under X11 the
    // server's notices come in order, the last one with the size asked for;
    // asking again there would send the window's old place along with the
    // size, and undo its move back onto the screen.
    if (!platform::programPlacesWindows())
        m_sizeKeeper = new SizeKeeper(this);

    buildMenus();
    Form_Load();
}

VorandelForm::~VorandelForm() = default;

double VorandelForm::twipsPerPixel() const
{
    return twips::perPixel(this);
}

void VorandelForm::buildMenus()
{
    const auto entry = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &keys) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf8(name));
        action->setShortcut(keys);
        // The shortcut works from anywhere in the main window, and the
        // window's shortcuts are not also given to the menu bar's popups.
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    JeuMenu = menuBar()->addMenu(QStringLiteral("&Jeu"));
    JeuMenu->setObjectName(QStringLiteral("JeuMenu"));
    NouvelleMenuItem = entry(JeuMenu, "NouvelleMenuItem", QStringLiteral("&Nouvelle partie"), QKeySequence(Qt::CTRL | Qt::Key_N));
    FinirMenuItem = entry(JeuMenu, "FinirMenuItem", QStringLiteral("&Finir la partie"), QKeySequence(Qt::CTRL | Qt::Key_F));
    TailleMenuItem = entry(JeuMenu, "TailleMenuItem", QStringLiteral("&Taille"), QKeySequence(Qt::CTRL | Qt::Key_T));
    QuitterMenuItem = entry(JeuMenu, "QuitterMenuItem", QStringLiteral("&Quitter"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    meneNiveau = menuBar()->addMenu(QStringLiteral("&Niveau"));
    meneNiveau->setObjectName(QStringLiteral("meneNiveau"));
    EasyMenuItem = entry(meneNiveau, "EasyMenuItem", QStringLiteral("&Facil"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    NormalMenuItem = entry(meneNiveau, "NormalMenuItem", QStringLiteral("&Normal"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    HardMenuItem = entry(meneNiveau, "HardMenuItem", QStringLiteral("&Difficile"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    for (QAction *level : {EasyMenuItem, NormalMenuItem, HardMenuItem})
        level->setCheckable(true);
    NormalMenuItem->setChecked(true);

    Scores = menuBar()->addMenu(QStringLiteral("&Scores"));
    Scores->setObjectName(QStringLiteral("Scores"));
    Consulter = entry(Scores, "Consulter", QStringLiteral("&Consulter"), QKeySequence(Qt::CTRL | Qt::Key_D));
    Zéro = entry(Scores, "Zéro", QStringLiteral("&Remise à zéro"), QKeySequence(Qt::CTRL | Qt::Key_R));

    AideMenu = menuBar()->addMenu(QStringLiteral("&Aide"));
    AideMenu->setObjectName(QStringLiteral("AideMenu"));
    AProposMenuItem = entry(AideMenu, "AProposMenuItem", QStringLiteral("&A propos du vorandel"), QKeySequence(Qt::CTRL | Qt::Key_A));

    connect(NouvelleMenuItem, &QAction::triggered, this, [this] { NewGame(); });
    m_gameInProgress = !NouvelleMenuItem->isEnabled();
    connect(NouvelleMenuItem, &QAction::enabledChanged, this, [this](bool enabled) { m_gameInProgress = !enabled; });
    connect(FinirMenuItem, &QAction::triggered, this, [this] { EndGame(); });
    connect(TailleMenuItem, &QAction::triggered, this, [this] { showSizeDialog(); });
    connect(QuitterMenuItem, &QAction::triggered, this, [this] { close(); });
    connect(EasyMenuItem, &QAction::triggered, this, [this] { setLevel(EasyMenuItem, 0.1f); });
    connect(NormalMenuItem, &QAction::triggered, this, [this] { setLevel(NormalMenuItem, 0.2f); });
    connect(HardMenuItem, &QAction::triggered, this, [this] { setLevel(HardMenuItem, 0.3f); });
    connect(Consulter, &QAction::triggered, this, [this] { showScores(); });
    connect(Zéro, &QAction::triggered, this, [this] { resetScores(); });
    connect(AProposMenuItem, &QAction::triggered, this, [this] { showAbout(); });
}

// The rules count in checked 16-bit arithmetic and raise IntegerOverflow
// should a counter leave that range. No game gets there (a board has at most
// 10,000 cells), but an exception must not cross the toolkit's event loop,
// where it would end the program: it stops here, where the release comes in.
// The release goes no further than the rules had taken it, and the fault is
// written to the log.
void VorandelForm::boardReleased(Integer button, Integer shift, Single x, Single y)
{
    try {
        ClickCell(button, shift, x, y);
    } catch (const IntegerOverflow &error) {
        qCritical("Vorandel: a mouse release was stopped: %s", error.what());
    }
}

void VorandelForm::Form_Load()
{
    AreaWidth = 20;
    AreaHeight = 10;
    OldAreaWidth = 0;
    OldAreaHeight = 0;
    ButtonWidth = 300;
    ButtonHeight = 300;
    BombRatio = 0.25f;
    bombNumber = 0;
    platform::randomSource().seedFromClock();
    ChangeSize();
    // Start-up position: the centre of the screen, now that the size is known
    // (and before anything, such as a report on the tiles, shows over it).
    platform::centreOnScreen(this);
    NewGame();
    LoadTiles();
}

void VorandelForm::ChangeSize()
{
    // The window's size in twips, in checked 16-bit arithmetic. The frame
    // allowances (120 across, 700 + 200 down for title bar, menu bar, frame
    // and status line) stand for what the window system adds around the
    // board; here the window system and the menu bar report their own sizes,
    // so the client area is fitted to the board and the status line instead.
    const Integer boardWidth = int16::mul(ButtonWidth, AreaWidth);
    const Integer boardHeight = int16::mul(AreaHeight, ButtonHeight);
    const Integer outerWidth = int16::add(boardWidth, 120);
    const Integer outerHeight = int16::add(int16::add(boardHeight, 700), 200);
    const Integer statusTop = int16::add(boardHeight, 10);
    Q_UNUSED(outerWidth);
    Q_UNUSED(outerHeight);

    OldAreaWidth = AreaWidth;
    OldAreaHeight = AreaHeight;

    const double tpp = twipsPerPixel();
    m_board->fitToBoard();
    m_pane->setMetrics(twips::toPixels(statusTop, tpp) - m_board->boardSize().height(),
                       twips::toPixels(StatusLineHeight, tpp),
                       QSize(twips::toPixels(ButtonWidth, tpp), twips::toPixels(ButtonHeight, tpp)));

    // The room the screen leaves for the client area: its available area,
    // less the window's frame and the menu bar.
    const int minimumWidth = minimumWindowWidth();
    setMinimumWidth(minimumWidth);
    const int menuHeightForWidth = menuBar()->heightForWidth(minimumWidth);
    const int menuHeight = menuHeightForWidth > 0 ? menuHeightForWidth : menuBar()->sizeHint().height();
    // However small the player makes the window, the menu bar, a row of the
    // board and the status line stay in view.
    setMinimumHeight(menuHeight + m_pane->minimumHeightFor(minimumWidth));
    QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen *screen = this->screen()) {
        const QMargins frame = platform::frameMargins(this);
        const QRect available = platform::usableArea(this, screen->availableGeometry()).marginsRemoved(frame);
        room = QSize(available.width(), available.height() - menuHeight);
    }
    const QSize pane = m_pane->sizeFor(room);
    const QSize wanted(qMin(qMax(pane.width(), minimumWidth), qMax(room.width(), minimumWidth)), menuHeight + pane.height());
    resize(wanted);
    // The board's size holds against a compositor's word of an older one.
    if (m_sizeKeeper)
        m_sizeKeeper->resized(wanted);
    if (isVisible())
        keepOnScreen();

    InitArea();
}

// A window that grew past the screen's available area is moved back inside
// it, the frame included; one that fits stays where it is.
void VorandelForm::keepOnScreen()
{
    if (const QScreen *screen = this->screen())
        platform::keepInside(this, screen->availableGeometry());
}

int VorandelForm::minimumWindowWidth() const
{
    // The status text is widest with the most digits the board allows in
    // both counts (every cell opened or bombed), in the widest digit.
    const QFontMetrics metrics(statusBar->font());
    QChar widest = QLatin1Char('0');
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    const int cells = qMax(1, usedColumns() * usedRows());
    const QString digits(QString::number(cells).size(), widest);
    const QString longest = statusText(digits, digits);
    // A character's room after the text, so that it does not touch the frame.
    const QMargins margins = statusBar->contentsMargins();
    const int statusWidth =
        metrics.horizontalAdvance(longest) + margins.left() + margins.right() + metrics.averageCharWidth();
    return qMax(menuBar()->sizeHint().width(), statusWidth);
}

void VorandelForm::NewGame()
{
    TailleMenuItem->setEnabled(false);
    NouvelleMenuItem->setEnabled(false);
    FinirMenuItem->setEnabled(true);
    InitArea();
}

void VorandelForm::EndGame()
{
    TailleMenuItem->setEnabled(true);
    FinirMenuItem->setEnabled(false);
    NouvelleMenuItem->setEnabled(true);
    if (Score != 0)
        Identification::run(this, *this);
}

void VorandelForm::LoadTiles()
{
    // Named relative to the working directory: the folder's name may not be
    // valid UTF-8.
    const QDir workingDirectory;
    const QList<TileSet::Failure> failures = m_tiles.LoadTiles(workingDirectory);
    if (!failures.isEmpty())
        platform::inform(this, TileSet::failureMessage(failures, workingDirectory),
                         QString::fromUtf8(vorandel::AppTitle));
}

void VorandelForm::setLevel(QAction *chosen, Single ratio)
{
    BombRatio = ratio;
    for (QAction *level : {EasyMenuItem, NormalMenuItem, HardMenuItem})
        level->setChecked(level == chosen);
}

void VorandelForm::showSizeDialog()
{
    TailleDialogBox::showModal(this);
}

void VorandelForm::showScores()
{
    ScoresDialogBox::showModeless(this);
}

void VorandelForm::resetScores()
{
    ScoresDialogBox::resetScores(this);
}

void VorandelForm::showAbout()
{
    frmAbout::showModal(this);
}

void VorandelForm::closeEvent(QCloseEvent *event)
{
    if (platform::askYesNo(this, QuitQuestion, QString::fromUtf8(vorandel::AppTitle)))
        event->accept();
    else
        event->ignore();
}

bool VorandelForm::gameInProgress() const
{
    return m_gameInProgress;
}

void VorandelForm::repaintWindow()
{
    m_board->hideTile();
    m_board->scheduleWholeRepaint();
}

void VorandelForm::PaintBoard()
{
    m_board->scheduleRepaint();
}

void VorandelForm::PaintTile(const QString &name, Single x, Single y)
{
    m_board->showTile(name, x, y);
}

void VorandelForm::showStatus(const QString &text)
{
    statusBar->setText(text);
}

void VorandelForm::soundBeep()
{
    platform::beeper().beep();
}

void VorandelForm::showMessage(const QString &text)
{
    platform::inform(this, text, QString::fromUtf8(vorandel::AppTitle));
    // The tile of a losing click was drawn for the time of its message; from
    // now on it stays only where that part of the window is not drawn again.
    m_board->hideTile();
}
