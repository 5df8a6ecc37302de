// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the game's own widgets known to assistive technology: the status
// line as a status bar, the board as a table of cells, and the entries of
// the menus as items whose action returns at once, and the buttons of every
// dialog and message box, whose press returns at once too, and the tables
// (the score viewer's), whose column headers stay reachable while they have
// no rows. Safe to call more
// than once; the main window calls it when it is built.
void installAccessibleInterfaces();
