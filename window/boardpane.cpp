// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardpane.h"

#include "boardaccessible.h"
#include "boardarea.h"
#include "cachedscrollbar.h"
#include "statuslabel.h"

#include "board/boardpainter.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// The board's view. The wheel scrolls down; with Shift it scrolls across
// (the toolkit's own scroll bars would take Shift + wheel for a page step).
class BoardScroll : public QScrollArea
{
public:
    explicit BoardScroll(QWidget *parent) : QScrollArea(parent) {}

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            QScrollArea::wheelEvent(event);
            return;
        }
        QScrollBar *bar = horizontalScrollBar();
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        // The turn of a wheel, whichever way the device reports it.
        const int turnPixels = pixels.x() ? pixels.x() : pixels.y();
        const int turnAngle = angle.x() ? angle.x() : angle.y();
        int step = 0;
        if (turnPixels) {
            step = -turnPixels;
        } else {
            m_angle += turnAngle;
            const int lines = m_angle * QApplication::wheelScrollLines() / 120;
            m_angle -= lines * 120 / qMax(1, QApplication::wheelScrollLines());
            step = -lines * bar->singleStep();
        }
        bar->setValue(bar->value() + step);
        event->accept();
    }

private:
    int m_angle = 0;  // eighths of a degree turned and not scrolled yet
};

} // namespace

BoardPane::BoardPane(BoardArea *board, StatusLabel *status, QWidget *parent)
    : QWidget(parent), m_board(board), m_status(status), m_view(new BoardScroll(this))
{
    setObjectName(QStringLiteral("BoardPane"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, boardBackground());
    setPalette(pal);

    m_view->setObjectName(QStringLiteral("BoardView"));
    m_view->setHorizontalScrollBar(new CachedScrollBar(Qt::Horizontal, m_view));
    m_view->setVerticalScrollBar(new CachedScrollBar(Qt::Vertical, m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setWidgetResizable(false);
    m_view->viewport()->setAutoFillBackground(true);
    m_view->viewport()->setPalette(pal);
    m_view->setWidget(m_board);
    m_status->setParent(this);
    connect(m_board, &BoardArea::inViewWanted, this, &BoardPane::bringIntoView);
}

namespace {

// The value of a scroll bar that shows [first, first + length) in a view of
// `shown` pixels, moving from `value` the least.
int valueShowing(int value, int first, int length, int shown)
{
    if (first + length > value + shown)
        value = first + length - shown;
    if (first < value)
        value = first;
    return value;
}

} // namespace

void BoardPane::bringIntoView(QRect rect)
{
    const QSize shown = m_view->viewport()->size();
    QScrollBar *across = m_view->horizontalScrollBar();
    QScrollBar *down = m_view->verticalScrollBar();
    across->setValue(valueShowing(across->value(), rect.left(), rect.width(), shown.width()));
    down->setValue(valueShowing(down->value(), rect.top(), rect.height(), shown.height()));
}

void BoardPane::setMetrics(int gap, int statusHeight, QSize cell)
{
    m_gap = qMax(0, gap);
    m_statusHeight = qMax(0, statusHeight);
    m_rowHeight = qMax(0, cell.height());
    // One step of the arrows, and one line of the wheel, is one cell.
    m_view->horizontalScrollBar()->setSingleStep(qMax(1, cell.width()));
    m_view->verticalScrollBar()->setSingleStep(qMax(1, cell.height()));
    layOut();
}

// The room the view leaves between its contents and a scroll bar.
int BoardPane::scrollBarSpacing() const
{
    return style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, m_view)
               ? style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, m_view)
               : 0;
}

int BoardPane::scrollBarWidth() const
{
    return m_view->verticalScrollBar()->sizeHint().width() + scrollBarSpacing();
}

int BoardPane::scrollBarHeight() const
{
    return m_view->horizontalScrollBar()->sizeHint().height() + scrollBarSpacing();
}

BoardPane::Layout BoardPane::layoutFor(QSize paneSize) const
{
    const QSize board = m_board->boardSize();
    const int barWidth = scrollBarWidth();
    const int barHeight = scrollBarHeight();
    const int width = qMax(0, paneSize.width());
    // What is left for the view once the status line has its place.
    const int height = qMax(0, paneSize.height() - m_gap - m_statusHeight);

    Layout layout;
    // A scroll bar along one side takes room from the other: decide both
    // together.
    layout.down = board.height() > height;
    layout.across = board.width() > width - (layout.down ? barWidth : 0);
    if (layout.across && !layout.down) {
        layout.down = board.height() > height - barHeight;
        layout.across = board.width() > width - (layout.down ? barWidth : 0);
    }
    const int viewportWidth = qMax(0, width - (layout.down ? barWidth : 0));
    const int viewportHeight = qMax(0, qMin(board.height(), height - (layout.across ? barHeight : 0)));
    layout.viewport = QSize(viewportWidth, viewportHeight);
    layout.view = QRect(0, 0, width, viewportHeight + (layout.across ? barHeight : 0));
    layout.status = QRect(0, layout.view.bottom() + 1 + m_gap, width, m_statusHeight);
    return layout;
}

QSize BoardPane::sizeFor(QSize room) const
{
    const QSize board = m_board->boardSize();
    const Layout layout = layoutFor(room);
    const int width = qMin(room.width(), board.width() + (layout.down ? scrollBarWidth() : 0));
    return {width, layout.status.bottom() + 1};
}

int BoardPane::minimumHeightFor(int width) const
{
    const QSize board = m_board->boardSize();
    const int row = qMin(m_rowHeight, board.height());
    // With one row in view, a taller board scrolls down, and its bar takes
    // room across.
    const bool down = board.height() > row;
    const bool across = board.width() > width - (down ? scrollBarWidth() : 0);
    return row + (across ? scrollBarHeight() : 0) + m_gap + m_statusHeight;
}

void BoardPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void BoardPane::layOut()
{
    const Layout layout = layoutFor(size());
    m_view->setHorizontalScrollBarPolicy(layout.across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(layout.down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_view->setGeometry(layout.view);
    m_status->setGeometry(layout.status);
    // A view that grew or shrank shows other cells.
    boardaccessible::viewChanged(m_board);
}
