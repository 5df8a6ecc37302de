// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoresdialogbox.h"

#include "recordbar.h"
#include "scoresmodel.h"
#include "scorestore.h"

#include "platform/messagebox.h"
#include "platform/modaldialog.h"
#include "platform/placement.h"
#include "platform/titlebar.h"
#include "platform/twips.h"

#include <version.h>

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QWindow>

QPointer<ScoresDialogBox> ScoresDialogBox::s_instance;

ScoresDialogBox::ScoresDialogBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_model(new ScoresModel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Affichage des scores"));
    setSizeGripEnabled(false);

    const double tpp = twips::perPixel(this);
    setFixedSize(twips::size(6240, 3195, tpp));

    MaGrille = new QTableView(this);
    MaGrille->setObjectName(QStringLiteral("MaGrille"));
    MaGrille->setAccessibleName(QStringLiteral("Table des scores"));
    MaGrille->setGeometry(twips::rect(120, 120, 4695, 2895, tpp));
    MaGrille->setModel(m_model);
    MaGrille->viewport()->installEventFilter(this);  // tooltips of the values cut by their column
    MaGrille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MaGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    MaGrille->setSelectionMode(QAbstractItemView::SingleSelection);
    MaGrille->setTabKeyNavigation(false);
    MaGrille->setWordWrap(false);
    MaGrille->verticalHeader()->setVisible(false);
    // Fixed row heights: the view never measures the rows, however many.
    MaGrille->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MaGrille->verticalHeader()->setDefaultSectionSize(MaGrille->fontMetrics().height() + 4);
    QHeaderView *header = MaGrille->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(header->fontMetrics().height() + 6);
    const int widths[] = {495, 1035, 1095, 705, 720};
    for (int column = 0; column < 5; ++column)
        header->resizeSection(column, twips::toPixels(widths[column], tpp));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips::rect(4920, 120, 1215, 375, tpp));

    ResetButton = new QPushButton(QStringLiteral("Remise à zéro"), this);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    ResetButton->setGeometry(twips::rect(4920, 720, 1215, 375, tpp));

    // Neither button is a default button: Enter presses the one that has
    // the focus (see keyPressEvent), and never one the player is not on.
    for (QPushButton *button : {OKButton, ResetButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    Source = new RecordBar(QStringLiteral("Adodc1"), this);
    Source->setObjectName(QStringLiteral("Source"));
    Source->setGeometry(twips::rect(4920, 2520, 1200, 495, tpp));
    Source->setView(MaGrille);

    setTabOrder(OKButton, MaGrille);
    setTabOrder(MaGrille, ResetButton);
    OKButton->setFocus();

    connect(OKButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ResetButton, &QPushButton::clicked, this, &ScoresDialogBox::ResetButton_Click);
    platform::fitTitleBar(this);
}

ScoresDialogBox::~ScoresDialogBox()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

ScoresDialogBox *ScoresDialogBox::instance()
{
    return s_instance.data();
}

ScoresDialogBox *ScoresDialogBox::create(QWidget *parent, QWidget *owner)
{
    auto *viewer = new ScoresDialogBox(parent);
    if (!viewer->refresh()) {
        const QString message = viewer->errorMessage();
        const QString details = viewer->m_model->errorDetails();
        delete viewer;
        platform::inform(owner, message, QString::fromUtf8(vorandel::AppTitle), details);
        return nullptr;
    }
    s_instance = viewer;
    viewer->m_listedForDisplay = true;
    return viewer;
}

void ScoresDialogBox::showModeless(QWidget *owner)
{
    if (ScoresDialogBox *open = instance()) {
        open->bringToFront();
        return;
    }
    ScoresDialogBox *viewer = create(nullptr, owner);
    if (!viewer)
        return;
    viewer->setModal(false);
    if (owner)
        viewer->standOn(owner->window());
    // Centred on the owner, frame included (where the program places its windows).
    platform::centreOnOwner(viewer, owner);
    viewer->show();
}

void ScoresDialogBox::showModal(QWidget *owner)
{
    if (ScoresDialogBox *open = instance()) {
        open->bringToFront();
        return;
    }
    ScoresDialogBox *viewer = create(owner, owner);
    if (!viewer)
        return;
    platform::centreOnOwner(viewer, owner);
    platform::runModal(viewer);
}

void ScoresDialogBox::resetScores(QWidget *owner)
{
    if (ScoresDialogBox *open = instance()) {
        open->ResetButton_Click();
        return;
    }
    ScoreStore store;
    if (!store.ClearScores())
        platform::inform(owner, store.errorMessage(), QString::fromUtf8(vorandel::AppTitle), store.errorDetails());
}

void ScoresDialogBox::ResetButton_Click()
{
    ScoreStore store;
    if (!store.ClearScores()) {
        // Nothing was deleted, so the rows shown are still those of the table.
        platform::inform(this, store.errorMessage(), QString::fromUtf8(vorandel::AppTitle), store.errorDetails());
        return;
    }
    close();
}

bool ScoresDialogBox::refresh()
{
    m_listedForDisplay = false;
    // The player's place: the current row and how far the grid is scrolled.
    const int row = MaGrille->currentIndex().row();
    const int top = MaGrille->verticalScrollBar()->value();
    const int left = MaGrille->horizontalScrollBar()->value();
    const bool ok = m_model->reload();
    m_error = m_model->errorMessage();
    if (!ok)
        return false;  // nothing listed anew: the rows and the place stay
    const int rows = m_model->rowCount();
    if (rows > 0)
        MaGrille->setCurrentIndex(m_model->index(row < 0 ? 0 : qMin(row, rows - 1), 0));
    // The scroll ranges follow the new number of rows now, not at the next
    // paint, so that the place is kept as far as the rows allow.
    MaGrille->doItemsLayout();
    MaGrille->verticalScrollBar()->setValue(top);
    MaGrille->horizontalScrollBar()->setValue(left);
    return true;
}

void ScoresDialogBox::refreshAndReport()
{
    if (refresh()) {
        m_failureReported = false;
        return;
    }
    // One message per failure: the message box itself deactivates and then
    // reactivates the viewer, which must not bring the same message back.
    if (!m_failureReported) {
        m_failureReported = true;
        platform::inform(this, m_error, QString::fromUtf8(vorandel::AppTitle), m_model->errorDetails());
    }
}

void ScoresDialogBox::bringToFront()
{
    refreshAndReport();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void ScoresDialogBox::requestRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            if (m_listedForDisplay) {
                m_listedForDisplay = false;
                return;
            }
            refreshAndReport();
        },
        Qt::QueuedConnection);
}

void ScoresDialogBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Watch the window for being uncovered: the toolkit tells the window
    // when part of it has become visible again.
    if (!m_watchedWindow && windowHandle()) {
        m_watchedWindow = windowHandle();
        m_watchedWindow->installEventFilter(this);
    }
    // The first display was listed just before; later ones (after being
    // minimised, say) list again.
    if (m_shownOnce)
        requestRefresh();
    m_shownOnce = true;
}

bool ScoresDialogBox::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        requestRefresh();
    return QDialog::event(event);
}

bool ScoresDialogBox::isCut(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    // The delegate leaves a margin on either side of the text.
    const int margin = MaGrille->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, MaGrille) + 1;
    const int room = MaGrille->visualRect(index).width() - 2 * margin;
    return MaGrille->fontMetrics().horizontalAdvance(index.data().toString()) > room;
}

void ScoresDialogBox::standOn(QWidget *owner)
{
    m_owner = owner;
    winId();  // the viewer's window now, to name the window it stands on before it shows
    owner->installEventFilter(this);
    if (owner->isVisible())
        windowHandle()->setTransientParent(owner->windowHandle());
}

bool ScoresDialogBox::eventFilter(QObject *watched, QEvent *event)
{
    // A value longer than its column (a level of "100*100", a long name)
    // shows whole in a tooltip; the columns keep their widths.
    if (watched == MaGrille->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = MaGrille->indexAt(help->pos());
        if (isCut(index))
            QToolTip::showText(help->globalPos(), index.data().toString(), MaGrille->viewport(),
                               MaGrille->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    if (watched == m_owner && windowHandle()) {
        // The toolkit ends the program when no window is left that stands on
        // nothing: while its owner is hidden or closed, the viewer stands on
        // nothing, and keeps the program running.
        if (event->type() == QEvent::Hide)
            windowHandle()->setTransientParent(nullptr);
        else if (event->type() == QEvent::Show)
            windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    if (watched == m_watchedWindow && event->type() == QEvent::Expose && m_watchedWindow->isExposed())
        requestRefresh();
    return QDialog::eventFilter(watched, event);
}

void ScoresDialogBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();  // no cancel button: Escape leaves the viewer open
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->window() == this) {
            event->accept();
            button->click();
        } else {
            event->ignore();
        }
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
