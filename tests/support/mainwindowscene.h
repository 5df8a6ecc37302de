// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window started with scripted services, for the tests that drive the
// whole window (they link vorandel_window): the random source draws 0.9 (no
// bomb at the game's ratios) unless a test pushes other draws, the message
// boxes record what they showed and answer by script, the beeper counts. The
// working directory holds no tiles unless a test puts them there, so the
// start-up's report of them goes to the scripted message boxes.

#include "support/scripted.h"
#include "window/vorandelform.h"

#include <memory>

struct MainWindowScene
{
    ScriptedRandom random{0.9f};
    ScriptedMessageBoxes boxes;
    CountingBeeper beeper;
    std::unique_ptr<VorandelForm> form = std::make_unique<VorandelForm>();

    MainWindowScene() = default;
    MainWindowScene(const MainWindowScene &) = delete;
    MainWindowScene &operator=(const MainWindowScene &) = delete;
    ~MainWindowScene()
    {
        // Should the window be asked to close as it goes, it may.
        boxes.answers = {MessageAnswer::Yes};
        form.reset();
    }
};
