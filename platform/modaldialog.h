// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;

namespace platform {

// The one way the program shows a modal dialog: the caller builds it fresh
// (new, with its owner as parent) and hands it over; it is run modally and
// destroyed once it has closed, so that nothing of one showing (a text typed,
// a place in a list) is left for the next. Returns QDialog::Accepted or
// QDialog::Rejected; a dialog destroyed while it runs counts as rejected.
int runModal(QDialog *dialog);

} // namespace platform
