// SPDX-License-Identifier: GPL-3.0-or-later
// The game's start-up up to the first paint of its board, then exit.
// Runs what the program's main does, in the same order: application, French
// locale and toolkit translation, main window (whose construction lays out
// the board, places it and reads the tiles), show.

#include "firstpaint.h"

#include "window/boardarea.h"
#include "window/startup.h"
#include "window/vorandelform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    startup::setUpApplication();
    VorandelForm form;
    FirstPaintExit exitAtFirstPaint(form.boardArea());
    form.show();
    return app.exec();
}
