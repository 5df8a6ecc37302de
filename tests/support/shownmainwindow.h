// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window shown in a fresh working directory, for the tests that look
// at the real dialogs and message boxes it opens: the random source draws
// 0.9 (no bomb at the game's ratios) and the beeper counts, but the message
// boxes are scripted only while the window starts (they take the report of
// the missing tiles); afterwards the toolkit's own show. As it goes, it
// closes the score viewer, answers yes to the question of closing and
// deletes what the toolkit left for later.

#include "scores/scoresdialogbox.h"
#include "support/scripted.h"
#include "support/windows.h"
#include "support/workdir.h"
#include "window/vorandelform.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

struct ShownMainWindow
{
    WorkDir work;
    ScriptedRandom random{0.9f};
    CountingBeeper beeper;
    std::unique_ptr<VorandelForm> form;

    ShownMainWindow()
    {
        {
            ScriptedMessageBoxes startUp;
            form = std::make_unique<VorandelForm>();
        }
        form->show();
    }
    ShownMainWindow(const ShownMainWindow &) = delete;
    ShownMainWindow &operator=(const ShownMainWindow &) = delete;
    ~ShownMainWindow()
    {
        if (ScoresDialogBox *viewer = windowOf<ScoresDialogBox>())
            viewer->close();
        {
            ScriptedMessageBoxes quit;  // yes to the question of closing
            form.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
