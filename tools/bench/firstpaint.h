// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ends a start-up probe at the first paint of a widget: once the paint has
// been handled, the process prints its peak resident memory and leaves its
// event loop. Shared by the game's probe and the bare reference program so
// that both end in exactly the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>

class FirstPaintExit : public QObject
{
public:
    explicit FirstPaintExit(QObject *watched) { watched->installEventFilter(this); }

    // Peak resident set of this process in KiB (VmHWM), or -1 where the
    // system does not tell.
    static long long peakResidentKiB()
    {
        std::FILE *status = std::fopen("/proc/self/status", "r");
        if (!status)
            return -1;
        long long kib = -1;
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1)
                break;
            kib = -1;
        }
        std::fclose(status);
        return kib;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs once the paint has been handled in full.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("peak_kib=%lld\n", peakResidentKiB());
                    std::fflush(stdout);
                    // exit(), not quit(): quit() would ask the windows to
                    // close, and the game's main window asks before it does.
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
