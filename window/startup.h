// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace startup {

// The program-wide set-up, once the QApplication exists: its name and
// version, its desktop entry and icon, the French locale, the toolkit's French translations (standard
// buttons, context menus) and the small dialog font the windows are laid out for.
void setUpApplication();

} // namespace startup
