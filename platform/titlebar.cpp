// SPDX-License-Identifier: GPL-3.0-or-later
#include "titlebar.h"

#include "placement.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <utility>

namespace platform {

namespace {

// The toolkit's title bar (Qt 6.4's Wayland decoration): the title's font is
// the application's at this pixel size; on the right, a margin and three
// buttons with the spaces between them, and a space before the title.
constexpr int TitlePixelSize = 14;
constexpr int ButtonsWidth = 8 + 3 * 18 + 2 * 5 + 5;
// On the left, a space, the window's icon and a space after it.
constexpr int IconWidth = 5 + 22 + 5;
// Room for the rounding of the title's place.
constexpr int Slack = 4;

// A strut in a dialog's grid layout that holds the dialog as wide as its
// title needs.
class TitleStrut : public QSpacerItem
{
public:
    explicit TitleStrut(int width) : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum) {}
};

TitleStrut *strutOf(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (auto *strut = dynamic_cast<TitleStrut *>(layout->itemAt(i)))
            return strut;
    return nullptr;
}

// Widens its dialog whenever it shows too narrow for its title, and once
// more when the dialog's own frame is first known (before that, the frame
// of another window stood for it); shows it again when it is minimised.
class TitleKeeper : public QObject
{
public:
    explicit TitleKeeper(QWidget *dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_ownFrameSeen = false;
            watchState();
            fit();
            break;
        case QEvent::UpdateRequest:
        case QEvent::WindowActivate:
        case QEvent::Move:
        case QEvent::Resize:
            if (!m_ownFrameSeen && m_dialog->isVisible() && m_dialog->windowHandle()
                && !m_dialog->windowHandle()->frameMargins().isNull()) {
                m_ownFrameSeen = true;
                fit();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The title bar's minimise button reaches the window's state, not the
    // dialog's events.
    void watchState()
    {
        QWindow *window = m_dialog->windowHandle();
        if (!window || window == m_watched)
            return;
        m_watched = window;
        connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMinimized && toolkitDrawsTitleBar(m_dialog) && !m_minimised) {
                m_minimised = true;
                QMetaObject::invokeMethod(this, &TitleKeeper::showAgain, Qt::QueuedConnection);
            }
        });
    }

    // The compositor cannot be asked to give a minimised window back; a new
    // window of the same dialog is shown in its place (the dialog itself,
    // and a modal dialog's wait for its answer, go on as they were). The
    // window's state is no guide by then: the compositor's next configure,
    // which has no word for minimised, has put it back to none at once,
    // while the window stays hidden.
    void showAgain()
    {
        const bool minimised = std::exchange(m_minimised, false);
        QWindow *window = m_dialog->windowHandle();
        if (!minimised || !window || !m_dialog->isVisible())
            return;
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->destroy();
        window->create();
        window->setVisible(true);
        m_dialog->update();
    }

    void fit()
    {
        if (toolkitDrawsTitleBar(m_dialog))
            widenDialog(m_dialog, wholeTitleWidth(m_dialog->windowTitle(), frameMargins(m_dialog)));
    }

    QWidget *m_dialog;
    QPointer<QWindow> m_watched;
    bool m_ownFrameSeen = false;
    bool m_minimised = false;  // minimised, and not shown again yet
};

} // namespace

bool toolkitDrawsTitleBar(const QWidget *window)
{
    return !programPlacesWindows() && frameMargins(window).top() > 0;
}

int wholeTitleWidth(const QString &title, const QMargins &frame)
{
    if (title.isEmpty())
        return 0;
    // The title bar places the title as if it were drawn in the application's
    // font, centred on the whole window, and then draws it in its own font
    // from there: it ends `drawn - placed / 2` right of the window's middle.
    QFont font = QGuiApplication::font();
    const qreal placed = QFontMetricsF(font).horizontalAdvance(title);
    font.setPixelSize(TitlePixelSize);
    const qreal drawn = QFontMetricsF(font).horizontalAdvance(title);
    // Its end clear of the buttons, its start clear of the icon.
    const qreal rightHalf = drawn - placed / 2 + ButtonsWidth;
    const qreal leftHalf = placed / 2 + IconWidth;
    const int outer = int(std::ceil(2 * qMax(rightHalf, leftHalf))) + Slack;
    return outer - frame.left() - frame.right();
}

void widenDialog(QWidget *dialog, int width)
{
    if (QLayout *layout = dialog->layout()) {
        // A dialog that sizes itself from its layout (the toolkit's message
        // boxes fix their size from it each time they show) is held wide by a
        // strut across the layout.
        if (layout->totalMinimumSize().width() >= width && dialog->width() >= width)
            return;
        const QMargins margins = layout->contentsMargins();
        const int strutWidth = width - margins.left() - margins.right();
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            if (TitleStrut *strut = strutOf(grid))
                strut->changeSize(qMax(strut->sizeHint().width(), strutWidth), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum);
            else
                grid->addItem(new TitleStrut(strutWidth), grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
            grid->invalidate();
        }
        dialog->setMinimumWidth(qMax(dialog->minimumWidth(), width));
        if (dialog->width() < width)
            dialog->resize(width, dialog->height());
        return;
    }
    if (dialog->width() >= width)
        return;
    const int added = width - dialog->width();
    for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->move(child->x() + added / 2, child->y());
    if (dialog->minimumSize() == dialog->maximumSize()) {
        dialog->setFixedSize(width, dialog->height());
    } else {
        dialog->setMinimumWidth(qMax(dialog->minimumWidth(), width));
        dialog->resize(width, dialog->height());
    }
}

void fitTitleBar(QWidget *dialog)
{
    new TitleKeeper(dialog);
}

} // namespace platform
