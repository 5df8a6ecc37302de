// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder the program was started in, which holds its tiles and its score
// file. The files in it are always named relative to it ("Images/img_0.bmp",
// "Vorandel.mdb"), never through its name: the name may not be valid UTF-8,
// and once the folder is deleted its name leads nowhere (or elsewhere) while
// relative names still lead into it, where nothing can be created any more.
namespace workingfolder {

// Notes the folder's name, for messages once it is gone. Called at start-up.
void remember();

// The folder's name for messages: as the system gives it now, or, once the
// folder is gone, as it was noted at start-up.
QString displayPath();

// True once the folder has been deleted.
bool isGone();

} // namespace workingfolder
