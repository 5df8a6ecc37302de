// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThreadPool>
#include <atomic>
#include <memory>

struct ca_context;

// The desktop's bell as its sound theme plays it: the "bell" event of the
// freedesktop sound theme, through libcanberra, to the user's sound server.
// This is how the bell sounds where the window system has none of its own
// (Wayland). The sound is handed to the server on a worker thread, so that a
// click never waits for it.
class SoundThemeBell
{
public:
    SoundThemeBell();
    ~SoundThemeBell();
    SoundThemeBell(const SoundThemeBell &) = delete;
    SoundThemeBell &operator=(const SoundThemeBell &) = delete;

    // Asks for one bell. A bell still waiting for the worker stands for this
    // one too. Without a sound server or sound theme nothing is heard.
    void ring();
    // Waits until the bells asked for have been handed to the sound server.
    void waitForDone();

private:
    struct ContextDeleter
    {
        void operator()(ca_context *context) const;
    };
    std::unique_ptr<ca_context, ContextDeleter> m_context;
    std::atomic<bool> m_waiting{false};
    // Declared last, so that it is destroyed (and its work finished) first.
    QThreadPool m_worker;
};
