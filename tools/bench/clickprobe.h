// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the two windows of the click figures share: they tell the benchmark
// on their standard output where they are, and take one command a line on
// their standard input ("reset" makes the window ready for the next click,
// "noop" asks nothing), answering "ready" once it has been done and painted.
// The benchmark itself sends the clicks through the X server and watches the
// window from outside; these programs never time anything.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

class ClickProbe : public QObject
{
public:
    // `reset` prepares the next click and returns true when it schedules a
    // paint of `painted`, after which "ready" is written; false when nothing
    // is to be drawn, and "ready" goes at once.
    ClickProbe(QWidget *painted, std::function<bool()> reset)
        : m_painted(painted), m_reset(std::move(reset)), m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        painted->installEventFilter(this);
        connect(&m_input, &QSocketNotifier::activated, this, [this] { readCommands(); });
    }

    // Written once the window has painted for the first time: the window's
    // id and size, and the point of the screen where the click goes.
    void announce(const QWidget *window, const QPoint &click)
    {
        m_announce = QStringLiteral("window=%1 size=%2x%3 x=%4 y=%5")
                         .arg(window->winId())
                         .arg(window->width())
                         .arg(window->height())
                         .arg(click.x())
                         .arg(click.y());
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Queued: runs once the paint has been handled in full.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_announce.isEmpty()) {
                        say(m_announce.toStdString());
                        m_announce.clear();
                    } else if (m_waitingForPaint) {
                        m_waitingForPaint = false;
                        say("ready");
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void say(const std::string &line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    void readCommands()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        m_pending.append(buffer, std::size_t(n));
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            const std::string command = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            if (command == "reset" && m_reset())
                m_waitingForPaint = true;
            else
                say("ready");
        }
    }

    QWidget *m_painted;
    std::function<bool()> m_reset;
    QSocketNotifier m_input;
    QString m_announce;
    std::string m_pending;
    bool m_waitingForPaint = false;
};
