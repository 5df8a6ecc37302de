// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Keeps the size the program gives its window against a late word of the
// window system. A Wayland compositor tells a window its size in configure
// events, and may tell it a size the window had before: one sent before the
// compositor saw the program's new size, or one it kept from earlier (sway
// repeats the window's first size at every change of the active window,
// long after). The toolkit obeys, and the board is cut or lost in a window
// too large.
//
// The keeper holds the window's size, the one the program gave it last or
// the one the player chose since: a resize to a size the window has had
// before is such a stale word, and the held size is asked for again (a few
// times in a row at most, should the window system insist). A size the
// window never had stands and is held from then on: the player's, dragging
// the window's border, or the window system's own. A drag passes through
// new sizes, so an old size reached in the course of one (within a moment
// of the last new size) stands too. Nothing is asked while the window is
// maximised, full screen or minimised.
class SizeKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultDragMs = 1000;
    static constexpr int MaxRetries = 3;
    // A burst of stale words: retries that follow each other closer than this.
    static constexpr int BurstMs = 2000;

    explicit SizeKeeper(QWidget *window, int dragMs = DefaultDragMs);

    // The program has just resized the window to `wanted`, the board's size.
    void resized(QSize wanted);

    QSize held() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remember(QSize size);

    QPointer<QWidget> m_window;
    int m_dragMs;
    QSize m_held;
    QList<QSize> m_past;          // the sizes the window has had, the latest last
    QElapsedTimer m_sinceNew;     // since the window took a size it never had
    QElapsedTimer m_sinceRetry;   // since the held size was last asked again
    int m_retries = 0;            // in the current burst
};
