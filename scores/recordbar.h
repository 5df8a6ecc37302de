// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QToolButton;

// A record navigation bar: a caption between buttons that move the current
// row of a view to the first, previous, next and last row. Moving before the
// first row stays on the first, after the last stays on the last. Neither the
// bar nor its buttons take the keyboard focus.
class RecordBar : public QWidget
{
    Q_OBJECT
public:
    explicit RecordBar(const QString &caption, QWidget *parent = nullptr);

    void setView(QAbstractItemView *view);
    QString caption() const;

    QToolButton *firstButton() const { return m_first; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *lastButton() const { return m_last; }

public slots:
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

private:
    void moveTo(int row);
    int currentRow() const;

    QAbstractItemView *m_view = nullptr;
    QLabel *m_caption;
    QToolButton *m_first;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_last;
};
