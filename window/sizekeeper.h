// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Keeps the size the program gives its window against a late word of the
// window system. A Wayland compositor tells a window its size in configure
// events, and one sent before the compositor saw the program's new size
// still carries the old one; the toolkit obeys it and the change is undone
// (sway sends one as the dialog that asked for the change closes).
//
// For a moment after the program resized the window, a resize back to the
// size the window had before is taken for such a stale word, and the
// program's size is asked for again, a few times at most. Any other size
// stands: the user's, or the one of a maximised or tiled window.
class SizeKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultMomentMs = 1500;
    static constexpr int MaxRetries = 3;

    explicit SizeKeeper(QWidget *window, int momentMs = DefaultMomentMs);

    // The program has just resized the window from `before` to `wanted`.
    void resized(QSize before, QSize wanted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    int m_momentMs;
    QSize m_before;
    QSize m_wanted;
    QDeadlineTimer m_until;
    int m_retries = 0;
};
