// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window for the click figures, as the program's main builds it
// (its real bell included), on a board laid out for the case:
//   vorandel_bench_click_game cell      20 x 10, bombs along the top row: a
//                                       click on the second row opens one cell
//   vorandel_bench_click_game opening   100 x 100 without bombs, in a window of
//                                       the screen's size: one click opens all
// It writes "window=ID size=WxH x=X y=Y" (the X window, its size, the point on
// the screen to click) once its board has painted, then follows the commands
// of clickprobe.h; "reset" starts a new game on the same layout.

#include "clickprobe.h"

#include "platform/twips.h"
#include "support/scriptedrandom.h"
#include "window/boardarea.h"
#include "window/startup.h"
#include "window/vorandelform.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    startup::setUpApplication();
    const bool opening = QCoreApplication::arguments().value(1) == QLatin1String("opening");

    ScriptedRandom random(0.999f);  // draws past the layout: safe cells
    QStringList layout;
    layout << QString(20, QLatin1Char('B'));
    for (int r = 1; r < 10; ++r)
        layout << QString(20, QLatin1Char('.'));
    const auto layOut = [&] {
        if (!opening)
            random.pushLayout(layout);
    };
    layOut();
    VorandelForm form;
    if (opening) {
        form.AreaWidth = 100;
        form.AreaHeight = 100;
        form.ChangeSize();
    }
    BoardArea *board = form.boardArea();
    ClickProbe probe(board, [&] {
        layOut();
        form.NewGame();
        return true;
    });
    // The cell clicked: the first one of the board, or the sixth of the
    // second row, next to the bombs.
    const int cell = twips::toPixels(Single(form.ButtonWidth), form.twipsPerPixel());
    const QPoint at = opening ? QPoint(cell / 2, cell / 2) : QPoint(5 * cell + cell / 2, cell + cell / 2);
    form.show();
    const QPoint global = board->mapToGlobal(at);
    probe.announce(&form, global);
    return app.exec();
}
