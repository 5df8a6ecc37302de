// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the game's own widgets known to assistive technology: the status
// line as a static text and the board as a table of cells. Safe to call more
// than once; the main window calls it when it is built.
void installAccessibleInterfaces();
