// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordbar.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QToolButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    return button;
}
}

RecordBar::RecordBar(const QString &caption, QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_first = makeButton(QStringLiteral("|<"), QStringLiteral("firstButton"), this);
    m_previous = makeButton(QStringLiteral("<"), QStringLiteral("previousButton"), this);
    m_next = makeButton(QStringLiteral(">"), QStringLiteral("nextButton"), this);
    m_last = makeButton(QStringLiteral(">|"), QStringLiteral("lastButton"), this);
    m_caption = new QLabel(caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    // The ignored width hint keeps a long caption from widening the bar; the fixed height leaves
    // the remaining height to the buttons, whose row alone has a stretch factor.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The caption above the four buttons: the bar is too narrow to hold
    // the caption between them in a readable size.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_first);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_last);
    layout->addLayout(buttons, 1);

    connect(m_first, &QToolButton::clicked, this, &RecordBar::moveFirst);
    connect(m_previous, &QToolButton::clicked, this, &RecordBar::movePrevious);
    connect(m_next, &QToolButton::clicked, this, &RecordBar::moveNext);
    connect(m_last, &QToolButton::clicked, this, &RecordBar::moveLast);
}

// The view is kept as a plain pointer, neither owned nor watched, so it must outlive every move
// made through the bar. With a null view the moves do nothing.
void RecordBar::setView(QAbstractItemView *view)
{
    m_view = view;
}

QString RecordBar::caption() const
{
    return m_caption->text();
}

// Needs a view, which the callers check first. No current index counts as row 0, so a first step
// forward lands on row 1 and a step back selects row 0.
int RecordBar::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void RecordBar::moveTo(int row)
{
    if (!m_view || !m_view->model())
        return;
    const int count = m_view->model()->rowCount();
    // An empty model must leave here: the clamp below would get an upper bound of -1, under its
    // lower bound, which std::clamp does not allow.
    if (count == 0)
        return;
    // Callers may pass a row one step outside the model: with 5 rows, -1 becomes 0 and 5 becomes
    // 4.
    row = std::clamp(row, 0, count - 1);
    // Keeps the current column, so that a move changes the row alone.
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    const QModelIndex target = m_view->model()->index(row, column);
    m_view->setCurrentIndex(target);
    m_view->scrollTo(target);
}

void RecordBar::moveFirst()
{
    moveTo(0);
}

void RecordBar::movePrevious()
{
    if (m_view)
        moveTo(currentRow() - 1);
}

void RecordBar::moveNext()
{
    if (m_view)
        moveTo(currentRow() + 1);
}

void RecordBar::moveLast()
{
    // With no rows this passes -1, which moveTo drops at its check for an empty model.
    if (m_view && m_view->model())
        moveTo(m_view->model()->rowCount() - 1);
}
